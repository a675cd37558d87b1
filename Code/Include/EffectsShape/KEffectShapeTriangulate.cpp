/*
 * Binds the "Type" buttons into a triangulate record, and FShape passes that record to the input's
 * TriangulateOf, which makes the new group.
 */
#include "EffectsShape/KEffectShapeTriangulate.h"

#include "KShapeGroup.h"

KEffectShapeTriangulate::KEffectShapeTriangulate() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Triangulate");
  parameters.AddButtons(&record.type, 0, "Type", KId("Type"), 1, "Type 1", "Type 2", "[end]");
}

KShapeGroup* KEffectShapeTriangulate::FShape() {
  return InputOrEmpty(shape).TriangulateOf(record);
}
