#pragma once
// Data Set Constant: one value per type written, added or multiplied into selected channels.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataSetConstant : public KEffectDataFrame {
 public:
  KDataEffectSetConstantData record;

  KEffectDataSetConstant();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
