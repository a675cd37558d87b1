/*
 * Converts the input into a chosen colour space, blurs it with a host blur and converts the result
 * back to space 0. Init fixes the sizes and the blur code and can decline the run. F copies the
 * input and converts the copy into converted; Done blurs converted into the output and then frees
 * it. converted belongs to this object from F until Done or the destructor deletes it.
 */
#include "KEffectBlurSpace.h"

#include <cmath>

#include "KCore.h"
#include "KImage.h"

namespace {
// The host's blur codes by "Blur Filter" item: Box, Soften, Bartlett, Gaussian, Sharpen.
constexpr int kCodes[5] = {0, 1, 2, 4, 3};
// Sizes smaller than this in magnitude count as zero.
constexpr float kTiny = 1.1920929e-7f;
}  // namespace

KEffectBlurSpace::KEffectBlurSpace() {
  parameters.AddChapter("Blur In Space");
  parameters.AddButtons(&filter, 1, "Blur Filter", KId("cBlF"), 0, "Box", "Soften", "Bartlett", "Gaussian", "Sharpen",
                        "[end]");
  parameters.AddCheckbox(&lockXY, true, "Lock X/Y", KId("cBlL"), KPFL_Notify, 1);
  parameters.AddSlider(&blurSize, 1.0f, "Blur Size", KId("sBSX"), KPFL_SoftMaximum, 0.0, 100.0);
  parameters.AddSlider(&blurSizeY, 1.0f, "Blur Size Y", KId("sBSY"), KPFL_SoftMaximum | KPFL_Hidden, 0.0, 100.0);
  parameters.AddStandard(&space, 0, KPS_ColorSpace, 0);
  parameters.AddStandard(&channels, 15, KPS_RGBA, 0);
}

KEffectBlurSpace::~KEffectBlurSpace() { KSAFE_DELETE(converted); }

const char* KEffectBlurSpace::Category() { return "Talvix\\Image"; }

const char* KEffectBlurSpace::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "BSp";
    case KPN_Help: return "A mere re-packaging of two basic Dovado tools: color space swapping and blur";
    default: return "Blur in Space";
  }
}

KMessageList* KEffectBlurSpace::AffectInputs(unsigned id, KParameterValue& value) {
  // Only the lock checkbox is handled here: when it is on, the X slider takes the single name and
  // the Y slider is hidden.
  if (id != KId("cBlL")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const bool on = value.number != 0;
  messages->AddLast(new KMessage(KMT_Name, KId("sBSX"), on ? "Blur Size" : "Blur Size X"));
  messages->AddLast(new KMessage(KMT_Visible, KId("sBSY"), on ? 0.0f : 1.0f));
  return messages;
}

bool KEffectBlurSpace::Init(KImage* image) {
  KEffectThreads::Init(image);
  // Drops any copy left over from an earlier run.
  KSAFE_DELETE(converted);
  sizeX = blurSize;
  // When locked, both directions take the X size.
  sizeY = lockXY ? sizeX : blurSizeY;
  if ((channels & 15) == 0) return false;
  // Sizes that are not numbers blur nothing, as zero sizes do.
  if (!std::isfinite(sizeX) || !std::isfinite(sizeY)) return false;
  // Either size alone is enough: X 0 with Y 3 still blurs.
  if (!(std::fabs(sizeX) >= kTiny) && !(std::fabs(sizeY) >= kTiny)) return false;
  // Quick settings use the first code, and an out-of-range item falls back to Soften's code.
  blurCode = settings.quick ? 0 : kCodes[filter >= 0 && filter < 5 ? filter : 1];
  return true;
}

void KEffectBlurSpace::F(int, int, KImage* in, KImage*) {
  if (!in || !in->image) return;
  KSAFE_DELETE(converted);
  converted = in->CopyOf();
  // Conversion goes from space 0 into the chosen space; Done reverses it.
  if (converted) converted->ConvertSpace(0, space);
}

void KEffectBlurSpace::Done(KImage** out) {
  if (converted && out && *out) {
    // Memory running short throws (KImage); a blur the host cannot make leaves no result to give,
    // rather than an unblurred one.
    KImage* blurred = converted->BlurOf(sizeX, sizeY, blurCode, channels & 15, 1.0, 1.0);
    ImageReplace(out, blurred);
    // The output is converted back from the chosen space only when a blurred result replaced it.
    if (blurred) (*out)->ConvertSpace(space, 0);
  }
  KSAFE_DELETE(converted);
  KEffectThreads::Done(out);
}
