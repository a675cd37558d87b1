/*
 * Builds the "Data Sort" effect's inputs over its record and passes the input data and record to
 * KData::SortOf. The sort type controls which key inputs are visible. AffectInputs shows the three
 * key names and the second and third directions and vector sorts only for "All Follow Key" (value
 * 1).
 */
#include "KEffectDataSort.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataSort::KEffectDataSort() {
  AddFrame("Data Sort", &record.channels);
  parameters.AddButtons(&record.type, 0, "Type", KId("Type"), 0x1, "All Individually", "All Follow Key", "[end]");
  parameters.AddPoint3D(&record.point, KVector3(0, 0, 0), "Point For Distance", KId("PoDi"), 0x4);
  static const char* const labels[3][3] = {{"Channel Name Key 1", "Direction 1", "Vector Sort 1"},
                                           {"Channel Name Key 2", "Direction 2", "Vector Sort 2"},
                                           {"Channel Name Key 3", "Direction 3", "Vector Sort 3"}};
  static const char* const defaults[3] = {"value1", "value2", "value3"};
  for (int k = 0; k < 3; ++k) {
    // The ids end in the key's digit.
    const uint32_t digit = uint32_t(k);
    // The key string is set before AddText as well, so the record holds the default from
    // construction on.
    record.keys[k] = defaults[k];
    // With k = 2 the ids are KId("CNK1") + 2, KId("Dir1") + 2 and KId("VeS1") + 2. AffectInputs
    // names these same inputs KId("CNK3"), KId("Dir3") and KId("VeS3"), so the two agree only
    // while adding the digit gives the next key's id.
    parameters.AddText(&record.keys[k], defaults[k], labels[k][0], KId("CNK1") + digit, 0x0, 1);
    parameters.AddButtons(&record.directions[k], 0, labels[k][1], KId("Dir1") + digit, 0x0, "Ascending", "Descending",
                          "[end]");
    parameters.AddButtons(&record.components[k], 0, labels[k][2], KId("VeS1") + digit, 0x0, "By X", "By Y", "By Z",
                          "Distance", "[end]");
  }
}

const char* KEffectDataSort::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSor";
    case KPN_Help: return "Data Sorting";
    default: return "dSort";
  }
}

KData* KEffectDataSort::FData() {
  return KData::SortOf(input, record);
}

KMessageList* KEffectDataSort::AffectInputs(unsigned id, KParameterValue& value) {
  // Inputs other than "Type" get no messages at all.
  if (id != KId("Type")) return nullptr;
  auto* messages = new KMessageList;
  // Any other type value hides all seven. Direction 1 and Vector Sort 1 are not in the list, so
  // they keep their visibility.
  const float shown = value.number == 1 ? 1.0f : 0.0f;
  for (const uint32_t target :
       {KId("CNK1"), KId("CNK2"), KId("CNK3"), KId("Dir2"), KId("Dir3"), KId("VeS2"), KId("VeS3")})
    messages->AddLast(new KMessage(KMT_Visible, target, shown));
  return messages;
}
