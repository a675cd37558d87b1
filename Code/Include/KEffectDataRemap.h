#pragma once
// Data Remap: maps the first component of selected channels from one range onto another.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataRemap : public KEffectDataFrame {
 public:
  KDataEffectRemapData record;

  KEffectDataRemap();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
