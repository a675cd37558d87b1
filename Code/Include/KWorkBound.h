#pragma once
// Amounts of work and memory that a typed value sets (counts, steps, grid sizes, subdivisions,
// copies, repeats, radii, lengths of expanded text, sizes of trees) are turned into counts here
// and checked against a stated bound before anything is allocated or looped. The arithmetic is
// 64-bit and saturates, so a typed 1e308, an infinity or NaN can never wrap into a small count
// or reach an undefined cast; past the bound the step fails with a message that names the tool,
// the input and the bound.
#include <cstdint>
#include <string>

class KWorkBound {
 public:
  // The largest count a KWorkBound carries; every product and sum stops here.
  static constexpr int64_t kSaturated = INT64_C(1) << 62;

  // A typed number as a count: truncated toward zero, negatives and NaN as 0, anything at or
  // past kSaturated (infinities included) as kSaturated.
  static int64_t Count(double value);
  // a * b and a + b of counts (negatives taken as 0), saturating at kSaturated.
  static int64_t Product(int64_t a, int64_t b);
  static int64_t Sum(int64_t a, int64_t b);

  // The failure message for a count past its bound, as
  // "Tool: "Input" asks for more than BOUND WHAT" (WHAT may be empty; an empty TOOL leaves out
  // "Tool: ", for a caller that adds the tool's name itself).
  static std::string Message(const std::string& tool, const std::string& input, int64_t bound,
                             const std::string& what);

  // True when count <= bound; otherwise fills why with Message(...) and gives false.
  static bool Check(int64_t count, int64_t bound, const std::string& tool, const std::string& input,
                    const std::string& what, std::string& why);
};
