#pragma once
// The "Triangulate" shape tool: every shape as triangles, or as the contours of its filled area.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeTriangulate : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectTriangulateData record;

  KEffectShapeTriangulate();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sTriangulate", "sTri", "Shape Triangulate");
  }

  KShapeGroup* FShape() override;
};
