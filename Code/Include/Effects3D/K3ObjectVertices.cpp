// Vertex operations: transforms, bends along z, spherize, recolouring, displacement and welding.
#include <cmath>
#include <unordered_map>

#include "Effects3D/K3Object.h"
#include "KRandom.h"

// Normals are transformed as points, then the image of the origin is subtracted, which removes the
// matrix's translation.
void K3Object::VerticesTransform(const KMatrix4& m) {
  for (K3Vertex* v : vertices) v->position = m * v->position;
  // Every normal follows, whatever the counts: corner normals belong to the same space.
  const KVector3 origin = m * KVector3(0.0f, 0.0f, 0.0f);
  for (K3Normal* n : normals) n->vector = m * n->vector - origin;
}

// Moves positions only, since a translation does not change directions.
void K3Object::VerticesTransform(const KVector3& offset) {
  for (K3Vertex* v : vertices) v->position += offset;
}

void K3Object::VerticesTwist(const KRange& range, float amount) {
  // Normals are turned only when their count matches the vertex count, pairing them by index.
  const bool normalsFollow = GetNormalCount() == GetVertexCount();
  for (size_t i = 0; i < vertices.size(); ++i) {
    KVector3& p = vertices[i]->position;
    if (!(range.low <= p.z && p.z <= range.high)) continue;
    // The angle grows with z: with amount 2, a vertex at z = 0.5 turns by 1 radian about the z
    // axis.
    const float a = p.z * amount;
    const float c = std::cos(a), s = std::sin(a);
    const auto turn = [c, s](KVector3& v) {
      const float x = v.x, y = v.y;
      v.x = c * x + s * y;
      v.y = -s * x + c * y;
    };
    turn(p);
    if (normalsFollow) turn(normals[i]->vector);
  }
}

void K3Object::VerticesCurve(const KRange& range, float amount) {
  for (K3Vertex* v : vertices) {
    KVector3& p = v->position;
    if (!(range.low <= p.z && p.z <= range.high)) continue;
    const double z = p.z, a = amount;
    // The xy scale is 1 - a at z = 0 and z = 1 and rises to exactly 1 at z = 0.5. With a = 0.5,
    // the ends are scaled by 0.5 and the middle is unchanged.
    const float f = float((1.0 - z) * (4.0 * a * z) + (1.0 - a));
    p.x *= f;
    p.y *= f;
  }
}

void K3Object::VerticesTaper(const KRange& range, const KRange& scale) {
  for (K3Vertex* v : vertices) {
    KVector3& p = v->position;
    if (!(range.low <= p.z && p.z <= range.high)) continue;
    // The scale is linear in z, from scale.low at 0 to scale.high at 1: low 1 and high 0.5 give
    // 0.75 at z = 0.5.
    const float f = p.z * scale.high + (1.0f - p.z) * scale.low;
    p.x *= f;
    p.y *= f;
  }
}

void K3Object::VerticesSpherize(float radius, float amount) {
  // Amount 0 leaves a position as it is; amount 1 puts it on the sphere of the given radius in its
  // own direction.
  for (K3Vertex* v : vertices) v->position = v->position * (1.0f - amount) + v->position.Normalize() * (radius * amount);
}

void K3Object::VerticesColor(KColor& c) {
  for (K3Vertex* v : vertices) v->color = c;
}

void K3Object::VerticesDisplace(KVector3& a, KVector3& b, K3ObjectDisplaceData& d, int seed) {
  if (d.amount == 0.0f) return;
  const float L = (b - a).Length();
  if (L == 0.0f) return;
  // The three variance draws follow seed + d.seed in a fixed order, so the same seeds repeat the
  // displacement.
  KRandomSeed(unsigned(seed + d.seed));
  const float r1 = KRandom(-d.phaseVariance, d.phaseVariance);
  const float r2 = KRandom(-d.altitudeVariance, d.altitudeVariance);
  const float r3 = KRandom(-d.frequencyVariance, d.frequencyVariance);
  const double c = std::cos(double(r1 + d.phase) * (double(r3 + d.frequency) * 2.0 * 3.14159265358979323846));
  // Scaling by 4 / L² makes the shift at the segment's midpoint, where both distances are L/2,
  // equal amount × ((r2 + altitude)(c - 1) + 1). Points at a or b do not move.
  const float k = float(((double(r2) + d.altitude) * (c - 1.0) + 1.0) * (double(d.amount) * 4.0) / (double(L) * L));
  for (K3Vertex* v : vertices) {
    KVector3& p = v->position;
    const float s = (a - p).Length() * k * (b - p).Length();
    p = p + d.direction * s;
  }
}

