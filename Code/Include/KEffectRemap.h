#pragma once
// The "Remap" tool: converts a light probe (mirror-ball) image into a spherical (latitude-
// longitude) image or back; the sphere can be turned on the way to a probe.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectRemap : public KEffectWarp {
 public:
  enum Layout { kProbe = 0, kSpherical = 1 };

  int input = kProbe;
  int output = kSpherical;
  int rotationOrder = 0;
  float angleX = 0.0f;
  float angleY = 0.0f;
  float angleZ = 0.0f;

  KEffectRemap();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  bool ProbeFromSpherical(const KVector2& p, KVector2& q) const;
  void SphericalFromProbe(const KVector2& p, KVector2& q) const;

  // The layouts the inputs last told, for showing the rotation inputs.
  int shownInput = kProbe;
  int shownOutput = kProbe;
  KMatrix4 rotation;
};
