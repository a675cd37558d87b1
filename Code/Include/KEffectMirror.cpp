/*
 * Reflects one side of the line through two points onto the other, as a warp that maps each output
 * point to the point it reads from.
 */
#include "KEffectMirror.h"

#include <cmath>

KEffectMirror::KEffectMirror() {
  parameters.AddChapter("Mirror");
  parameters.AddCheckbox(&mirrorAll, false, "Mirror all", KId("MAll"), 0, 1);
  parameters.AddPoint(&left, KVector2(0.25f, 0.5f), "Mirror Left", KId("MirL"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddPoint(&right, KVector2(0.75f, 0.5f), "Mirror Right", KId("MirR"), KPFL_Viewer | KPFL_RelativePoint,
                      KPOT_Aspect);
}

const char* KEffectMirror::Category() { return "Talvix\\Image Warp"; }

const char* KEffectMirror::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Mir";
    default: return "Mirror";
  }
}

bool KEffectMirror::Init(KImage* source) {
  KEffectWarp::Init(source);
  const KVector2 e = right - left;
  // Two points on one spot still give a line: the direction angle of a zero vector.
  const float phi = e.Angle();
  direction.Set(std::cos(phi), std::sin(phi));
  // The normal is the line's vector turned a quarter turn; only its sign against d is used, so its
  // length does not matter.
  normal.Set(-e.y, e.x);
  return true;
}

bool KEffectMirror::F(KVector2& s, const KVector2& x) {
  const KVector2 d = x - left;
  if (!mirrorAll && !(normal * d > 0.0f)) {
    s = x;
    return true;
  }
  // Reflection across the line: with left (0, 0) and right (1, 0), the point (0.3, 0.2) reads from
  // (0.3, −0.2).
  s = left + direction * (2.0f * (direction * d)) - d;
  return true;
}
