/*
 * Builds a tube mesh from up to kMaxPoints control points, either given or generated from a step
 * offset plus seeded jitter. It clamps the spline degree, rejects blocks that exceed the sample or
 * vertex bounds, and fits a B-spline through the points. It then samples the requested range into
 * path, builds and adapts frames along it, sweeps the profile with AddPathProfile, and smooths
 * normals. TubeSamples is shared by the check and the build, so both count the same samples.
 */
#include "Effects3D/K3ObjectTube.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Effects3D/KBSplineFit.h"
#include "KRandom.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

namespace {

// The path samples the block asks for: "Segments", once or between every two points.
int64_t TubeSamples(const K3ObjectTubeData& block, int count) {
  const int64_t segments = std::max<int64_t>(block.shaping.segments, 1);
  // With subdivision 1, segments apply to each span between points: 8 segments and 5 points give
  // 32 samples.
  return KWorkBound::Product(segments, block.shaping.subdivision == 1 ? count - 1 : 1);
}

}  // namespace

std::string K3ObjectTubeCheck(const K3ObjectTubeData& block) {
  const int count = std::min(block.pointCount, K3ObjectTubeData::kMaxPoints);
  if (count < 2) return std::string();
  std::string why;
  const char* tool = "Tube Create 3D";
  const int64_t samples = TubeSamples(block, count);
  if (!KWorkBound::Check(samples, kMaxTubeSamples, tool, "Segments", "path samples", why)) return why;
  // A polygon has one point a segment, a star two; a custom profile has the shape's points.
  const bool custom = block.profile == 2 && block.shape;
  const int64_t segments = std::max(block.profileSegments, 0);
  // Example: a star with 6 segments has 12 profile points, so 32 samples give 33 × 12 = 396
  // vertices.
  const int64_t profile = custom ? KShapePointCount(block.shape) : block.profile == 1 ? 2 * segments : segments;
  KWorkBound::Check(KWorkBound::Product(samples + 1, profile), kMaxTubeVertices, tool,
                    custom ? "Shape" : "Profile Segments", "vertices", why);
  return why;
}

K3ObjectTube::K3ObjectTube(K3ObjectTubeData& block) {
  // A connected number may ask for more points than there are.
  const int count = std::min(block.pointCount, K3ObjectTubeData::kMaxPoints);
  if (count < 2) return;
  std::vector<KVector3> points;
  points.reserve(size_t(count));
  // Seeding before generation makes the jitter repeat for the same seed. Each point draws x, y and
  // z in that order.
  KRandomSeed(unsigned(block.pointJitterSeed));
  for (int i = 0; i < count; ++i) {
    if (block.pointCreation == 1) {
      const KVector3& o = block.pointOffset;
      const KVector3& j = block.pointJitter;
      const float m = block.pointJitterMultiplier;
      const float rx = KRandom(-1.0f, 1.0f), ry = KRandom(-1.0f, 1.0f), rz = KRandom(-1.0f, 1.0f);
      // Point i is the offset times i plus jitter times a random value in [-1, 1], scaled by the
      // multiplier.
      points.push_back(KVector3(o.x * float(i), o.y * float(i), o.z * float(i)) +
                       KVector3(j.x * rx, j.y * ry, j.z * rz) * m);
    } else {
      points.push_back(block.points[i]);
    }
  }
  // The degree is clamped to [1, count - 2], and 1 wins with two points. The result is written
  // back to the block.
  block.shaping.degree = std::max(1, std::min(block.shaping.degree, count - 2));
  const int64_t samples = TubeSamples(block, count);
  if (!K3ObjectTubeCheck(block).empty()) return;
  std::unique_ptr<KBSpline<KVector3>> curve(fitBSpline(points, block.shaping.degree, int(samples)));
  // A fit that failed has no control points: the tube stays empty.
  if (!curve || curve->getNumControlPoints() < 1) return;
  // Both range ends are shifted by the offset and then clamped to [0, 1].
  const KRange range(std::min(std::max(block.range.low + block.rangeOffset, 0.0f), 1.0f),
                     std::min(std::max(block.range.high + block.rangeOffset, 0.0f), 1.0f));
  path.SampleCurve(curve.get(), int(samples), range, block.lockSegments);
  path.BuildFrames(block.shaping.parallel);
  path.AdaptFrames(block.shaping, block.radius, block.rotation);
  AddPathProfile(path, block.profile, block.radius, block.additionalRadius, block.profileSegments,
                 block.profileInvert, block.shape);
  NormalsSmooth(block.smoothAngleProfile, 1.0f);
}
