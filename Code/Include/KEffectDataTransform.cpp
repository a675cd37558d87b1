/*
 * Sets up the "Data Transform" effect: a channel frame read and written as three floats, a
 * multiplier channel name and a transformation, all stored in the record that KData::TransformOf
 * applies to the input data.
 */
#include "KEffectDataTransform.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataTransform::KEffectDataTransform() {
  AddFrame("Data Transform", &record.channels, "Channel Name (3f in/out)");
  // The name is written before AddText too, so the record holds "multiplier" from construction on.
  record.multiplierName = "multiplier";
  parameters.AddText(&record.multiplierName, "multiplier", "Channel Name Multiplier (in)", KId("CNMu"), 0x0, 1);
  KTransformation identity;
  identity.position = KVector2(0.0f, 0.0f);
  parameters.AddTransformation(&record.transformation, identity, "Transform", KId("PeCT"), 0x4, KTT_AllToo);
}

const char* KEffectDataTransform::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dXf";
    case KPN_Help: return "Data Transform";
    default: return "dTransform";
  }
}

KData* KEffectDataTransform::FData() {
  return KData::TransformOf(input, record);
}
