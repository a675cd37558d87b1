/*
 * Builds a noise region that has no region input. It registers invert, brightness, contrast and
 * the transform. Each request creates a KRT_Noise region placed by the transform matrix, and
 * passes the inherited softness member as it stands.
 */
#include "Effects3D/KEffectRegion3DNoise.h"

#include "Effects3D/KRegion3D.h"
#include "KCore.h"

KEffectRegion3DNoise::KEffectRegion3DNoise() {
  parameters.AddChapter("Region Noise");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
  parameters.AddSlider(&brightness, 0.0f, "Brightness", KId("SofX"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
  parameters.AddSlider(&contrast, 1.0f, "Contrast", KId("SofY"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 5.0);
  ParametersAddTransform();
}

const char* KEffectRegion3DNoise::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DNoise::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rNoi";
    case KPN_Help: return "Region 3D Noise";
    default: return "rNoise";
  }
}

KRegion3D* KEffectRegion3DNoise::FRegion3D() {
  auto* region = new KRegion3D(KRT_Noise);
  region->Set(transform.GetMatrix(), invert, softness);
  // The edge emphasis is fixed at 0 and no shape curve is given, so only brightness and contrast
  // alter the noise.
  region->SetModify(brightness, contrast, 0.0f, nullptr);
  return region;
}
