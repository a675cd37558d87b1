#pragma once
// The "Shear" tool: shears the part of the image beyond a line through a pivot (or all of it)
// along an axis, by values or by angles, and scales it along the axis.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectShear : public KEffectWarp {
 public:
  enum InputType { kByValue = 0, kByAngle = 1 };

  bool shearAll = false;
  int inputType = kByValue;
  float shear = 1.0f;
  float shearAlong = 0.0f;
  float shearAngle = 45.0f;
  float shearAngleAlong = 0.0f;
  KVector2 center;
  KVector2 pivot;
  float axisAngle = 90.0f;
  float size = 1.0f;

  KEffectShear();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  float s1 = 0.0f;
  float s2 = 0.0f;
  float k = 1.0f;
  KVector2 normal;
};
