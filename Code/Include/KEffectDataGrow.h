#pragma once
// Data Grow: fades the elements of selected Float channels one after another with the shared
// growth settings.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataGrow : public KEffectDataFrame {
 public:
  KDataEffectGrowData record;

  KEffectDataGrow();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
