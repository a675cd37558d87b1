#pragma once
// Effects whose result is a soft 3-D region. Each request the output becomes the new region
// that FRegion3D builds; the effect owns it and the tool hands the host a deep copy. A tool
// that declares "Transform" has its region placed with that transformation last.
#include "KEffect.h"
#include "KVector.h"

class KRegion3D;

class KEffectRegion3D : public KEffect {
 public:
  // The tool's first region input ("Region" or "Region 1"); the tool fills it.
  KRegion3D* input = nullptr;
  KRegion3D* output = nullptr;
  bool transformEnabled = false;
  KTransformation transform;
  bool invert = false;
  bool softnessLock = false;
  KVector3 softness;
  KTransformation secondTransformation;

  KEffectRegion3D();
  KEffectRegion3D(const KEffectRegion3D&) = delete;
  KEffectRegion3D& operator=(const KEffectRegion3D&) = delete;
  ~KEffectRegion3D();

  int ProcessType() override { return 17; }
  void ProcessData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // A new region owned by the caller, or null for none.
  virtual KRegion3D* FRegion3D() { return nullptr; }

  // Declares the "Transform" input; a tool calls it last in its constructor so that the
  // placement comes after the tool's own inputs.
  void ParametersAddTransform();
};
