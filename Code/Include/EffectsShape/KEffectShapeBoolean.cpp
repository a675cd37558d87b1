/*
 * Declares the two shape inputs, the operation and the fill rule. FShape combines Shape1 with the
 * clip held in the record.
 */
#include "EffectsShape/KEffectShapeBoolean.h"

#include "KShapeGroup.h"

KEffectShapeBoolean::KEffectShapeBoolean() {
  parameters.AddChapter("Shape Boolean");
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape1", 1, 8);
  parameters.AddShape(reinterpret_cast<void**>(&record.clip), "Shape2", 2, 8);
  parameters.AddButtons(&record.type, 0, "Type", KId("Type"), 1, "Intersect", "Union", "Difference", "Xor", "[end]");
  // The id of "Fill Type" is a zero byte followed by "FTy".
  parameters.AddButtons(&record.fillType, 0, "Fill Type", 0x465479u, 1, "Even Odd", "Non Zero", "[end]");
}

KShapeGroup* KEffectShapeBoolean::FShape() {
  // Without a Shape2 the result is an empty group, whatever Shape1 and the type are.
  if (!record.clip) return new KShapeGroup();
  return InputOrEmpty(shape).BooleanOf(record);
}
