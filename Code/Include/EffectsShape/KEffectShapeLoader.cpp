/*
 * Builds the Shape Loader tool. The constructor registers its parameters, and AffectInputs shows
 * or hides inputs when "Type" changes. FShape builds one preset shape from the raw sizes and puts
 * it in a fresh list inside a new group, and the list matrix gets a move of (0.5, 0.5) and then a
 * scale by the reciprocal sizes.
 */
#include "EffectsShape/KEffectShapeLoader.h"

#include <algorithm>

#include "KEffectMessages.h"
#include "KShape.h"
#include "KShapeEffectData.h"
#include "KShapeGroup.h"
#include "KShapeList.h"

KEffectShapeLoader::KEffectShapeLoader() {
  parameters.AddChapter("Shape Loader");
  parameters.AddFilename(&filename, "", "Filename", KId("FiNa"), 1, "Scalable Vector Graphics (*.svg)|*.svg");
  parameters.AddList(&type, 0, "Type", KId("Type"), 3, "Cross", "Polygon", "Rectangle", "Star", "[end]");
  parameters.AddSlider(&sizeX, 0.5f, "Size X", KId("SizX"), 3074, 0.0, 1.0);
  parameters.AddSlider(&sizeY, 0.25f, "Size Y", KId("SizY"), 3074, 0.0, 1.0);
  parameters.AddSliderInt(&steps, 4, "Steps", KId("Step"), 2050, 3, 16);
  parameters.AddAngle(&angleStart, 0.5f, "Angle Start", KId("Angl"), 3074, KAT_Radians);
  ParametersAddTransform();
  ParametersAddShading();
}

KMessageList* KEffectShapeLoader::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectShape::AffectInputs(id, value);
  if (id == KId("Type")) {
    const int t = value.number;
    KShowInput(messages, KId("Step"), t == 1 || t == 3);
    KShowInput(messages, KId("Angl"), t != 2);
  }
  return messages;
}

KShapeGroup* KEffectShapeLoader::FShape() {
  auto* shape = new KShape();
  // Type values outside 1..3 fall through to the cross, the same as type 0.
  ShapePresetType preset = SPR_Cross;
  switch (type) {
    case 1: preset = SPR_Polygon; break;
    case 2: preset = SPR_Rectangle; break;
    case 3: preset = SPR_Star; break;
    default: break;
  }
  // Typed step counts are held to a size a render can make.
  shape->AddShape(preset, KVector2(sizeX, sizeY), std::clamp(steps, 3, 1024), angleStart);
  // Only the polygon and the rectangle take their own Y scale, while the cross and the star use
  // sizeX on both axes. For example, sizes 0.5 and 0.25 give sx 2 and sy 4 for a rectangle, but 2
  // and 2 for a star.
  const bool ownAxes = type == 1 || type == 2;
  float sx = sizeX, sy = ownAxes ? sizeY : sizeX;
  // A size of 0 leaves that axis at scale 1 instead of dividing by zero.
  sx = sx == 0.0f ? 1.0f : 1.0f / sx;
  sy = sy == 0.0f ? 1.0f : 1.0f / sy;
  auto* list = new KShapeList();
  list->AddLast(shape);
  list->matrix.Move(0.5f, 0.5f, 0.0f);
  list->matrix.Scale(sx, sy, 1.0f);
  return new KShapeGroup(list, false);
}
