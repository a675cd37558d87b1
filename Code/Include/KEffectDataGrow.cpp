/*
 * Registers the frame and the growth settings from its record, and builds the output with
 * KData::GrowOf from the input and the record.
 */
#include "KEffectDataGrow.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataGrow::KEffectDataGrow() {
  AddFrame("Data Grow", &record.channels);
  record.grow.ParameterListAdd(parameters);
}

const char* KEffectDataGrow::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dGro";
    case KPN_Help: return "Data Grow";
    default: return "dGrow";
  }
}

KData* KEffectDataGrow::FData() {
  return KData::GrowOf(input, record);
}
