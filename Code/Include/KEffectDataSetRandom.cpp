/*
 * Builds the "Data Set Random" effect's inputs over its record and hands the input data and that
 * record to KData::SetRandomOf, which makes the output.
 */
#include "KEffectDataSetRandom.h"

#include "KCore.h"
#include "KData.h"
#include "KDataRecords.h"
#include "KParameterType.h"

KEffectDataSetRandom::KEffectDataSetRandom() {
  AddFrame("Data Set Random", &record.channels);
  parameters.AddSlider(&record.bias, 0.0f, "Bias", KId("Bias"), 0xc00, -1, 1);
  parameters.AddSliderSeed(&record.seed, "Seed", KId("Seed"), 0x0);
  AddModeButtons(&record.mode);
  AddRangeGroups(&record, KId("V3Mi"), KId("V3Ma"));
}

const char* KEffectDataSetRandom::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSRa";
    case KPN_Help: return "Set/add random data";
    default: return "dSet Random";
  }
}

// Each evaluation passes the record as the inputs registered in the constructor have last set it.
KData* KEffectDataSetRandom::FData() {
  return KData::SetRandomOf(input, record);
}
