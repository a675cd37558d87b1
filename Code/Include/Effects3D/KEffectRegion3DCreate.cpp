#include "Effects3D/KEffectRegion3DCreate.h"

// Kept as its own entry point so that creating tools can be told apart from combining ones; the
// request itself runs exactly as for every region tool.
void KEffectRegion3DCreate::ProcessData() { KEffectRegion3D::ProcessData(); }

KRegion3DMappingType KEffectRegion3DCreate::MappingOf(int mapping) {
  return mapping >= KRMAP_Planar && mapping <= KRMAP_Cylindrical ? static_cast<KRegion3DMappingType>(mapping)
                                                                 : KRMAP_Planar;
}
