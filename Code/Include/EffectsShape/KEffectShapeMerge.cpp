#include "EffectsShape/KEffectShapeMerge.h"

#include "KShapeGroup.h"

KEffectShapeMerge::KEffectShapeMerge() {
  parameters.AddChapter("Shape Merge");
  parameters.AddShape(reinterpret_cast<void**>(&shape1), "Shape1", 1, 8);
  parameters.AddShape(reinterpret_cast<void**>(&shape2), "Shape2", 2, 8);
}

KShapeGroup* KEffectShapeMerge::FShape() {
  auto* group = new KShapeGroup(InputOrEmpty(shape1));
  group->Add(InputOrEmpty(shape2));
  return group;
}
