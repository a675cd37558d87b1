#pragma once
// Data Copy: changes the type of selected channels, in place.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataChannelsCopy : public KEffectDataFrame {
 public:
  KDataEffectCopy record;

  KEffectDataChannelsCopy();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
