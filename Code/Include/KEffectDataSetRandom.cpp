#include "KEffectDataSetRandom.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataSetRandom::KEffectDataSetRandom() {
  AddFrame("Data Set Random", &record.channels);
  parameters.AddSlider(&record.bias, 0.0f, "Bias", KId("Bias"), 0xc00, -1, 1);
  parameters.AddSliderSeed(&record.seed, "Seed", KId("Seed"), 0x0);
  AddModeButtons(&record.mode);
  parameters.GroupStart("Integer", KId("Inte"), 0x0);
  parameters.AddSliderInt(&record.intMin, 0, "Integer Minimum", KId("InMi"), 0xc00, 1, 100);
  parameters.AddSliderInt(&record.intMax, 10, "Integer Maximum", KId("InMa"), 0xc00, 1, 100);
  parameters.GroupEnd();
  parameters.GroupStart("Float", KId("Floa"), 0x0);
  parameters.AddSlider(&record.floatMin, 0.0f, "Float Minimum", KId("FlMi"), 0xc00, 0, 10);
  parameters.AddSlider(&record.floatMax, 1.0f, "Float Maximum", KId("FlMa"), 0xc00, 0, 10);
  parameters.GroupEnd();
  parameters.GroupStart("Vector 2", KId("Vec2"), 0x0);
  parameters.AddPoint(&record.vector2Min, KVector2(0, 0), "Vector2 Minimum", KId("V2Mi"), 0x0, KPOT_Frame);
  parameters.AddPoint(&record.vector2Max, KVector2(1, 1), "Vector2 Maximum", KId("V2Ma"), 0x0, KPOT_Frame);
  parameters.GroupEnd();
  parameters.GroupStart("Vector 3", KId("Vec3"), 0x0);
  parameters.AddPoint3D(&record.vector3Min, KVector3(0, 0, 0), "Vector3 Minimum", KId("V3Mi"), 0x0);
  parameters.AddPoint3D(&record.vector3Max, KVector3(1, 1, 1), "Vector3 Maximum", KId("V3Ma"), 0x0);
  parameters.GroupEnd();
  parameters.GroupStart("Color", KId("Colo"), 0x0);
  parameters.AddColor(&record.colorMin, KColor(0, 0, 0, 0), "Color Minimum", KId("CoMi"), 0x0);
  parameters.AddColor(&record.colorMax, KColor(1, 1, 1, 1), "Color Maximum", KId("CoMa"), 0x0);
  parameters.GroupEnd();
}

const char* KEffectDataSetRandom::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSRa";
    case KPN_Help: return "Set/add random data";
    default: return "dSet Random";
  }
}

KData* KEffectDataSetRandom::FData() {
  return KData::SetRandomOf(input, record);
}
