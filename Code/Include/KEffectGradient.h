#pragma once
// The "Gradient" tool: a linear, radial or spot-light gradient between two colours, merged with,
// added to or subtracted from the image.
#include "KColor.h"
#include "KEffectPosition.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectGradient : public KEffectPosition {
 public:
  enum Type { kLinear = 0, kRadial = 1, kLight = 2 };
  enum Combine { kMerge = 0, kAdd = 1, kSubtract = 2 };

  int type = kLinear;
  int combine = kMerge;
  bool relative = false;
  KVector2 start, end;
  KColor startColor, endColor;
  KColor32 startColor32, endColor32;
  float signedness = 1.0f;
  float startOffset = 0.0f;
  float lightZ = 0.5f;
  float coneAngle = 30.0f;
  float fadeDistance = 0.0f;
  float fadeAngle = 0.0f;
  float startTransparency = 0.0f;
  float endTransparency = 0.0f;
  float midpoint = 0.5f;
  // Made in Init.
  float span = 0.0f;
  float span2 = 0.0f;
  float gain = 1.0f;
  int offset32 = 0;
  // Light: the length B of the light's axis, and the cosine below which a pixel lies surely
  // outside the cone (so that acos is taken only near and inside it).
  float axisLength = 1.0f;
  float outsideCosine = -2.0f;
  // Per-pixel constants: the light's axis (start - end) and Z squared, the two divisors of the
  // ramp, the radius of the distance fade, and the colours as floats on the 0..65535 scale (as
  // they are and not below 0).
  KVector2 lightAxis;
  float lightZ2 = 0.25f;
  float spanDivisor = 1.0f;
  float rampDivisor = 1.0f;
  float fadeRadius = 0.0f;
  float startCodes[4] = {}, endCodes[4] = {};
  float startLevels[4] = {}, endLevels[4] = {};

  KEffectGradient();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(Dovado::Pixel& in, KVector2& pos) override;
  Dovado::FltPixel F(Dovado::FltPixel& in, KVector2& pos) override;
  void FRun(const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions, int count) override;
  void FRun(const KColor* from, KColor* to, const KVector2* positions, int count) override;

  // Where pos lies on the gradient: f of the start colour (1 start, 0 end) and the transparency m.
  void Blend(const KVector2& pos, float& f, float& m, bool& atStart, bool& atEnd) const;
};
