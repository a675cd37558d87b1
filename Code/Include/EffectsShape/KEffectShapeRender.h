#pragma once
// The "Shape Render" tool: a source tool that renders its shape input into a new image. Shapes are
// authored with (0, 0) at the image centre and the image width as unit; fills use the "Winding"
// rule, and open contours are filled only when "Force Fill Open Shapes" is on. A fill or pen
// outline that flattens past KShape::kMaxFlatPoints fails the step with a message.
#include "EffectsShape/KEffectShape.h"
#include "KEffectThreads.h"
#include "KShapeRenderData.h"

class KShapeGroup;

class KEffectShapeRender : public KEffectThreads {
 public:
  KShapeRenderData data;
  KShapeGroup* group = nullptr;

  KEffectShapeRender();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sRender", "sRen", "Render out the shape to an image");
  }

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source; }
  bool Init(KImage* source) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
};
