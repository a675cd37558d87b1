#include "Effects3D/K3ObjectTube.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Effects3D/KBSplineFit.h"
#include "KRandom.h"

K3ObjectTube::K3ObjectTube(K3ObjectTubeData& block) {
  // A connected number may ask for more points than there are.
  const int count = std::min(block.pointCount, K3ObjectTubeData::kMaxPoints);
  if (count < 2) return;
  std::vector<KVector3> points;
  points.reserve(size_t(count));
  KRandomSeed(unsigned(block.pointJitterSeed));
  for (int i = 0; i < count; ++i) {
    if (block.pointCreation == 1) {
      const KVector3& o = block.pointOffset;
      const KVector3& j = block.pointJitter;
      const float m = block.pointJitterMultiplier;
      const float rx = KRandom(-1.0f, 1.0f), ry = KRandom(-1.0f, 1.0f), rz = KRandom(-1.0f, 1.0f);
      points.push_back(KVector3(o.x * float(i), o.y * float(i), o.z * float(i)) +
                       KVector3(j.x * rx, j.y * ry, j.z * rz) * m);
    } else {
      points.push_back(block.points[i]);
    }
  }
  block.shaping.degree = std::max(1, std::min(block.shaping.degree, count - 2));
  const long long samples =
      (long long)std::max(block.shaping.segments, 1) * (block.shaping.subdivision == 1 ? count - 1 : 1);
  if (samples > kMaxTubeSamples) return;
  std::unique_ptr<KBSpline<KVector3>> curve(fitBSpline(points, block.shaping.degree, int(samples)));
  // A fit that failed has no control points: the tube stays empty.
  if (!curve || curve->getNumControlPoints() < 1) return;
  const KRange range(std::min(std::max(block.range.low + block.rangeOffset, 0.0f), 1.0f),
                     std::min(std::max(block.range.high + block.rangeOffset, 0.0f), 1.0f));
  path.SampleCurve(curve.get(), int(samples), range, block.lockSegments);
  path.BuildFrames(block.shaping.parallel);
  path.AdaptFrames(block.shaping, block.radius, block.rotation);
  AddPathProfile(path, block.profile, block.radius, block.additionalRadius, block.profileSegments,
                 block.profileInvert, block.shape);
  NormalsSmooth(block.smoothAngleProfile, 1.0f);
}
