/*
 * Builds a region from the connected 2-D shapes. The constructor registers the shape input,
 * invert, a three-way mapping choice and the transform. Each request creates a KRT_Shape region,
 * gives it the shapes with the chosen mapping, then places it with zero softness.
 */
#include "Effects3D/KEffectRegion3DShape.h"

#include "Effects3D/KRegion3D.h"
#include "KCore.h"

KEffectRegion3DShape::KEffectRegion3DShape() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 2, KPFL_MainInput);
  parameters.AddChapter("Region Shape");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
  parameters.AddButtons(&mapping, 0, "Mapping", KId("Mapp"), KPFL_Notify, "Planar", "Spherical", "Cylindrical",
                        "[end]");
  ParametersAddTransform();
}

const char* KEffectRegion3DShape::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DShape::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rSha";
    case KPN_Help: return "Region 3D Shape";
    default: return "rShape";
  }
}

KRegion3D* KEffectRegion3DShape::FRegion3D() {
  // Softness is reset on the member every request, so whatever value it held never reaches a shape
  // region.
  softness = KVector3(0, 0, 0);
  auto* region = new KRegion3D(KRT_Shape);
  // The mapping button index (0 Planar, 1 Spherical, 2 Cylindrical) is converted by MappingOf
  // before the shape goes in.
  region->SetShape(shape, MappingOf(mapping));
  region->Set(transform.GetMatrix(), invert, softness);
  return region;
}
