#pragma once
// The "Bend" tool: lays the straight strip of the source along the line from "Source Start" to
// "Source End" onto a circular arc, through three points or by centre, radius and angles; when
// the three points lie on one line the strip stays a straight band.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectBend : public KEffectWarp {
 public:
  enum Type { kThreePoints = 0, kCenterRadius = 1 };

  int type = kThreePoints;
  KVector2 start;
  float startAngle = 180.0f;
  float endAngle = 0.0f;
  KVector2 midpoint;
  KVector2 end;
  float radius = 0.5f;
  float scaleHorizontal = 1.0f;
  float scaleVertical = 1.0f;
  KVector2 sourceStart;
  KVector2 sourceEnd;

  KEffectBend();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

  // The centre of the circle through three points that do not lie on one line.
  static KVector2 CircleCentre(const KVector2& a, const KVector2& m, const KVector2& e);
  KVector2 Centre() const { return z; }
  bool Straight() const { return straight; }

 private:
  bool Collinear(const KVector2& s0, const KVector2& m, const KVector2& e) const;
  void InitStraight(const KVector2& s0, KVector2 e);

  KVector2 z;
  float rmin = 0.0f;
  float am = 0.0f;
  float w = 1.0f;
  bool straight = false;
  KVector2 p0;
  KVector2 u;
  KVector2 n;
  bool orientation = false;
  // The source frame: the start of the source line, its length and direction.
  KVector2 frameStart;
  float frameLength = 1.0f;
  float frameAngle = 0.0f;
};
