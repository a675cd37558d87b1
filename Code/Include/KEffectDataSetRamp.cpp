/*
 * Binds a mode button and a minimum/maximum range pair, with ids VeMi and VeMa, over the frame's
 * channel selection; FData hands the input and the record to KData::SetRampOf, which sets the
 * selected channels.
 */
#include "KEffectDataSetRamp.h"

#include "KCore.h"
#include "KData.h"
#include "KDataRecords.h"
#include "KParameterType.h"

KEffectDataSetRamp::KEffectDataSetRamp() {
  AddFrame("Data Set Ramp", &record.channels);
  AddModeButtons(&record.mode);
  AddRangeGroups(&record, KId("VeMi"), KId("VeMa"));
}

const char* KEffectDataSetRamp::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSRam";
    case KPN_Help: return "Set data to follwow a ramp or gradient between 2 values";
    default: return "dSet Ramp";
  }
}

KData* KEffectDataSetRamp::FData() {
  return KData::SetRampOf(input, record);
}
