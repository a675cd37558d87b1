/*
 * Runs the shape kind in one pass. The destination first takes a copy of the source, and then,
 * unless the runner passes through, the group made by the effect's FShape is rendered over it.
 */
#include "KProcessImageShape.h"

#include <memory>

#include "EffectsShape/KEffectImageShape.h"
#include "KImage.h"
#include "KShapeGroup.h"
#include "KShapeRenderData.h"

KProcessImageShape::KProcessImageShape(KImage* sourceImage, KImage** destinationSlot, KEffectImage* imageEffect,
                                       KProcessImageData& settings)
    : KProcessImage(sourceImage, destinationSlot, imageEffect, settings) {}

void KProcessImageShape::DoThread(int, int) {
  KImage* out = Destination();
  if (!out) return;
  // The copy has to come first so that the group draws over the source. It is skipped when source
  // and destination are the same image, and a null source leaves the destination as it was.
  if (source && source != out) out->CopyFrom(source);
  if (passThrough) return;
  auto* shapeEffect = dynamic_cast<KEffectImageShape*>(effect);
  // The unique_ptr owns the group FShape returns and destroys it after rendering. A non-shape
  // effect, or a null group, renders nothing.
  const std::unique_ptr<KShapeGroup> group(shapeEffect ? shapeEffect->FShape() : nullptr);
  if (group) ThrowOnNoMemory(group->Render(out, KShapeRenderData()));
}
