/*
 * Builds a modify region that reshapes the membership of one region input. The constructor
 * registers the input, "Invert", brightness, contrast, edge, the shape switch and curve, but no
 * transform. FRegion3D therefore places the new KRT_Modify region with a default-constructed
 * matrix and zero softness. It then hands the tone settings over through SetModify.
 */
#include "Effects3D/KEffectRegion3DModify.h"

#include "Effects3D/KRegion3D.h"
#include "KCore.h"

KEffectRegion3DModify::KEffectRegion3DModify() {
  parameters.AddRegion3D(reinterpret_cast<void**>(&input), "Region", 1, KPFL_MainInput);
  parameters.AddChapter("Region Modify");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
  parameters.AddSlider(&brightness, 0.0f, "Brightness", KId("SofX"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
  parameters.AddSlider(&contrast, 1.0f, "Contrast", KId("SofY"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&edge, 0.0f, "Edge only", KId("Edge"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&useShape, false, "Use Shape", KId("UCur"), 0, 1);
  parameters.AddCurve(&shapeCurve, "Shape", KId("Curv"), 0, KColor(0.5f, 0.0f, 1.0f, 0.0f));
}

const char* KEffectRegion3DModify::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DModify::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rMod";
    case KPN_Help: return "Region 3D Modify";
    default: return "rModify";
  }
}

KRegion3D* KEffectRegion3DModify::FRegion3D() {
  // Only the first input slot is used. The merge mode passed with it is just the union default.
  auto* region = new KRegion3D(KRT_Modify);
  region->SetInputs(input, nullptr, KRM_Union);
  region->Set(KMatrix4(), invert, KVector3(0, 0, 0));
  // The curve reaches the region only while "Use Shape" is checked. Otherwise nullptr is passed
  // and the shape curve plays no part, whatever it holds.
  region->SetModify(brightness, contrast, edge, useShape ? shapeCurve : nullptr);
  return region;
}
