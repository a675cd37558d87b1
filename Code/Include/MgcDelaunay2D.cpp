/*
 * Builds the triangulation by inserting points one at a time into a large enclosing triangle. Each
 * triangle whose circumcircle holds the new point is destroyed, the outline of the hole is
 * collected edge by edge, and the hole is refilled with triangles fanning from the point.
 * Triangulate then drops triangles touching the enclosing corners or too thin, orders the rest
 * counterclockwise and hands them to BuildEdgesAndAdjacency, which pairs triangles across shared
 * edges and adds the extra hull triangles.
 */
#include "MgcDelaunay2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "MgcMath.h"

namespace Mgc {

// Scales both the jitter and the thinness limit, each relative to the larger side of the points'
// bounding box.
const float Delaunay2D::ms_fEpsilon = 1e-5f;
const float Delaunay2D::ms_fRange = 10.0f;
const int Delaunay2D::ms_iTSize = 75;

namespace {

// A triangle under construction: vertex indices in insertion order (the super-triangle's corners
// first, then the points by index), so that a shared edge reads the same in both its triangles.
struct Slot {
  int vertex[3] = {-1, -1, -1};  // vertex[0] of -1: the slot is free
  KVector2 center;
  float radius2 = 0.0f;
};

struct CavityEdge {
  int a, b;
};

// The working triangles and the stack of free slots; the stack hands out slot 0 first and a slot
// given back is the next one handed out. It grows when rounding makes a cavity larger than the
// slots set aside for it.
class SlotPool {
 public:
  explicit SlotPool(int count) : m_slots(count) {
    for (int s = count - 1; s >= 0; --s) m_free.push_back(s);
  }
  int Take() {
    if (m_free.empty()) {
      m_slots.emplace_back();
      return static_cast<int>(m_slots.size()) - 1;
    }
    const int s = m_free.back();
    m_free.pop_back();
    return s;
  }
  void Give(int s) {
    m_slots[s].vertex[0] = -1;
    m_free.push_back(s);
  }
  std::vector<Slot>& Slots() { return m_slots; }

