/*
 * Builds the Merge tool. FShape checks the combined list and point counts of both inputs against
 * the shared bounds, then copies "Shape1" into a new group and adds "Shape2" after it.
 */
#include "EffectsShape/KEffectShapeMerge.h"

#include "KShapeGroup.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

KEffectShapeMerge::KEffectShapeMerge() {
  parameters.AddChapter("Shape Merge");
  parameters.AddShape(reinterpret_cast<void**>(&shape1), "Shape1", 1, 8);
  parameters.AddShape(reinterpret_cast<void**>(&shape2), "Shape2", 2, 8);
}

KShapeGroup* KEffectShapeMerge::FShape() {
  // Counted before the copies are made: a tool fed twice by the one before it doubles a step.
  const auto lists = [](const KShapeGroup* group) { return group ? int64_t(group->lists.size()) : 0; };
  const int64_t points = KWorkBound::Sum(KShapePointCount(shape1), KShapePointCount(shape2));
  const char* tool = Name(KPN_DisplayName);
  // If either check fails, the message is left in stepFailure and nullptr is returned.
  if (!KWorkBound::Check(lists(shape1) + lists(shape2), kMaxShapeLists, tool, "Output", "lists", stepFailure) ||
      !KWorkBound::Check(points, kMaxShapePoints, tool, "Output", "points", stepFailure))
    return nullptr;
  auto* group = new KShapeGroup(InputOrEmpty(shape1));
  group->Add(InputOrEmpty(shape2));
  return group;
}
