#pragma once
// The "Kaleidoscope" tool: repeats a wedge ("Fancy") or an equilateral triangle ("Classic") of a
// source region around a centre, each copy reflected against its neighbours.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectKaleidoscope : public KEffectWarp {
 public:
  enum Type { kClassic = 0, kFancy = 1 };

  int type = kClassic;
  float radius = 0.25f;
  KVector2 center;
  float angle = 0.0f;
  float viewAngle = 45.0f;
  float size = 1.0f;
  bool pingPongAngle = true;
  bool pingPongRadius = true;
  KVector2 sourceCenter;
  float sourceAngle = 0.0f;
  float sourceSize = 1.0f;

  KEffectKaleidoscope();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

  // Folds v into 0 .. length as if length were subtracted while v > length and added while v < 0,
  // in one step however far out v lies; answers the number of additions minus the number of
  // subtractions. A length of 0 or less folds nothing.
  static double Fold(float& v, float length);

 private:
  void FoldFancy(KVector2& p) const;
  void FoldClassic(KVector2& p) const;

  float r = 0.0f;
  float v = 0.0f;
  float h = 0.0f;
  bool hasRadius = false;
  KMatrix3 m60;
  KMatrix3 m120;
  KMatrix3 view;
  KMatrix3 sourceMatrix;
};
