#include "EffectsShape/KEffectShapeKill.h"

#include "KShapeGroup.h"

KEffectShapeKill::KEffectShapeKill() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Kill");
  parameters.AddCheckbox(&record.byAngle, true, "By Angle", KId("Angl"), 0, 1);
  // The angles and the lengths share one id each: the tool sends no input messages.
  parameters.AddAngle(&record.angleMinimum, 0.0f, "Angle Minimum", KId("AMin"), 0, KAT_Radians);
  parameters.AddAngle(&record.angleMaximum, 90.0f, "Angle Maximum", KId("AMin"), 0, KAT_Radians);
  parameters.AddAngle(&record.angleOffset, 0.0f, "Angle Offset", KId("AMin"), 0, KAT_Radians);
  parameters.AddCheckbox(&record.byLength, false, "By Length", KId("Leng"), 0, 1);
  parameters.AddSlider(&record.lengthMinimum, 0.0f, "Length Minimum", KId("LMin"), 0x800, 0.0, 0.5);
  parameters.AddSlider(&record.lengthMaximum, 0.1f, "Length Maximum", KId("LMin"), 0x800, 0.0, 0.5);
}

KShapeGroup* KEffectShapeKill::FShape() {
  // Angle inputs arrive negated (the host counts them the other way round); this turns them back.
  record.angleMinimum = -record.angleMinimum;
  record.angleMaximum = -record.angleMaximum;
  record.angleOffset = -record.angleOffset;
  return InputOrEmpty(shape).KillOf(record);
}