void K3Object::VerticesFlagsClear() {
  for (K3Vertex* v : vertices) v->flags = 0;
}

// Welding maps vertex j to the map of the latest earlier vertex within distance: the comparison
// of all pairs in order lets later pairs overwrite earlier ones, and an earlier vertex's map is
// final by the time it is used.
std::vector<int> K3Object::WeldMap(float distance, bool grid) const {
  const int n = GetVertexCount();
  std::vector<int> map(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) map[size_t(i)] = i;
  const float limit = distance * distance;
  const auto close = [&](int i, int j) {
    const KVector3 d = vertices[size_t(j)]->position - vertices[size_t(i)]->position;
    return d * d <= limit;
  };
  // A cell as wide as the distance puts every pair within distance in neighbouring cells, so a
  // 3×3×3 search finds them all. Zero distance uses a cell of 1.
  const float cell = std::fabs(distance) > 0.0f ? std::fabs(distance) : 1.0f;
  bool gridUsable = grid && std::isfinite(limit) && std::isfinite(cell) && limit > 0.0f;
  if (grid && limit == 0.0f) gridUsable = true;  // only equal positions weld
  // Cells must be whole numbers a 64-bit key can hold.
  const double maxCell = 1.0e6;
  for (int i = 0; i < n && gridUsable; ++i) {
    const KVector3& p = vertices[size_t(i)]->position;
    gridUsable = std::fabs(p.x / cell) < maxCell && std::fabs(p.y / cell) < maxCell && std::fabs(p.z / cell) < maxCell;
  }
  // Without a usable grid, every pair is compared in order.
  if (!gridUsable) {
    for (int i = 0; i + 1 < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (close(i, j)) map[size_t(j)] = map[size_t(i)];
    return map;
  }
  std::unordered_map<int64_t, std::vector<int>> cells;
  const auto cellOf = [cell](float v) { return int64_t(std::floor(double(v) / cell)); };
  const auto key = [](int64_t x, int64_t y, int64_t z) {
    return ((x + (1 << 20)) << 42) | ((y + (1 << 20)) << 21) | (z + (1 << 20));
  };
  for (int j = 0; j < n; ++j) {
    const KVector3& p = vertices[size_t(j)]->position;
    const int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
    int latest = -1;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto found = cells.find(key(cx + dx, cy + dy, cz + dz));
          if (found == cells.end()) continue;
          // Scans each cell newest first and stops at indices not above latest. The result is the
          // largest earlier index within distance, the same as the all-pairs loop gives.
          for (auto it = found->second.rbegin(); it != found->second.rend() && *it > latest; ++it)
            if (close(*it, j)) latest = *it;
        }
    if (latest >= 0) map[size_t(j)] = map[size_t(latest)];
    // A vertex enters its cell only after its own lookup, so it never matches itself.
    cells[key(cx, cy, cz)].push_back(j);
  }
  return map;
}

namespace {

void ApplyWeld(std::vector<K3Poly*>& polys, const std::vector<int>& map) {
  bool welded = false;
  // An identity map leaves the polygons untouched.
  for (size_t i = 0; i < map.size() && !welded; ++i) welded = map[i] != int(i);
  if (!welded) return;
  for (K3Poly* p : polys) p->VerticesRemap(map.data());
}

}  // namespace

// The second parameter is ignored by both weld entry points.
void K3Object::VerticesWeld(float distance, int) { ApplyWeld(polys, WeldMap(distance, true)); }

void K3Object::VerticesWeldAllPairs(float distance, int) { ApplyWeld(polys, WeldMap(distance, false)); }