 private:
  std::vector<Slot> m_slots;
  std::vector<int> m_free;
};

// Not outside the circumcircle: r^2 - dx^2 - dy^2, stopping once negative, is not negative.
bool CircumcircleHolds(const Slot& t, const KVector2& p) {
  // Example: centre (0,0), radius2 4, p (1,1): 4 - 1 = 3, then 3 - 1 = 2, so the triangle is
  // destroyed; a point on the circle counts too.
  const float dx = p.x - t.center.x;
  float r = t.radius2 - dx * dx;
  if (r < 0.0f) return false;
  const float dy = p.y - t.center.y;
  r -= dy * dy;
  return !(r < 0.0f);
}

// Adds the edge to the cavity boundary, or removes it when the neighbouring destroyed triangle
// already put it there (the top entry moves into its place).
void ToggleEdge(std::vector<CavityEdge>& edges, int a, int b) {
  // An edge met twice lies inside the hole and cancels; those met once form its outline, whatever
  // order the triangles are scanned in.
  for (size_t e = 0; e < edges.size(); ++e) {
    if (edges[e].a == a && edges[e].b == b) {
      edges[e] = edges.back();
      edges.pop_back();
      return;
    }
  }
  edges.push_back({a, b});
}

// The circumcircle of (e0, e1, p) by Cramer's rule; false for a zero determinant.
bool Circumcircle(const KVector2& e0, const KVector2& e1, const KVector2& p, Slot& t) {
  // Subtracting |C - p|² = |C - e|² for each edge end gives the rows (e - p)·C = (|e|² - |p|²)/2.
  // Example: e0 (2,0), e1 (0,2), p (0,0): r0 = r1 = 2, det = 4, centre (1,1), radius2 2.
  const KVector2 d0 = e0 - p, d1 = e1 - p;
  const float p2 = p.Dot(p);
  const float r0 = 0.5f * (e0.Dot(e0) - p2), r1 = 0.5f * (e1.Dot(e1) - p2);
  const float det = d0.x * d1.y - d0.y * d1.x;
  if (det == 0.0f) return false;
  t.center = KVector2((r0 * d1.y - r1 * d0.y) / det, (d0.x * r1 - d1.x * r0) / det);
  const KVector2 radius = p - t.center;
  t.radius2 = radius.Dot(radius);
  return true;
}

// The smaller index goes in the low half, so both directions of an edge give one key; two
// triangles walk a shared edge in opposite directions.
uint64_t EdgeKey(int a, int b) {
  const uint32_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
  return (static_cast<uint64_t>(hi) << 32) | lo;
}

}  // namespace

Delaunay2D::Delaunay2D(int vertexCount, KVector2* vertices)
    : m_bOwner(true),
      m_iVertexQuantity(vertices && vertexCount > 0 ? vertexCount : 0),
      m_akVertex(vertices),
      m_fXMin(0.0f), m_fXMax(0.0f), m_fXRange(0.0f),
      m_fYMin(0.0f), m_fYMax(0.0f), m_fYRange(0.0f),
      m_iEdgeQuantity(0), m_akEdge(nullptr),
      m_iTriangleQuantity(0), m_akTriangle(nullptr),
      m_iExtraTriangleQuantity(0), m_akExtraTriangle(nullptr) {
  Triangulate();
}

Delaunay2D::Delaunay2D(Delaunay2D& other)
    : m_bOwner(false),
      m_iVertexQuantity(other.m_iVertexQuantity),
      m_akVertex(other.m_akVertex),
      m_fXMin(other.m_fXMin), m_fXMax(other.m_fXMax), m_fXRange(other.m_fXRange),
      m_fYMin(other.m_fYMin), m_fYMax(other.m_fYMax), m_fYRange(other.m_fYRange),
      m_iEdgeQuantity(other.m_iEdgeQuantity), m_akEdge(other.m_akEdge),
      m_iTriangleQuantity(other.m_iTriangleQuantity), m_akTriangle(other.m_akTriangle),
      m_iExtraTriangleQuantity(other.m_iExtraTriangleQuantity), m_akExtraTriangle(other.m_akExtraTriangle) {}

Delaunay2D::~Delaunay2D() {
  if (!m_bOwner) return;
  delete[] m_akVertex;
  delete[] m_akEdge;
  delete[] m_akTriangle;
  delete[] m_akExtraTriangle;
}

void Delaunay2D::Triangulate() {
  const int n = m_iVertexQuantity;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(m_akVertex[i].x) || !std::isfinite(m_akVertex[i].y)) return;  // no triangles
  }
  if (n > 0) {
    m_fXMin = m_fXMax = m_akVertex[0].x;
    m_fYMin = m_fYMax = m_akVertex[0].y;
    for (int i = 1; i < n; ++i) {
      m_fXMin = std::min(m_fXMin, m_akVertex[i].x);
      m_fXMax = std::max(m_fXMax, m_akVertex[i].x);
      m_fYMin = std::min(m_fYMin, m_akVertex[i].y);
      m_fYMax = std::max(m_fYMax, m_akVertex[i].y);
    }
    m_fXRange = m_fXMax - m_fXMin;
    m_fYRange = m_fYMax - m_fYMin;
  }
  // With fewer than three points the bounding box is still recorded, but no triangles, edges or
  // extra triangles are made.
  if (n < 3) return;
  const float maxRange = std::max(m_fXRange, m_fYRange);

  // The geometric tests run on jittered copies, which keeps four points from sharing a circle.
  std::vector<KVector2> point(m_akVertex, m_akVertex + n);
  // The jitter grows with the data's extent; only the copies move, and the stored vertices keep
  // their values.
  const float amplitude = 0.5f * ms_fEpsilon * maxRange;
  for (int i = 0; i < n; ++i) {
    point[i].x += amplitude * Math::SymmetricRandom();
    point[i].y += amplitude * Math::SymmetricRandom();
  }
  // The enclosing corners take indices n, n+1 and n+2. For the unit box they lie at (50,-10),
  // (-10,50) and (-10,-10), far beyond every point.
  point.emplace_back(m_fXMin + m_fXRange * 5.0f * ms_fRange, m_fYMin - m_fYRange * ms_fRange);
  point.emplace_back(m_fXMin - m_fXRange * ms_fRange, m_fYMin + m_fYRange * 5.0f * ms_fRange);
  point.emplace_back(m_fXMin - m_fXRange * ms_fRange, m_fYMin - m_fYRange * ms_fRange);

  SlotPool pool(2 * n + 4);
  {
    const int s = pool.Take();
    Slot& super = pool.Slots()[s];
    super.vertex[0] = n;
    super.vertex[1] = n + 1;
    super.vertex[2] = n + 2;
    super.center = KVector2(0.0f, 0.0f);
    // The largest float as squared radius lets the first point's test succeed for ordinary
    // coordinates, replacing this triangle with three fanned to the corners.
    super.radius2 = FLT_MAX;
  }

  std::vector<CavityEdge> cavity;
  for (int i = 0; i < n; ++i) {
    const KVector2& p = point[i];
    cavity.clear();
    std::vector<Slot>& slots = pool.Slots();
    for (size_t s = 0; s < slots.size(); ++s) {
      const Slot& t = slots[s];
      // A destroyed triangle gives its three edges to the outline and returns its slot at once, so
      // the refill below may reuse it.
      if (t.vertex[0] < 0 || !CircumcircleHolds(t, p)) continue;
      const int v0 = t.vertex[0], v1 = t.vertex[1], v2 = t.vertex[2];
      ToggleEdge(cavity, v1, v2);
      ToggleEdge(cavity, v0, v2);
      ToggleEdge(cavity, v0, v1);
      pool.Give(static_cast<int>(s));
    }
    for (const CavityEdge& e : cavity) {
      const int s = pool.Take();
      Slot& t = pool.Slots()[s];
      if (!Circumcircle(point[e.a], point[e.b], p, t)) {
        pool.Give(s);  // a degenerate triangle is dropped
        continue;
      }
      t.vertex[0] = e.a;
      t.vertex[1] = e.b;
      t.vertex[2] = i;
    }
  }

  // Keep the triangles clear of the super-triangle and not too thin, counterclockwise.
  std::vector<Triangle> kept;
  const float minDet = ms_fEpsilon * maxRange * maxRange;
  for (const Slot& t : pool.Slots()) {
    // The corners were inserted first, so a triangle touching any of them holds one in vertex[0],
    // and this single test removes them all.
    if (t.vertex[0] < 0 || t.vertex[0] >= n) continue;
    const KVector2 a = point[t.vertex[0]] - point[t.vertex[2]], b = point[t.vertex[1]] - point[t.vertex[2]];
    const float det = a.x * b.y - a.y * b.x;
    // det is twice the signed area. Example: with a larger box side of 100, triangles of doubled
    // area 0.1 or less are dropped; NaN is dropped too.
    if (!(std::fabs(det) > minDet)) continue;
    Triangle tri;
    tri.vertex[0] = t.vertex[0];
    // A negative determinant means clockwise, so swapping the last two vertices makes every kept
    // triangle counterclockwise; the test uses the jittered copies.
    tri.vertex[1] = det < 0.0f ? t.vertex[2] : t.vertex[1];
    tri.vertex[2] = det < 0.0f ? t.vertex[1] : t.vertex[2];
    tri.adjacent[0] = tri.adjacent[1] = tri.adjacent[2] = -1;
    kept.push_back(tri);
  }
  m_iTriangleQuantity = static_cast<int>(kept.size());
  m_akTriangle = new Triangle[kept.size()];
  std::copy(kept.begin(), kept.end(), m_akTriangle);
  BuildEdgesAndAdjacency();
}

