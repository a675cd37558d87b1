/*
 * Declares the cube region tool: the primitive base with its label and the cube kind, plus its
 * category and names.
 */
#include "Effects3D/KEffectRegion3DCube.h"

KEffectRegion3DCube::KEffectRegion3DCube() : KEffectRegion3DPrimitive("Region Cube", KRT_Cube) {}

const char* KEffectRegion3DCube::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DCube::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rCub";
    case KPN_Help: return "Region 3D Cube";
    default: return "rCube";
  }
}
