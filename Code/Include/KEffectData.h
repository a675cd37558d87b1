#pragma once
// Effects whose result is a data set. Each request the output becomes the new set that FData
// makes; the effect owns it and the tool hands the host a copy.
#include "KEffect.h"

class KData;

class KEffectData : public KEffect {
 public:
  KData* input = nullptr;
  KData* output = nullptr;

  KEffectData();
  ~KEffectData();

  int ProcessType() override { return 10; }
  void ProcessData() override;
  // A new data set owned by the caller, or null for no data.
  virtual KData* FData() { return nullptr; }
};
