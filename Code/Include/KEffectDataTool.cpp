/*
 * Declares the "Data Tool" effect's channel frame and its count and shift inputs over its record,
 * and hands the input data and record to KData::ToolOf for the output.
 */
#include "KEffectDataTool.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataTool::KEffectDataTool() {
  AddFrame("Data Tool", &record.channels);
  // Each input has an id of its own.
  parameters.AddCheckbox(&record.limitCount, false, "Limit Count", KId("LiCo"), 0x1, 1);
  parameters.AddSliderInt(&record.limitStart, 0, "Limit Count Start", KId("LiSt"), 0x800, 0, 100);
  parameters.AddSliderInt(&record.limitEnd, 0, "Limit Count End", KId("LiEn"), 0x800, 0, 100);
  // Equalize Count and Shift Values are plain on/off switches that start off and write straight
  // into the record.
  parameters.AddCheckbox(&record.equalizeCount, false, "Equalize Count", KId("EqCo"), 0x1, 1);
  parameters.AddCheckbox(&record.shiftValues, false, "Shift Values", KId("ShVa"), 0x1, 1);
}

const char* KEffectDataTool::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dTl";
    case KPN_Help: return "Data Tools";
    default: return "dTool";
  }
}

KData* KEffectDataTool::FData() {
  return KData::ToolOf(input, record);
}