void Delaunay2D::BuildEdgesAndAdjacency() {
  std::vector<Edge> edges;
  std::vector<int> position[2];  // where each edge stands in its first and second triangle
  std::unordered_map<uint64_t, int> edgeOf;
  edgeOf.reserve(3 * static_cast<size_t>(m_iTriangleQuantity));
  for (int t = 0; t < m_iTriangleQuantity; ++t) {
    const Triangle& tri = m_akTriangle[t];
    for (int j = 0; j < 3; ++j) {
      const int a = tri.vertex[j], b = tri.vertex[(j + 1) % 3];
      // emplace inserts only for a new key; a second meeting reaches the existing edge and records
      // the triangle on its other side.
      const auto found = edgeOf.emplace(EdgeKey(a, b), static_cast<int>(edges.size()));
      if (found.second) {
        edges.push_back({{a, b}, {t, -1}});
        position[0].push_back(j);
        position[1].push_back(-1);
      } else {
        edges[found.first->second].triangle[1] = t;
        position[1][found.first->second] = j;
      }
    }
  }

  int hullEdges = 0;
  for (size_t e = 0; e < edges.size(); ++e) {
    const int t0 = edges[e].triangle[0], t1 = edges[e].triangle[1];
    if (t1 < 0) {
      ++hullEdges;
      continue;
    }
    m_akTriangle[t0].adjacent[position[0][e]] = t1;
    m_akTriangle[t1].adjacent[position[1][e]] = t0;
  }
  m_iEdgeQuantity = static_cast<int>(edges.size());
  m_akEdge = new Edge[edges.size()];
  std::copy(edges.begin(), edges.end(), m_akEdge);

  // One extra triangle outside every hull edge, numbered after the real ones.
  m_akExtraTriangle = new Triangle[hullEdges];
  // Walking triangles in index order, then edges in order, fixes the extra triangles' numbering;
  // ProcessTriangles in Interp2DQdrNonuniform repeats the same walk to find each hull edge's
  // midpoint.
  for (int t = 0; t < m_iTriangleQuantity; ++t) {
    Triangle& tri = m_akTriangle[t];
    for (int j = 0; j < 3; ++j) {
      if (tri.adjacent[j] != -1 || m_iExtraTriangleQuantity >= hullEdges) continue;
      Triangle& extra = m_akExtraTriangle[m_iExtraTriangleQuantity];
      extra.vertex[j] = tri.vertex[j];
      extra.vertex[(j + 1) % 3] = tri.vertex[(j + 1) % 3];
      extra.vertex[(j + 2) % 3] = -1;
      extra.adjacent[0] = extra.adjacent[1] = extra.adjacent[2] = -1;
      tri.adjacent[j] = m_iTriangleQuantity + m_iExtraTriangleQuantity;
      ++m_iExtraTriangleQuantity;
    }
  }
}

