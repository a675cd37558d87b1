/*
 * Declares the half-space region tool. All inputs and the building step come from
 * KEffectRegion3DPrimitive, set up here with the "Region Plane" chapter and KRT_Plane.
 */
#include "Effects3D/KEffectRegion3DPlane.h"

KEffectRegion3DPlane::KEffectRegion3DPlane() : KEffectRegion3DPrimitive("Region Plane", KRT_Plane) {}

const char* KEffectRegion3DPlane::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DPlane::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rPla";
    case KPN_Help: return "Region 3D Plane";
    default: return "rPlane";
  }
}
