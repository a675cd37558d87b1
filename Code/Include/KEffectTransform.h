#pragma once
// The "Transform" tool: scales the image about an axis point, turns it about that point and moves
// it by a centre offset, through the inverse-warp runner so that a warp mask can blend it.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectTransform : public KEffectWarp {
 public:
  enum SizeType { kSizeXY = 0, kSizeAspect = 1 };

  KVector2 center;
  float angle = 0.0f;
  KVector2 axis;
  int sizeType = kSizeXY;
  float sizeX = 1.0f;
  float sizeY = 1.0f;
  KMatrix3 matrix;

  KEffectTransform();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  // The matrix is affine by construction (moves, a turn and a scale): no division by w.
  bool F(KVector2& source, const KVector2& destination) override {
    source = Affine(matrix, destination);
    return true;
  }

  // The destination-to-source matrix: move by -centre, by -pivot, turn, scale by the inverted
  // sizes, move back by +pivot. With "Size and Aspect" the second size is an aspect of the first.
  static KMatrix3 Matrix(const KVector2& centre, const KVector2& pivot, float angle, int sizeType, float sizeX,
                         float sizeY);
  static KVector2 Affine(const KMatrix3& m, const KVector2& p) {
    return KVector2(p.x * m.m[0] + p.y * m.m[3] + m.m[6], p.x * m.m[1] + p.y * m.m[4] + m.m[7]);
  }
  // On the size type: "Size X" and "Size Y" read "Size" and "Aspect" for "Size and Aspect".
  static KMessageList* SizeNames(int sizeType);
};
