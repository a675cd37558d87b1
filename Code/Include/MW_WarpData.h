#pragma once
// One warp segment of a morph curve: a destination segment c-e paired with a source segment a-b,
// in warp coordinates (y divided by the frame aspect). Evaluated at a destination position it
// gives the source position that the line pair maps it to and the distance from the segment.
#include <cmath>

#include "KList.h"
#include "KVector.h"

class MW_WarpData : public KListItem {
 public:
  // Lengths at or below this make a point segment.
  static constexpr float kDegenerate = 1.1920929e-7f;

  bool degenerate = false;
  KVector2 a, b, d, na;
  KVector2 c, e, g, nc;
  float length = 0.0f;
  float weight = 1.0f;

  MW_WarpData(const KVector2& a, const KVector2& b, const KVector2& c, const KVector2& e);

  // The mapped source position of p and p's distance from the destination segment.
  void GetWarpData(const KVector2& p, KVector2& source, float& distance) const {
    const KVector2 pc = p - c;
    if (degenerate) {
      source = a + pc;
      distance = pc.Length();
      return;
    }
    const float u = pc * g;
    const float v = pc * nc;
    source = a + d * u + na * v;
    distance = u < 0.0f ? pc.Length() : u > 1.0f ? (p - e).Length() : std::fabs(v);
  }
};
