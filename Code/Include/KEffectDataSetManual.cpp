/*
 * Binds the Set Manual inputs: mode, start index, count, seed, an out-of-range choice, and
 * kEntries entries in each of six typed lists, whose ids are a list code plus the entry number.
 * FData hands the input and the record to KData::SetManualOf. AffectInputs keeps the lists in step
 * with Count, showing only the first Count entries of every list.
 */
#include "KEffectDataSetManual.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataSetManual::KEffectDataSetManual() {
  AddFrame("Data Set Manual", &record.channels);
  AddModeButtons(&record.mode);
  parameters.AddSliderInt(&record.start, 0, "Start Index", KId("Star"), 0x800, 0, 100);
  // Count runs from 0 to 64 and drives which entries AffectInputs shows.
  parameters.AddSliderInt(&record.count, 0, "Count", KId("Coun"), 0x1, 0, 64);
  parameters.AddSliderSeed(&record.seed, "Random Seed", KId("SEED"), 0x0);
  parameters.AddButtons(&record.outOfRange, 0, "Out Of Range", KId("OutO"), 0x1, "Keep", "Extend", "Repeat", "Ping Pong",
                        "Random", "[end]");
  parameters.AddCheckbox(&record.randomizeWithinRange, false, "Randomize Within Range", KId("RanW"), 0x0, 1);
  const int n = KDataEffectSetManualData::kEntries;
  parameters.AddChapter("Integer");
  // Entry k of a list has the id code + k, so Integer entry 5 is KId("IVal") + 5; AffectInputs
  // rebuilds these same ids, and the labels are numbered from 0.
  for (int k = 0; k < n; ++k)
    parameters.AddSliderInt(&record.ints[k], 0, m_Labels[0][k].Numbered("Integer", k, true), KId("IVal") + k, 0xc00, 0, 100);
  parameters.AddChapter("Float");
  for (int k = 0; k < n; ++k)
    parameters.AddSlider(&record.floats[k], 0.0f, m_Labels[1][k].Numbered("Float", k, true), KId("FVal") + k, 0xc00, 0, 10);
  parameters.AddChapter("Vector2");
  for (int k = 0; k < n; ++k)
    parameters.AddPoint(&record.vector2s[k], KVector2(0, 0), m_Labels[2][k].Numbered("Vector2", k, true), KId("2Val") + k,
                        0x0, KPOT_Frame);
  parameters.AddChapter("Vector3");
  for (int k = 0; k < n; ++k)
    parameters.AddPoint3D(&record.vector3s[k], KVector3(0, 0, 0), m_Labels[3][k].Numbered("Vector3", k, true),
                          KId("3Val") + k, 0x0);
  parameters.AddChapter("Color");
  for (int k = 0; k < n; ++k)
    parameters.AddColor(&record.colors[k], KColor(0, 0, 0, 0), m_Labels[4][k].Numbered("Color", k, true), KId("CVal") + k, 0x0);
  parameters.AddChapter("Boolean");
  for (int k = 0; k < n; ++k)
    parameters.AddCheckbox(&record.bools[k], false, m_Labels[5][k].Numbered("Boolean", k, true), KId("BVal") + k, 0x0, 1);
}

const char* KEffectDataSetManual::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSMan";
    case KPN_Help: return "Set Data Manually, one by one";
    default: return "dSet Manual";
  }
}

KData* KEffectDataSetManual::FData() {
  return KData::SetManualOf(input, record);
}

KMessageList* KEffectDataSetManual::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Coun")) return nullptr;
  auto* messages = new KMessageList;
  for (int k = 0; k < KDataEffectSetManualData::kEntries; ++k) {
    // With Count 3, entries 0 to 2 of all six lists show and every later entry is hidden; Count 0
    // hides them all. Each change sends six messages per entry.
    const float shown = k < value.number ? 1.0f : 0.0f;
    for (const uint32_t list : {KId("IVal"), KId("FVal"), KId("2Val"), KId("3Val"), KId("CVal"), KId("BVal")})
      messages->AddLast(new KMessage(KMT_Visible, list + uint32_t(k), shown));
  }
  return messages;
}
