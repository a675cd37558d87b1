// Soft 3-D regions ("VessikLantry.VX_Region3DParameter"): the region's type, then its membership
// at the 27 points whose coordinates are each -1, 0 or 1, one point a line (x slowest).
#include <cstdio>
#include <string>

#include "Effects3D/KRegion3D.h"
#include "Effects3D/KRegion3DParameter.h"
#include "InspectRegistration.h"

namespace {

const char* TypeName(KRegion3DType type) {
  switch (type) {
    case KRT_Merge: return "merge";
    case KRT_Transform: return "transform";
    case KRT_Modify: return "modify";
    case KRT_Plane: return "plane";
    case KRT_Cube: return "cube";
    case KRT_Image: return "image";
    case KRT_Shape: return "shape";
    case KRT_Sphere: return "sphere";
    case KRT_Noise: return "noise";
    default: return "none";
  }
}

std::string RegionText(Dovado::Parameter* value) {
  // The formatter is entered for this type only, so the value is a region parameter.
  const KRegion3D* region = static_cast<KRegion3DParameter*>(value)->region;
  if (!region) return "region (none)";
  std::string text = "region, type " + std::to_string(int(region->GetType())) + " (" + TypeName(region->GetType()) + ")";
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      for (int z = -1; z <= 1; ++z) {
        char line[80];
        std::snprintf(line, sizeof line, "\n  %d %d %d: %.6g", x, y, z,
                      double(region->IsIn(KVector3(float(x), float(y), float(z)))));
        text += line;
      }
  return text;
}

const Inspect::Registration regions("VessikLantry.VX_Region3DParameter", &RegionText);

}  // namespace