bool Delaunay2D::ComputeBarycenter(const KVector2& V0, const KVector2& V1, const KVector2& V2, const KVector2& p,
                                   float* bary) {
  // Solves the 2x2 normal equations for the weights of V0 and V1 with V2 as origin. Example: V0
  // (1,0), V1 (0,1), V2 (0,0), p (0.25,0.5) give (0.25, 0.5, 0.25).
  const KVector2 e0 = V0 - V2, e1 = V1 - V2, d = p - V2;
  const float a00 = e0.Dot(e0), a01 = e0.Dot(e1), a11 = e1.Dot(e1);
  const float b0 = e0.Dot(d), b1 = e1.Dot(d);
  const float det = a00 * a11 - a01 * a01;
  if (det == 0.0f) {
    bary[0] = bary[1] = bary[2] = 1.0f / 3.0f;
    return false;
  }
  bary[0] = (a11 * b0 - a01 * b1) / det;
  bary[1] = (a00 * b1 - a01 * b0) / det;
  bary[2] = 1.0f - bary[0] - bary[1];
  return true;
}

bool Delaunay2D::InTriangle(const KVector2& V0, const KVector2& V1, const KVector2& V2, const KVector2& p) {
  const KVector2* corner[3] = {&V0, &V1, &V2};
  for (int j = 0; j < 3; ++j) {
    const KVector2& a = *corner[j];
    const KVector2& b = *corner[(j + 1) % 3];
    // The edge turned a quarter left points inward for a counterclockwise triangle; the tolerance
    // applies to the unscaled dot product, so it widens with edge length.
    const KVector2 normal(a.y - b.y, b.x - a.x);
    if ((p - a).Dot(normal) < -1e-6f) return false;
  }
  return true;
}

void Delaunay2D::ComputeInscribedCenter(const KVector2& V0, const KVector2& V1, const KVector2& V2,
                                        KVector2& center) {
  // Each corner is weighted by the side facing it. Example: (0,0), (3,0), (0,4) have facing sides
  // 5, 4, 3 of sum 12, placing the centre at (1,1).
  float l2 = (V1 - V0).Length(), l1 = (V2 - V0).Length(), l0 = (V2 - V1).Length();
  const float sum = l0 + l1 + l2;
  if (sum > 0.0f) {
    l0 /= sum;
    l1 /= sum;
    l2 /= sum;
  }
  center = V0 * l0 + V1 * l1 + V2 * l2;
}

}  // namespace Mgc
