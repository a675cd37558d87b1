/*
 * Declares the sphere region tool by handing the "Region Sphere" chapter and KRT_Sphere to
 * KEffectRegion3DPrimitive, which supplies all inputs and the building.
 */
#include "Effects3D/KEffectRegion3DSphere.h"

KEffectRegion3DSphere::KEffectRegion3DSphere() : KEffectRegion3DPrimitive("Region Sphere", KRT_Sphere) {}

const char* KEffectRegion3DSphere::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DSphere::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rSph";
    case KPN_Help: return "Region 3D Sphere";
    default: return "rSphere";
  }
}
