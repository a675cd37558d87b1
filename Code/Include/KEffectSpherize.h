#pragma once
// The "Spherize" tool: bulges (or pinches) the image inside a circle, a band or a square about a
// centre, with one of four profile curves applied a number of times.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectSpherize : public KEffectWarp {
 public:
  enum Type { kHorizontal = 0, kVertical = 1, kSphere = 2, kRectangle = 3 };
  enum Algorithm { kSpherize = 0, kSoft = 1, kSmooth = 2, kSinusoid = 3 };
  // Every profile settles long before this many rounds; more are not made.
  static constexpr int kMaxIterations = 1000;

  int type = kSphere;
  int algorithm = kSpherize;
  int iterations = 2;
  KVector2 center;
  float size = 1.0f;
  bool lock = true;
  float deformation = 0.5f;
  float deformationVertical = 0.5f;

  KEffectSpherize();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

  // The profile applied n times to t (0 .. 1), stopping early once t no longer changes.
  static float Profile(int algorithm, float t, int n);

 private:
  float rho = 0.5f;
  float dh = 0.5f;
  float dv = 0.5f;
  int rounds = 2;
};
