/*
 * Builds the Tools tool. FShape moves each contour's start with OffsetStartOf, then opens, closes
 * or swaps the result with CloseOpenOf.
 */
#include "EffectsShape/KEffectShapeTools.h"

#include <memory>

#include "KShapeGroup.h"

KEffectShapeTools::KEffectShapeTools() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Offset");
  parameters.AddScrew(&startOffset, 0.0f, "Start Offset", KId("Offs"), 0xC00, 0.0, 1.0);
  parameters.AddButtons(&openClose, 0, "Open Close", KId("OpCl"), 0, "Keep", "Close All", "Open All", "Swap", "[end]");
}

KShapeGroup* KEffectShapeTools::FShape() {
  // This intermediate group is held only until CloseOpenOf has built the returned group, and is
  // freed when FShape returns.
  const std::unique_ptr<KShapeGroup> moved(InputOrEmpty(shape).OffsetStartOf(startOffset));
  return moved->CloseOpenOf(openClose);
}
