/*
 * Fills a text template from nine number slots, nine point slots and nine text slots. ProcessData
 * formats each number and each point coordinate with FormatNumber and pairs the results with the
 * keys n1 to n9, p1x to p9y and t1 to t9. It then runs ReplaceKeys three times: numbers, then
 * points, then texts, each pass scanning the output of the one before. Because input texts are
 * inserted last, any keys written inside them stay as they are. If any pass would grow the text
 * past kMaxLength, the step fails.
 */
#include "KEffectTextFormula.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "KWorkBound.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// One left-to-right pass: at each place the first key that matches is replaced and the scan goes
// on after the inserted text, which is never scanned again. False, with out cut short, when the
// text would grow past limit characters.
bool ReplaceKeys(const std::string& text, const Keys& keys, size_t limit, std::string& out) {
  out.clear();
  // The reserve is capped at limit, so a huge template does not reserve more than the result may
  // hold.
  out.reserve(std::min(text.size(), limit));
  size_t i = 0;
  while (i < text.size()) {
    // This check runs before each character, so reaching exactly limit at the very end still
    // succeeds.
    if (out.size() >= limit) return false;
    bool replaced = false;
    for (const auto& key : keys) {
      // An empty key would match everywhere without advancing i, so it is skipped.
      if (!key.first.empty() && text.compare(i, key.first.size(), key.first) == 0) {
        // Written as limit minus size so nothing can overflow; the check above keeps out.size()
        // below limit here.
        if (key.second.size() > limit - out.size()) return false;
        out += key.second;
        // Keys are tried in list order at each place, so in "n12" the key n1 matches and the "2"
        // is copied as it is.
        i += key.first.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return true;
}

}  // namespace

KEffectTextFormula::KEffectTextFormula() {
  // Slot k registers its controls under the ids NuIn + k, PoIn + k and TeIn + k.
  for (int k = 0; k < kSlots; ++k) {
    parameters.AddChapter("Number In");
    parameters.AddScrew(&numbers[k], 0.0f, m_Labels[0][k].Numbered("n", k + 1, false), KId("NuIn") + uint32_t(k), 0xC00,
                        0, 1);
    parameters.AddChapter("Point In");
    parameters.AddPoint(&points[k], KVector2(0.5f, 0.5f), m_Labels[1][k].Numbered("p", k + 1, false),
                        KId("PoIn") + uint32_t(k), 0x4, KPOT_Frame);
    parameters.AddChapter("Text In");
    parameters.AddText(&texts[k], "", m_Labels[2][k].Numbered("t", k + 1, false), KId("TeIn") + uint32_t(k), 0, 2);
  }
  parameters.AddChapter("Text Out");
  parameters.AddText(&formula, "", "Text", KId("Text"), 0, 10);
  parameters.AddSliderInt(&numberPrecision, 2, "Precision number values", KId("TePN"), 0x800, 0, 6);
  parameters.AddSliderInt(&numberDigits, 1, "Minimum number value digits before dot", KId("TeDN"), 0x800, 1, 6);
  parameters.AddCheckbox(&numberZeros, true, "Leading zero's (number values)", KId("TeZN"), 0, 1);
  parameters.AddCheckbox(&numberSign, true, "Add space if not negative (number values)", KId("TeNM"), 0, 1);
  parameters.AddSliderInt(&pointPrecision, 2, "Precision point values", KId("TePP"), 0x800, 0, 6);
  parameters.AddSliderInt(&pointDigits, 1, "Minimum point value digits before dot", KId("TeDP"), 0x800, 1, 6);
  parameters.AddCheckbox(&pointZeros, true, "Leading zero's (point values)", KId("TeZP"), 0, 1);
  parameters.AddCheckbox(&pointSign, true, "Add space if not negative (point values)", KId("TePM"), 0, 1);
}

const char* KEffectTextFormula::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Frm";
    case KPN_Help:
      return "Text formula allows numeric values to be used within text fields, or combines several texts (such as "
             "timecode, flow name, ...)";
    default: return "Formula";
  }
}

std::string KEffectTextFormula::FormatNumber(float v, int precision, int minDigits, bool leadingZeros,
                                             bool signBlank) {
  // The precision is held to 0 to 20 before printing.
  precision = std::max(0, std::min(precision, 20));
  minDigits = std::min(minDigits, 40);
  // With leading zeros the sign is removed here and put back in front of the zeros later. For
  // example, -3.5 with precision 2 and minDigits 3 gives "-003.50". Without leading zeros the sign
  // stays in s and blanks go before it: "  -3.50".
  const double x = leadingZeros ? std::fabs(double(v)) : double(v);
  // Sized by a first call: a huge value prints hundreds of digits.
  const int length = std::snprintf(nullptr, 0, "%.*f", precision, x);
  // The extra byte holds snprintf's terminator, which the resize below drops again.
  std::string s(size_t(std::max(length, 0)) + 1, '\0');
  std::snprintf(&s[0], s.size(), "%.*f", precision, x);
  s.resize(size_t(std::max(length, 0)));
  if (minDigits >= 2) {
    const double scale = std::pow(10.0, precision);
    // a is the value rounded to the precision, so the fill counts digits of the printed value. For
    // example, 9.996 at precision 2 prints "10.00" and gets one fill character for minDigits 3.
    const double a = std::fabs(std::floor(x * scale + 0.5)) / scale;
    std::string fill;
    for (int i = 1; i < minDigits; ++i)
      if (std::pow(10.0, i) > a) fill += leadingZeros ? '0' : ' ';
    s = fill + s;
  }
  if (v < 0.0f && leadingZeros) s = "-" + s;
  // -0.0 is not below 0, so it gets the blank rather than a minus.
  if (v >= 0.0f && signBlank) s = " " + s;
  return s;
}

void KEffectTextFormula::ProcessData() {
  Keys numberKeys, pointKeys, textKeys;
  for (int k = 0; k < kSlots; ++k) {
    const std::string digit = std::to_string(k + 1);
    numberKeys.emplace_back("n" + digit,
                            FormatNumber(numbers[k], numberPrecision, numberDigits, numberZeros, numberSign));
    pointKeys.emplace_back("p" + digit + "x",
                           FormatNumber(points[k].x, pointPrecision, pointDigits, pointZeros, pointSign));
    pointKeys.emplace_back("p" + digit + "y",
                           FormatNumber(points[k].y, pointPrecision, pointDigits, pointZeros, pointSign));
    textKeys.emplace_back("t" + digit, texts[k].str());
  }
  std::string t = formula.str(), replaced;
  // Pass order matters: each pass runs over the previous pass's output, and the text inputs come
  // last.
  for (const Keys* keys : {&numberKeys, &pointKeys, &textKeys}) {
    if (!ReplaceKeys(t, *keys, size_t(kMaxLength), replaced)) {
      // On failure the function returns before assigning text.
      stepFailure = KWorkBound::Message(Name(KPN_DisplayName), "Text", kMaxLength, "characters");
      return;
    }
    // The swap makes this pass's output the next pass's input and reuses both buffers.
    t.swap(replaced);
  }
  text = Dovado::StringT<char>(std::move(t));
}
