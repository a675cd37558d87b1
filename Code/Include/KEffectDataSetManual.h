#pragma once
// Data Set Manual: up to 64 typed entries laid onto the elements of selected channels from a
// start index on, with a choice for the elements outside the typed run.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataSetManual : public KEffectDataFrame {
 public:
  KDataEffectSetManualData record;

 private:
  // Labels per list: Integer, Float, Vector2, Vector3, Color, Boolean.
  KString m_Labels[6][KDataEffectSetManualData::kEntries];

 public:

  KEffectDataSetManual();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
