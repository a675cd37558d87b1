#pragma once
// The field warp: every segment pulls a destination position toward the source position its line
// pair maps it to, with weight f (q / (a + d))^b, q = L^p (1 for a point segment), and the pulls
// are averaged. Weights are taken relative to the largest one in double precision, so no
// allowed adherence, locality or length influence overflows; a position with a + d = 0 on a
// segment takes that segment's mapping; without segments the position maps to itself.
#include <vector>

#include "KWarpSpecification.h"

class KWarpField : public KWarpSpecification {
 public:
  float adherence = 0.0001f;
  float locality = 1.5f;
  float lengthInfluence = 0.5f;

  KWarpField(KSpecification* specification, float aspect);

  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  struct Segment {
    const class MW_WarpData* data;
    // log f + b log q: the part of the log weight that does not depend on the position.
    double logScale;
  };
  std::vector<Segment> segments;
};
