#pragma once
// The "Lens Distortion" tool: applies ("Distort") or removes ("Restore") a polynomial radial lens
// distortion about a centre; pinning keeps the image corners in place.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectLensDistortion : public KEffectWarp {
 public:
  enum Type { kDistort = 0, kRestore = 1 };

  int type = kDistort;
  KVector2 center;
  bool pinCorners = true;
  float scale = 1.0f;
  float kappa1 = 0.5f;
  float kappa2 = 0.5f;

  KEffectLensDistortion();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

  // The scale in use: "Scale", or with pinned corners the one that keeps them in place.
  float ScaleUsed() const { return s; }

 private:
  float s = 1.0f;
};
