#pragma once
// Data Merge: the channels of up to eight data sets, in input order.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataMerge : public KEffectDataFrame {
 public:
  KData* sets[8] = {};
  ~KEffectDataMerge();

  KEffectDataMerge();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
