#pragma once
// Data Tool: passes its input on; its count and shift inputs are declared but read by nothing.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataTool : public KEffectDataFrame {
 public:
  KDataEffectToolData record;

  KEffectDataTool();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
