/*
 * Moves the vertices of each incoming mesh. ProcessGeometry lends the mesh to data and builds a
 * K3ObjectVertexPlay. Its constructor copies the mesh, then moves each vertex by amount times
 * (offset + jitter). The amount is the vertex's range amount times the region weight at its
 * position. The jitter is drawn from a generator seeded with seed plus the vertex index.
 */
#include "Effects3D/KEffectVertexPlay3D.h"

#include <cmath>
#include <vector>

#include "KCore.h"
#include "KRandom.h"

namespace {

// The jitter of vertex index: each component uniform within plus and minus its magnitude,
// drawn x, y, z after seeding with seed + index, as the shared generator would draw them.
KVector3 JitterOf(const KVector3& jitter, int seed, int index) {
  // The sum is taken as unsigned, so a negative seed or a large index wraps instead of overflowing
  // a signed int.
  KRandomSeeded random(unsigned(seed) + unsigned(index));
  // Only magnitudes count: a jitter of -0.5 on x draws from -0.5 to 0.5, the same as +0.5.
  const float x = std::fabs(jitter.x), y = std::fabs(jitter.y), z = std::fabs(jitter.z);
  const float jx = random.Random(-x, x);
  const float jy = random.Random(-y, y);
  const float jz = random.Random(-z, z);
  return KVector3(jx, jy, jz);
}

}  // namespace

K3ObjectVertexPlay::K3ObjectVertexPlay(K3ObjectVertexPlayData& data) {
  data.PreProces();
  // Without an input the object stays empty and no vertex is touched.
  if (!data.input) return;
  Add(data.input);
  const int n = GetVertexCount();
  // One amount per vertex, indexed like the vertices, derived from the vertex count and the range
  // settings.
  const std::vector<float> amounts = K3RangeAmounts(n, data.range);
  // When all jitter components are zero no generator is created, which saves one seeding per
  // vertex.
  const bool jittered = data.offsetJitter.x != 0.0f || data.offsetJitter.y != 0.0f || data.offsetJitter.z != 0.0f;
  for (int i = 0; i < n; ++i) {
    KVector3& p = vertices[size_t(i)]->position;
    const float amount = amounts[size_t(i)] * data.Weight(p.x, p.y, p.z);
    // Written as !(amount > 0) so that zero, negative and NaN amounts all leave the vertex in
    // place.
    if (!(amount > 0.0f)) continue;
    KVector3 move = data.offset;
    if (jittered) move = move + JitterOf(data.offsetJitter, data.seed, i);
    // Example: amount 0.5 with offset (0, 0, 1) and no jitter raises the vertex by 0.5 in z.
    p = KVector3(p.x + amount * move.x, p.y + amount * move.y, p.z + amount * move.z);
  }
}

KEffectVertexPlay3D::KEffectVertexPlay3D() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddRegion3D(reinterpret_cast<void**>(&data.region), "Region", 2, KPFL_MainInput);
  parameters.AddChapter("Transformation");
  parameters.AddSliderSeed(&data.seed, "Random Seed", KId("SEED"), 0);
  parameters.AddScrew(&data.offset.x, 0.0f, "Offset X", KId("NOfX"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offset.y, 0.0f, "Offset Y", KId("NOfY"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offset.z, 0.0f, "Offset Z", KId("NOfZ"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offsetJitter.x, 0.0f, "Offset Jitter X", KId("NOJX"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offsetJitter.y, 0.0f, "Offset Jitter Y", KId("NOJY"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offsetJitter.z, 0.0f, "Offset Jitter Z", KId("NOJZ"), soft, -2.0, 2.0);
  parameters.AddChapter("Range");
  // The range object adds its own inputs under the "Range" chapter; these supply data.range for
  // K3RangeAmounts.
  data.range.ParameterListAdd(parameters);
}

const char* KEffectVertexPlay3D::Category() { return "Talvix\\3D"; }

const char* KEffectVertexPlay3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3VP";
    case KPN_Help: return "Manipulate objects on a vertex level.";
    default: return "Vertex Play 3D";
  }
}

K3Object* KEffectVertexPlay3D::ProcessGeometry(K3Object* mesh) {
  // The mesh is only lent for the build and reset to nullptr afterwards, so data keeps no pointer
  // to it between calls.
  data.input = mesh;
  K3Object* result = new K3ObjectVertexPlay(data);
  data.input = nullptr;
  return result;
}
