#pragma once
// The "Relative Transform" tool: a transform whose pivot follows the content, a point of the
// bounding box of the pixels whose channel lies in a range.
#include "KEffectWarp.h"
#include "KProcessNameType.h"
#include "KRange.h"

class KEffectRelativeTransform : public KEffectWarp {
 public:
  enum CenterType { kBoundingBox = 0, kWeightedPixels = 1 };

  // Declared for both choices; the pivot always comes from the bounding box.
  int centerType = kBoundingBox;
  int channel = 4;
  KRange range = KRange(0.0f, 1.0f);
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  KVector2 center;
  float angle = 0.0f;
  int sizeType = 0;
  float sizeX = 1.0f;
  float sizeY = 1.0f;
  KMatrix3 matrix;

  KEffectRelativeTransform();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;
};
