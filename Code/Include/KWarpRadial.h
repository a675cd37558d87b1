#pragma once
// The radial warp: every segment pulls a destination position toward its mapping with the
// Gaussian weight f exp(-d^2 / sigma^2); the pulls add up without normalisation. With sigma 0 a
// segment pulls with f where d is 0 and not at all elsewhere.
#include <vector>

#include "KWarpSpecification.h"

class KWarpRadial : public KWarpSpecification {
 public:
  float radius = 0.08f;

  KWarpRadial(KSpecification* specification, float aspect);

  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  // -1 / sigma^2; -inf for sigma 0.
  double k = 0.0;
  std::vector<const class MW_WarpData*> segments;
};
