/*
 * Registers the zig-zag tool's inputs, then builds its output by passing the connected shape
 * through InputOrEmpty to ZigZagOf with the chosen type, offset, steps and distance.
 */
#include "EffectsShape/KEffectShapeZigZag.h"

#include "KShapeGroup.h"

KEffectShapeZigZag::KEffectShapeZigZag() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape ZigZag");
  parameters.AddButtons(&type, 0, "Type", KId("ZZTy"), 0, "By segment", "By distance", "[end]");
  parameters.AddSliderInt(&steps, 3, "Steps", KId("ZZSt"), 0x800, 1, 10);
  parameters.AddSlider(&distance, 0.01f, "Distance", KId("ZZDi"), 0x800, 0.001, 0.1);
  parameters.AddScrew(&offset, 0.01f, "Offset", KId("ZZOf"), 0xC00, -0.1, 0.1);
}

KShapeGroup* KEffectShapeZigZag::FShape() {
  // Button 0 ("By segment") selects SZZ_BySegment; any other index selects SZZ_ByDistance.
  const ShapeZigZagType zigZag = type == 0 ? SZZ_BySegment : SZZ_ByDistance;
  return InputOrEmpty(shape).ZigZagOf(zigZag, offset, steps, distance);
}
