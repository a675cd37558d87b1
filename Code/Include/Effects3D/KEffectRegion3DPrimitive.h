#pragma once
// The half-space, sphere and cube regions share one table of inputs (invert, softness lock and
// three softness sliders) and one way of building; only the chapter and the region type differ.
#include "Effects3D/KEffectRegion3DCreate.h"
#include "Effects3D/KRegion3D.h"

class KEffectRegion3DPrimitive : public KEffectRegion3DCreate {
 public:
  KRegion3D* FRegion3D() override;
  // While the lock is on, only "Softness X" shows.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

 protected:
  KEffectRegion3DPrimitive(const char* chapter, KRegion3DType regionType);

 private:
  const KRegion3DType regionType;
};
