#pragma once
// Data Sort: reorders the elements of selected channels by their own values or by key channels.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataSort : public KEffectDataFrame {
 public:
  KDataEffectSortData record;

  KEffectDataSort();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
