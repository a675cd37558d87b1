/*
 * Maps each output point to a source point along its ray from the centre, scaling the offset by a
 * polynomial in its squared length. Init fixes the constant term, either from "Scale" or from the
 * pinned corners.
 */
#include "KEffectLensDistortion.h"

KEffectLensDistortion::KEffectLensDistortion() {
  parameters.AddChapter("Lens Distortion");
  parameters.AddButtons(&type, kDistort, "Type", KId("Type"), 0x80000000u | KPFL_Notify, "Distort", "Restore",
                        "[end]");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddCheckbox(&pinCorners, true, "Pin corners (only if center is centered)", KId("PinC"), KPFL_Notify, 1);
  parameters.AddSlider(&scale, 1.0f, "Scale", KId("Scal"), KPFL_SoftMaximum, 0.0, 2.0);
  parameters.AddSlider(&kappa1, 0.5f, "Kappa 1", KId("Kap1"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
  parameters.AddSlider(&kappa2, 0.5f, "Kappa 2", KId("Kap2"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
}

const char* KEffectLensDistortion::Category() { return "Talvix\\Image Warp"; }

const char* KEffectLensDistortion::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Lns";
    default: return "Lens Distortion";
  }
}

KMessageList* KEffectLensDistortion::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("PinC")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  // Pinning decides the scale, so the Scale slider is hidden while it is on.
  messages->AddLast(new KMessage(KMT_Visible, KId("Scal"), value.number >= 1 ? 0.0f : 1.0f));
  return messages;
}

bool KEffectLensDistortion::Init(KImage* source) {
  KEffectWarp::Init(source);
  s = scale;
  if (pinCorners) {
    // The squared distance from the image centre to a corner, one unit being the width.
    const float r2 = (1.0f / (frameAspect * frameAspect) + 1.0f) * 0.25f;
    // This makes the factor in F exactly 1 at the corner distance. With both kappas 0.5 and a
    // frame aspect of 1, r2 is 0.5 and the polynomial part 0.375, so s is 1.6 and 1/s is 0.625.
    s = 1.0f / (1.0f - (kappa2 * r2 + kappa1) * r2);
  }
  return true;
}

// "Scale" 0, or "Restore" where the factor is 0, gives positions that are not finite; the runner
// counts them as no source.
bool KEffectLensDistortion::F(KVector2& source, const KVector2& x) {
  const KVector2 d = x - center;
  const float q = d * d;
  float f = (kappa2 * q + kappa1) * q + 1.0f / s;
  // Restore divides by the same factor, taken at the output's radius, instead of multiplying.
  if (type == kRestore) f = 1.0f / f;
  source = center + d * f;
  return true;
}
