#pragma once
// Data Set Ramp: a linear ramp from a minimum to a maximum along the elements of selected channels.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataSetRamp : public KEffectDataFrame {
 public:
  KDataEffectSetRampData record;

  KEffectDataSetRamp();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
