/*
 * Sets up the remap inputs over the frame's channel selection, where each source end is either a
 * typed value or comes from the channel's own minimum or maximum. FData runs KData::RemapOf on a
 * copy of the record, and AffectInputs hides a typed end's value field whenever that end is
 * automatic.
 */
#include "KEffectDataRemap.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataRemap::KEffectDataRemap() {
  AddFrame("Data Remap", &record.channels);
  // Mode 0 uses the typed value and 1 the channel's own end; by default the minimum is typed and
  // the maximum automatic.
  parameters.AddButtons(&record.sourceMinMode, 0, "Source Minumum", KId("SMin"), 0x1, "Value", "Minumum", "[end]");
  parameters.AddScrew(&record.sourceMin, 0.0f, "Source Minimum Value", KId("SMiV"), 0xc00, 0, 1);
  parameters.AddButtons(&record.sourceMaxMode, 1, "Source Maximum", KId("SMax"), 0x1, "Value", "Maximum", "[end]");
  parameters.AddScrew(&record.sourceMax, 1.0f, "Source Maximum Value", KId("SMaV"), 0xc00, 0, 1);
  parameters.AddSlider(&record.destinationMin, 0.0f, "Destination Minimum Value", KId("DMiV"), 0xc00, 0, 1);
  parameters.AddSlider(&record.destinationMax, 1.0f, "Destination Maximum Value", KId("DMaV"), 0xc00, 0, 1);
}

const char* KEffectDataRemap::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dRMp";
    case KPN_Help: return "Data Remap";
    default: return "dRemap";
  }
}

KData* KEffectDataRemap::FData() {
  // The operation stores automatic ends into the record it gets: it works on a copy, so that a
  // render never changes what the inputs set.
  KDataEffectRemapData work = record;
  return KData::RemapOf(input, work);
}

KMessageList* KEffectDataRemap::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("SMin") && id != KId("SMax")) return nullptr;
  auto* messages = new KMessageList;
  // value.number 0 (Value) shows the matching field and any other choice hides it: choosing
  // Maximum on SMax sends SMaV a visibility of 0.
  messages->AddLast(
      new KMessage(KMT_Visible, id == KId("SMin") ? KId("SMiV") : KId("SMaV"), value.number == 0 ? 1.0f : 0.0f));
  return messages;
}
