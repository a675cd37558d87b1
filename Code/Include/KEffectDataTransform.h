#pragma once
// Data Transform: moves Vector3 elements of selected channels through a 3-D transformation,
// optionally weighted per element by a multiplier channel.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataTransform : public KEffectDataFrame {
 public:
  KDataEffectTransformData record;

  KEffectDataTransform();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
