#pragma once
// Data Set Random: seeded random values between a minimum and a maximum in selected channels.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataSetRandom : public KEffectDataFrame {
 public:
  KDataEffectSetRandomData record;

  KEffectDataSetRandom();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
