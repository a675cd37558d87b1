#pragma once
// The field warp: every segment pulls a destination position toward the source position its line
// pair maps it to, with weight f (q / (a + d))^b, q = L^p (1 for a point segment), and the pulls
// are averaged. Weights are summed in double; when one would leave double range (a small a + d
// under a large locality) the position is weighed again relative to its largest weight, so no
// allowed adherence, locality or length influence overflows. A position with a + d = 0 on a
// segment takes that segment's mapping; without segments the position maps to itself.
#include <vector>

#include "KWarpSpecification.h"

class MW_WarpData;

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
    const MW_WarpData* data;
    // f q^b, and its logarithm: the part of the weight that does not depend on the position.
    double scale;
    double logScale;
  };
  // (a + d)^-b, with the usual localities taken without pow.
  double Falloff(double ad) const;
  // The weighing relative to the largest weight, in logarithms.
  bool Relative(KVector2& source, const KVector2& destination) const;

  std::vector<Segment> segments;
  // Some segment's own scale is past double range: always weigh relatively.
  bool relativeOnly = false;
  int falloffKind = 0;
};
