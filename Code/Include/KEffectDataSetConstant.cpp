/*
 * Binds a mode button and one constant of each type, each in its own group, to the record over the
 * frame's channel selection. FData hands the input and the record to KData::SetConstantOf, which
 * applies the constants to the selected channels.
 */
#include "KEffectDataSetConstant.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataSetConstant::KEffectDataSetConstant() {
  AddFrame("Data Set Constant", &record.channels);
  // The mode, bound by AddModeButtons, decides whether the constant is written, added or
  // multiplied.
  AddModeButtons(&record.mode);
  parameters.GroupStart("Integer", KId("Inte"), 0x0);
  parameters.AddSliderInt(&record.intValue, 0, "Integer", KId("Inti"), 0xc00, 1, 100);
  parameters.GroupEnd();
  parameters.GroupStart("Float", KId("Floa"), 0x0);
  parameters.AddSlider(&record.floatValue, 0.0f, "Float", KId("Floa"), 0xc00, 0, 10);
  parameters.GroupEnd();
  parameters.GroupStart("Vector 2", KId("Vec2"), 0x0);
  parameters.AddPoint(&record.vector2, KVector2(0, 0), "Vector2", KId("Vec2"), 0x0, KPOT_Frame);
  parameters.GroupEnd();
  parameters.GroupStart("Vector 3", KId("Vec3"), 0x0);
  parameters.AddPoint3D(&record.vector3, KVector3(0, 0, 0), "Vector3", KId("Vec3"), 0x0);
  parameters.GroupEnd();
  parameters.GroupStart("Color", KId("Colo"), 0x0);
  parameters.AddColor(&record.color, KColor(0, 0, 0, 0), "Color", KId("Colo"), 0x0);
  parameters.GroupEnd();
}

const char* KEffectDataSetConstant::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSCon";
    case KPN_Help: return "Set Constant Data";
    default: return "dSet Constant";
  }
}

KData* KEffectDataSetConstant::FData() {
  return KData::SetConstantOf(input, record);
}
