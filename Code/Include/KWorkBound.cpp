/*
 * Saturating count arithmetic: Count clamps a double, Product and Sum combine counts without
 * overflow, and Check compares a count with its bound and builds the Message on failure.
 */
#include "KWorkBound.h"

int64_t KWorkBound::Count(double value) {
  if (!(value > 0)) return 0;  // negatives and NaN
  if (value >= double(kSaturated)) return kSaturated;
  return int64_t(value);
}

int64_t KWorkBound::Product(int64_t a, int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  // The division tests for overflow before multiplying: 2^31 times 2^32 fails, since 2^31 > 2^62 /
  // 2^32 = 2^30.
  if (a >= kSaturated || b >= kSaturated || a > kSaturated / b) return kSaturated;
  return a * b;
}

int64_t KWorkBound::Sum(int64_t a, int64_t b) {
  if (a < 0) a = 0;
  if (b < 0) b = 0;
  // Comparing b with kSaturated - a never forms a sum past the limit.
  if (a >= kSaturated || b >= kSaturated - a) return kSaturated;
  return a + b;
}

std::string KWorkBound::Message(const std::string& tool, const std::string& input, int64_t bound,
                                const std::string& what) {
  // Tool "Blur", input "1e9", bound 100 and what "passes" give: Blur: "1e9" asks for more than 100
  // passes.
  std::string text = (tool.empty() ? "" : tool + ": ") + "\"" + input + "\" asks for more than " + std::to_string(bound);
  if (!what.empty()) text += " " + what;
  return text;
}

bool KWorkBound::Check(int64_t count, int64_t bound, const std::string& tool, const std::string& input,
                       const std::string& what, std::string& why) {
  if (count <= bound) return true;
  why = Message(tool, input, bound, what);
  return false;
}
