#pragma once
// The "Vector Field" tool: a copy of the input whose velocity channels hold a vector from
// constants, a radial pattern or map images (KVectorField), in full-resolution pixels.
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVectorField.h"

class KEffectVectorField : public KEffectPixel {
 public:
  // The inputs; Init hands them to the sampler, with its fallbacks, anew every render.
  int angleType = KVectorField::kLinear;
  int angleChannel = KVectorField::kVelocity;
  KVector2 centre;
  float angle = 0.0f;
  float angleWhite = 0.0f;
  bool swap = false;
  int lengthType = KVectorField::kLinear;
  int lengthChannel = KVectorField::kVelocity;
  float length = 0.01f;
  float lengthWhite = 0.05f;
  float lengthMultiplier = 1.0f;
  KVectorField field;
  KImage* orientationMapInput = nullptr;
  KImage* lengthMapInput = nullptr;
  int multiThreading = 0;
  int fullWidth = 1;
  // What AffectInputs saw last; its visibility rules need both choices of a pair.
  int lastAngleType = 0;
  int lastAngleChannel = 0;
  int lastLengthType = 0;
  int lastLengthChannel = 0;

  KEffectVectorField();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Velocity; }
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  template <class P>
  P Apply(int x, int y, KImage* in) const;

  // A constant angle and length give every pixel one vector, worked out once.
  bool constant = false;
  KVector2 constantVector;
};
