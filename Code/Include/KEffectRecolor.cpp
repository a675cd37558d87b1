/*
 * Maps each pixel through the first matching pair of from and to colours. The pair inputs are
 * declared in a loop and shown or hidden by the colour count.
 */
#include "KEffectRecolor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kThirdCharacter = 1u << 8;

// Alpha is not compared; with tolerance 0, red, green and blue must match exactly.
bool Within(const KColor& c, const KColor& reference, float tolerance) {
  return std::fabs(c.r - reference.r) <= tolerance && std::fabs(c.g - reference.g) <= tolerance &&
         std::fabs(c.b - reference.b) <= tolerance;
}

}  // namespace

KEffectRecolor::KEffectRecolor() {
  parameters.AddChapter("Recolor");
  parameters.AddCheckbox(&preDivide, true, "Pre-Divide / Post-Multiply", KId("PDPM"), 0, 1);
  parameters.AddSlider(&tolerance, 0.01f, "Tolerance", KId("Tole"), KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddButtons(&other, kKeep, "Other Pixels", KId("Othe"), KPFL_Notify, "Keep", "Clear", "[end]");
  parameters.AddSliderInt(&count, 3, "Number of colors", KId("Coun"), KPFL_Notify, 1, kMaxCount);
  for (int k = 1; k <= kPairs; ++k) {
    // Default greys step by 1/64, so pair 1 is black and pair 64 is 63/64. Both colours of a pair
    // start equal, so an untouched pair maps its grey to itself.
    const float g = float(k - 1) / 64.0f;
    const KColor grey(g, g, g, 1.0f);
    parameters.AddColor(&from[k - 1], grey, fromLabels[k - 1].Numbered("Color From", k, true), FromId(k), 0);
    parameters.AddColor(&to[k - 1], grey, toLabels[k - 1].Numbered("Color To", k, true), ToId(k), 0);
  }
}

const char* KEffectRecolor::Category() { return "Talvix\\Image Color"; }

const char* KEffectRecolor::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "ReCo";
    case KPN_Help: return "Simple replacement of uniform colors";
    default: return "Recolor";
  }
}

// Pair 3's id is the family id plus 2 × 256.
uint32_t KEffectRecolor::FromId(int k) { return KId("CoFr") + uint32_t(k - 1) * kThirdCharacter; }

uint32_t KEffectRecolor::ToId(int k) { return KId("CoTo") + uint32_t(k - 1) * kThirdCharacter; }

KMessageList* KEffectRecolor::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  // Other ids get an empty list, not the base's.
  if (id != KId("Coun")) return messages;
  const int n = value.number;
  lastCount = n;
  for (int k = 1; k <= kPairs; ++k) {
    const float shown = k <= n ? 1.0f : 0.0f;
    messages->AddLast(new KMessage(KMT_Visible, FromId(k), shown));
    messages->AddLast(new KMessage(KMT_Visible, ToId(k), shown));
  }
  return messages;
}

KColor KEffectRecolor::F(const KColor& c) {
  // A count typed beyond the slider must not read past the pairs.
  const int n = std::min(count, kMaxCount);
  // Pairs are tried from the first, so an earlier match hides a later one; a count of 0 or less
  // tries none.
  for (int k = 0; k < n; ++k)
    if (Within(c, from[k], tolerance)) return to[k];
  return other == kClear ? KColor(0.0f, 0.0f, 0.0f, 0.0f) : c;
}
