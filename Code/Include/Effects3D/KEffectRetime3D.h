#pragma once
// "Retime 3D": the whole incoming scene at another time, either (t + delay) * speed or one fixed
// source time. The result holds for the current frame only.
#include "Effects3D/KEffect3D.h"
#include "KProcessNameType.h"

class KEffectRetime3D : public KEffectDuplicate3D {
 public:
  enum Mode { kTimeSpeed = 0, kTimeStretcher = 1 };
  int mode = kTimeSpeed;
  float timeSource = 0.0f;
  float timeSpeed = 1.0f;
  float timeDelay = 1.0f;

  KEffectRetime3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int F(K3ObjectTransform** records, float time) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
