/*
 * Declares the shape input and the align settings. FShape offsets the input, or an empty group
 * when none arrived, by "Align X Position" and returns the new group.
 */
#include "EffectsShape/KEffectShapeAlign.h"

#include "KShapeEffectData.h"
#include "KShapeGroup.h"

KEffectShapeAlign::KEffectShapeAlign() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Align");
  parameters.AddCheckbox(&alignX, false, "Align X", KId("AliX"), 1, 1);
  parameters.AddSlider(&alignXPosition, 0.0f, "Align X Position", KId("AlPX"), 3072, -1.0, 1.0);
  parameters.AddSlider(&alignXAmount, 1.0f, "Align X Amount", KId("AlAX"), 3072, 0.0, 1.0);
  parameters.AddCheckbox(&alignY, true, "Align Y", KId("AliY"), 1, 1);
  parameters.AddSlider(&alignYPosition, -1.0f, "Align Y Position", KId("AlPY"), 3072, -1.0, 1.0);
  parameters.AddSlider(&alignYAmount, 1.0f, "Align Y Amount", KId("AlAY"), 3072, 0.0, 1.0);
}

KShapeGroup* KEffectShapeAlign::FShape() {
  const KShapeEffectOffsetData data(alignXPosition, 0, 8, 16);
  // Of the settings, only the X position reaches the offset data.
  return InputOrEmpty(shape).OffsetOf(data);
}
