#pragma once
// Data Math: a new Float channel from up to eight value channels through a chain of arithmetic
// operations.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataMath : public KEffectDataFrame {
 public:
  KDataEffectMathData record;

 private:
  KString m_Labels[KDataEffectMathData::kValues][7];

 public:

  KEffectDataMath();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
