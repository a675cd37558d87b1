/*
 * Sets up the Data Math inputs: a result channel name, then for each of the kValues values a group
 * holding its input channel name, add, multiply and override inputs, with an operation button
 * between one value and the next. FData hands the input and the record to KData::MathOf.
 */
#include "KEffectDataMath.h"

#include <string>

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataMath::KEffectDataMath() {
  AddFrame("Data Math", nullptr);
  record.resultName = "result";
  parameters.AddText(&record.resultName, "result", "Channel Name Result (out)", KId("CNam"), 0x0, 1);
  for (int k = 0; k < KDataEffectMathData::kValues; ++k) {
    // Every id carries the value's digit in place of the code's "0" at byte position at.
    const auto id = [k](const char (&code)[5], int at) { return KId(code) + (uint32_t(k + 1) << (8 * (3 - at))); };
    KString* l = m_Labels[k];
    // Values after the second take a name that Numbered builds from "#value" and k + 1; m_Labels
    // gives each value seven label slots.
    record.valueNames[k] = k == 0 ? "value1" : k == 1 ? "value2" : l[5].Numbered("#value", k + 1, false);
    parameters.GroupStart(l[0].Numbered("Value", k + 1, true), id("Val0", 3), 0x0);
    l[1].Set(("Channel Name Value " + std::to_string(k + 1) + " (in)").c_str());
    parameters.AddText(&record.valueNames[k], record.valueNames[k], l[1].Get(), id("CNa0", 3), 0x0, 1);
    l[2].Set(("Value " + std::to_string(k + 1) + " Add").c_str());
    parameters.AddScrew(&record.adds[k], 0.0f, l[2].Get(), id("V0Ad", 1), 0xc00, -10, 10);
    l[3].Set(("Value " + std::to_string(k + 1) + " Multiply").c_str());
    parameters.AddSlider(&record.multiplies[k], 1.0f, l[3].Get(), id("V0Mu", 1), 0xc00, -5, 5);
    l[4].Set(("Value " + std::to_string(k + 1) + " Override Channel").c_str());
    parameters.AddCheckbox(&record.overrides[k], false, l[4].Get(), id("V0Ov", 1), 0x0, 1);
    parameters.GroupEnd();
    // The last value has no operation after it, so there are kValues - 1 operation buttons; button
    // k sits between value k and value k + 1.
    if (k == KDataEffectMathData::kValues - 1) break;
    parameters.AddButtons(&record.operations[k], 1, l[6].Numbered("Operation", k + 1, true), id("Ope0", 3), 0x1,
                          "None", "Add", "Subtr", "Mult", "Div", "Power", "Mod", "[end]");
  }
}

const char* KEffectDataMath::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dMat";
    case KPN_Help: return "Data Math";
    default: return "dMath";
  }
}

KData* KEffectDataMath::FData() {
  return KData::MathOf(input, record);
}
