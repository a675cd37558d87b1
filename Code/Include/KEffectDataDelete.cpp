/*
 * Sets up the frame with the filter default "#channel", and builds the output with KData::DeleteOf
 * from the input and the record.
 */
#include "KEffectDataDelete.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataDelete::KEffectDataDelete() {
  AddFrame("Data Delete", &record.channels, "Channel Name (in/out)", "#channel");
}

const char* KEffectDataDelete::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dDel";
    case KPN_Help: return "Data Delete";
    default: return "dDelete";
  }
}

KData* KEffectDataDelete::FData() {
  return KData::DeleteOf(input, record);
}
