#pragma once
// The value of one input as AffectInputs sees it, and as a KMessage carries it back.
#include "KString.h"
#include "KVector.h"

class KImage;

class KParameterValue {
 public:
  int number = 0;
  float value = 0.0f;
  KVector2 point;
  KVector3 point3D;
  // Owned: deleted with the value.
  KImage* image = nullptr;
  KString text;
  KTransformation transformation = DefaultTransformation();

  KParameterValue() = default;
  // The value owns its image, so it is never copied.
  KParameterValue(const KParameterValue&) = delete;
  KParameterValue& operator=(const KParameterValue&) = delete;
  ~KParameterValue();

  // The transformation a declaration starts from: the 2-D position at the origin, a 16:9 frame,
  // scale locked, no rotation and unit scale.
  static KTransformation DefaultTransformation();
};
