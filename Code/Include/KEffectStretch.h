#pragma once
// The "Stretch" tool: stretches the part of the image between two source points onto the span
// between two destination points (or the source span lengthened by offsets at either end), and
// moves the parts beyond either end rigidly with them.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectStretch : public KEffectWarp {
 public:
  enum Type { kSourceDestination = 0, kSourceOffset = 1 };

  int type = kSourceDestination;
  KVector2 sourceStart;
  KVector2 sourceEnd;
  KVector2 destinationStart;
  KVector2 destinationEnd;
  float offsetStart = 0.0f;
  float offsetEnd = 0.0f;

  KEffectStretch();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

  bool Identity() const { return identity; }

 private:
  bool identity = true;
  KVector2 ss;
  KVector2 se;
  KVector2 ds;
  KVector2 de;
  KVector2 g;
  // Turning by the source angle minus the destination angle, and the stretch along the line.
  float turn = 0.0f;
  float phiD = 0.0f;
  float phiS = 0.0f;
  float stretch = 1.0f;
};
