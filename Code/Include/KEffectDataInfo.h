#pragma once
// Data Info: passes its input on and keeps the channel list of the latest request, which
// "Update" shows in "Information".
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataInfo : public KEffectDataFrame {
 public:
  Dovado::StringT<char> info;
  int update = 0;
  Dovado::StringT<char> information;

  KEffectDataInfo();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
