/*
 * Wraps one region input in a KRT_Transform region. The constructor registers the input, invert
 * and the transform. FRegion3D fills in the single input, then applies the transform matrix and
 * invert with zero softness, and hands ownership of the region to the caller only after both
 * steps.
 */
#include "Effects3D/KEffectRegion3DTransform.h"

#include <memory>

#include "Effects3D/KRegion3D.h"
#include "KCore.h"

KEffectRegion3DTransform::KEffectRegion3DTransform() {
  parameters.AddRegion3D(reinterpret_cast<void**>(&input), "Region", 1, KPFL_MainInput);
  parameters.AddChapter("Region Transform");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
  ParametersAddTransform();
}

const char* KEffectRegion3DTransform::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DTransform::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rXf";
    case KPN_Help: return "Region 3D Transform";
    default: return "rTransform";
  }
}

KRegion3D* KEffectRegion3DTransform::FRegion3D() {
  auto region = std::make_unique<KRegion3D>(KRT_Transform);  // held: a failed copy frees it
  region->SetInputs(input, nullptr, KRM_Union);
  region->Set(transform.GetMatrix(), invert, KVector3(0, 0, 0));
  // release() gives up ownership only at the end, so the caller receives the pointer only once
  // both setup calls have returned.
  return region.release();
}
