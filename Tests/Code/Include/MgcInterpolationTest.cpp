/*
 * Checks the Delaunay triangulation and the interpolants built on it. Delaunay2D triangulates a
 * heap array of points. Interp2DQdrNonuniform adds a value per point, with given or estimated
 * gradients, and evaluates a patch inside the hull, failing outside it. Interp2DVectorField pairs
 * two such interpolants over one triangulation. ExpectConsistent checks orientation, neighbour
 * symmetry and the extra triangles beyond each hull edge for a square, a jittered grid, a fan and
 * extreme scales, while degenerate sets must give no triangles at all. Smaller tests cover
 * barycentres, the vector type's ordering and fuzz, and the fast math approximations.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "MgcDelaunay2D.h"
#include "MgcInterp2DQdrNonuniform.h"
#include "MgcInterp2DVectorField.h"
#include "MgcMath.h"
#include "MgcVector2.h"

using Mgc::Delaunay2D;
using Mgc::Interp2DQdrNonuniform;
using Mgc::Interp2DVectorField;
using Mgc::KVector2;

namespace {

// An array the constructors may take over.
KVector2* Points(const std::vector<KVector2>& points) {
  // Allocated with new[] and not freed here. Each test hands it straight to a constructor.
  KVector2* array = new KVector2[points.size()];
  for (size_t i = 0; i < points.size(); ++i) array[i] = points[i];
  return array;
}

// One value of f per point, in the same order, also as a new[] array.
float* Values(const std::vector<KVector2>& points, float (*f)(const KVector2&)) {
  float* array = new float[points.size()];
  for (size_t i = 0; i < points.size(); ++i) array[i] = f(points[i]);
  return array;
}

// A jittered 6 x 6 grid over [0, 5]^2 with fixed offsets (no random draws of the test's own).
std::vector<KVector2> Scattered() {
  std::vector<KVector2> points;
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 6; ++i) {
      // Border rows and columns get no offset, so the hull stays exactly the square [0, 5]^2.
      // Interior offsets of at most 0.3 keep every point within its grid cell.
      const float dx = (i == 0 || i == 5) ? 0.0f : 0.3f * std::sin(float(7 * i + 13 * j));
      const float dy = (j == 0 || j == 5) ? 0.0f : 0.3f * std::cos(float(11 * i + 5 * j));
      points.emplace_back(i + dx, j + dy);
    }
  }
  return points;
}

// The gradient is (0.5, -1.25) everywhere, which the interpolant must reproduce.
float Plane(const KVector2& p) { return 2.0f + 0.5f * p.x - 1.25f * p.y; }
float Curved(const KVector2& p) { return 0.3f * p.x * p.x + std::sin(p.y) + 0.2f * p.x * p.y; }
// The exact gradient of Curved: d/dx = 0.6x + 0.2y and d/dy = cos y + 0.2x.
KVector2 CurvedGradient(const KVector2& p) { return KVector2(0.6f * p.x + 0.2f * p.y, std::cos(p.y) + 0.2f * p.x); }

// Twice the signed area of the triangle, positive when a, b, c run counterclockwise.
float SignedArea2(const KVector2& a, const KVector2& b, const KVector2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Every triangle counterclockwise, every neighbour entry symmetric across a shared edge, every
// hull entry naming an extra triangle that keeps the edge's two vertices in place.
void ExpectConsistent(const Delaunay2D& d) {
  const int count = d.GetTriangleCount();
  const KVector2* v = d.GetVertices();
  int hull = 0;
  for (int t = 0; t < count; ++t) {
    const Delaunay2D::Triangle& tri = d.GetTriangles()[t];
    EXPECT_GT(SignedArea2(v[tri.vertex[0]], v[tri.vertex[1]], v[tri.vertex[2]]), 0.0f) << t;
    for (int j = 0; j < 3; ++j) {
      // Edge j runs from vertex j to vertex j + 1. adjacent[j] names the triangle across it, and
      // indices at or past count name extra triangles.
      const int a = tri.vertex[j], b = tri.vertex[(j + 1) % 3], across = tri.adjacent[j];
      ASSERT_GE(across, 0);
      if (across < count) {
        const Delaunay2D::Triangle& other = d.GetTriangles()[across];
        int back = -1;
        for (int k = 0; k < 3; ++k) {
          // A counterclockwise neighbour holds the shared edge reversed, b then a.
          if (other.vertex[k] == b && other.vertex[(k + 1) % 3] == a) back = k;
        }
        ASSERT_GE(back, 0) << "triangle " << across << " does not share edge " << j << " of " << t;
        EXPECT_EQ(other.adjacent[back], t);
      } else {
        ++hull;
        ASSERT_LT(across - count, d.GetExtraTriangleCount());
        const Delaunay2D::Triangle& extra = d.GetExtraTriangles()[across - count];
        EXPECT_EQ(extra.vertex[j], a);
        EXPECT_EQ(extra.vertex[(j + 1) % 3], b);
        EXPECT_EQ(extra.vertex[(j + 2) % 3], -1);
      }
    }
  }
  // Each hull edge has exactly one extra triangle, and the edges with no second triangle are
  // exactly the hull edges.
  EXPECT_EQ(hull, d.GetExtraTriangleCount());
  int hullEdges = 0;
  for (int e = 0; e < d.GetEdgeCount(); ++e) hullEdges += d.GetEdges()[e].triangle[1] < 0;
  EXPECT_EQ(hullEdges, hull);
  // Each triangle has 3 edge slots. Interior edges fill two slots and hull edges one, so 3T = 2E -
  // H; for the square, 6 = 10 - 4.
  EXPECT_EQ(3 * count, 2 * d.GetEdgeCount() - hullEdges);
}

}  // namespace

TEST(MgcDelaunay2D, SquareGivesTwoTrianglesFiveEdgesFourExtra) {
  Delaunay2D d(4, Points({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(d.GetTriangleCount(), 2);
  // The square has 4 sides plus one diagonal, making 5 edges, and its 4 hull sides give 4 extra
  // triangles.
  EXPECT_EQ(d.GetEdgeCount(), 5);
  EXPECT_EQ(d.GetExtraTriangleCount(), 4);
  int shared = 0;
  for (int e = 0; e < d.GetEdgeCount(); ++e) {
    const Delaunay2D::Edge& edge = d.GetEdges()[e];
    if (edge.triangle[1] >= 0) {
      ++shared;
      EXPECT_NE(edge.triangle[0], edge.triangle[1]);
      // The diagonal joins opposite corners.
      EXPECT_EQ(std::abs(edge.vertex[0] - edge.vertex[1]), 2);
    }
  }
  EXPECT_EQ(shared, 1);
  // XMin and YRange are the bounds of the input, here the unit square.
  EXPECT_EQ(d.GetXMin(), 0.0f);
  EXPECT_EQ(d.GetYRange(), 1.0f);
  ExpectConsistent(d);

  // A copy shares the arrays and frees none of them.
  Delaunay2D shared2(d);
  EXPECT_EQ(shared2.GetTriangles(), d.GetTriangles());
  EXPECT_EQ(shared2.GetVertices(), d.GetVertices());
}

TEST(MgcDelaunay2D, ScatteredPointsAreDelaunay) {
  const std::vector<KVector2> points = Scattered();
  Delaunay2D d(int(points.size()), Points(points));
  ExpectConsistent(d);
  // A triangulation of n points with h on the hull has 2n - h - 2 triangles.
  EXPECT_EQ(d.GetTriangleCount(), 2 * int(points.size()) - d.GetExtraTriangleCount() - 2);
  // No vertex lies inside another triangle's circumcircle.
  for (int t = 0; t < d.GetTriangleCount(); ++t) {
    const int* v = d.GetTriangles()[t].vertex;
    const KVector2 &a = points[v[0]], &b = points[v[1]], &c = points[v[2]];
    // Four times the signed area, the denominator of the circumcentre formula.
    const float dd = 2.0f * SignedArea2(a, b, c);
    const float a2 = a.Dot(a), b2 = b.Dot(b), c2 = c.Dot(c);
    const KVector2 centre((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / dd,
                          (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / dd);
    const float r = (a - centre).Length();
    for (size_t i = 0; i < points.size(); ++i) {
      // The empty-circumcircle rule, with a relative tolerance of 1e-4 so points lying on the
      // circle still pass.
      EXPECT_GE((points[i] - centre).Length(), r * (1.0f - 1e-4f)) << "point " << i << " in triangle " << t;
    }
  }
}

TEST(MgcDelaunay2D, DegenerateInputsGiveNoTriangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int count;
    std::vector<KVector2> points;
  };
  // None of these sets has three finite, non-collinear points. A negative count yields nothing
  // even when points are given.
  const Case cases[] = {
      {"none", 0, {}},
      {"negative count", -5, {{0, 0}, {1, 0}, {0, 1}}},
      {"one", 1, {{3, 4}}},
      {"two", 2, {{0, 0}, {1, 1}}},
      {"coincident", 4, {{2, 2}, {2, 2}, {2, 2}, {2, 2}}},
      {"on a horizontal line", 5, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"on a vertical line", 3, {{1, 0}, {1, 2}, {1, 5}}},
      {"not finite", 3, {{0, 0}, {nan, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KVector2* array = c.points.empty() ? nullptr : Points(c.points);
    // The value array holds at least one zeroed entry, so even the empty case passes a real
    // pointer.
    Interp2DQdrNonuniform interp(c.count, array, new float[c.points.size() + 1]());
    EXPECT_EQ(interp.GetTriangleCount(), 0);
    EXPECT_EQ(interp.GetEdgeCount(), 0);
    EXPECT_EQ(interp.GetExtraTriangleCount(), 0);
    float f = -1.0f, fx = -1.0f, fy = -1.0f;
    // Evaluate fails and leaves f unwritten at -1.
    EXPECT_FALSE(interp.Evaluate(KVector2(0.5f, 0.5f), f, fx, fy));
    EXPECT_EQ(f, -1.0f);
  }
}

// Inserting the centre last opens a cavity of all 200 hull edges plus the super-triangle's.
TEST(MgcDelaunay2D, CircleWithItsCentreMakesAFan) {
  const int ring = 200;
  std::vector<KVector2> points;
  for (int i = 0; i < ring; ++i) {
    const float angle = Mgc::Math::TWO_PI * float(i) / ring;
    points.emplace_back(10.0f * std::cos(angle), 10.0f * std::sin(angle));
  }
  points.emplace_back(0.0f, 0.0f);
  Interp2DQdrNonuniform interp(int(points.size()), Points(points), Values(points, Plane));
  // Each of the 200 triangles uses the centre, index 200. Edges are 200 spokes plus 200 rim sides,
  // and every rim side is on the hull, which gives 200 extra triangles. The counts check out: 3 *
  // 200 = 800 - 200.
  EXPECT_EQ(interp.GetTriangleCount(), ring);
  EXPECT_EQ(interp.GetEdgeCount(), 2 * ring);
  EXPECT_EQ(interp.GetExtraTriangleCount(), ring);
  for (int t = 0; t < ring; ++t) {
    const int* v = interp.GetTriangles()[t].vertex;
    EXPECT_TRUE(v[0] == ring || v[1] == ring || v[2] == ring) << t;
  }
  ExpectConsistent(interp);
  float f, fx, fy;
  ASSERT_TRUE(interp.Evaluate(KVector2(3.0f, -2.0f), f, fx, fy));
  // (3, -2) lies inside the radius-10 ring, and a plane is reproduced exactly.
  EXPECT_NEAR(f, Plane(KVector2(3.0f, -2.0f)), 1e-4f);
}

TEST(MgcInterp2DQdrNonuniform, PlaneIsReproducedWithItsGradient) {
  const std::vector<KVector2> points = Scattered();
  Interp2DQdrNonuniform interp(int(points.size()), Points(points), Values(points, Plane));
  for (size_t i = 0; i < points.size(); ++i) {
    // No gradients were given, so those estimated at each vertex must match the plane's own.
    EXPECT_NEAR(interp.GetFx()[i], 0.5f, 1e-5f);
    EXPECT_NEAR(interp.GetFy()[i], -1.25f, 1e-5f);
  }
  int inside = 0;
  for (int j = 0; j <= 20; ++j) {
    for (int i = 0; i <= 20; ++i) {
      // A 21 x 21 lattice at spacing 0.25 covers [0, 5]^2, borders included.
      const KVector2 p(0.25f * i, 0.25f * j);
      float f, fx, fy;
      if (!interp.Evaluate(p, f, fx, fy)) continue;
      ++inside;
      EXPECT_NEAR(f, Plane(p), 1e-4f) << p.x << ", " << p.y;
      EXPECT_NEAR(fx, 0.5f, 1e-3f);
      EXPECT_NEAR(fy, -1.25f, 1e-3f);
    }
  }
  EXPECT_EQ(inside, 21 * 21);  // the hull is the square [0, 5]^2
  float f = 7.0f, fx, fy;
  // Both points lie just outside the hull, and f keeps its 7.
  EXPECT_FALSE(interp.Evaluate(KVector2(5.1f, 2.0f), f, fx, fy));
  EXPECT_FALSE(interp.Evaluate(KVector2(-0.01f, 2.0f), f, fx, fy));
  EXPECT_EQ(f, 7.0f);
}

// Given derivatives: the patches take the vertex values and gradients and join with matching
// value and gradient across every shared edge.
TEST(MgcInterp2DQdrNonuniform, PatchesMatchVerticesAndJoinSmoothly) {
  const std::vector<KVector2> points = Scattered();
  float* fx = new float[points.size()];
  float* fy = new float[points.size()];
  for (size_t i = 0; i < points.size(); ++i) {
    fx[i] = CurvedGradient(points[i]).x;
    fy[i] = CurvedGradient(points[i]).y;
  }
  // With fx and fy passed in, the patches use these gradients at the vertices instead of
  // estimating them.
  Interp2DQdrNonuniform interp(int(points.size()), Points(points), Values(points, Curved), fx, fy);
  ExpectConsistent(interp);

  for (size_t i = 0; i < points.size(); ++i) {
    float f, gx, gy;
    ASSERT_TRUE(interp.Evaluate(points[i], f, gx, gy));
    EXPECT_NEAR(f, Curved(points[i]), 1e-4f);
    EXPECT_NEAR(gx, CurvedGradient(points[i]).x, 2e-3f) << i;
    EXPECT_NEAR(gy, CurvedGradient(points[i]).y, 2e-3f) << i;
  }

  // Just either side of points along each interior edge.
  const KVector2* v = interp.GetVertices();
  for (int e = 0; e < interp.GetEdgeCount(); ++e) {
    const Delaunay2D::Edge& edge = interp.GetEdges()[e];
    if (edge.triangle[1] < 0) continue;
    const KVector2 a = v[edge.vertex[0]], b = v[edge.vertex[1]];
    // UnitCross is perpendicular to the edge. Scaled to 1e-3 it puts p + normal and p - normal on
    // opposite sides of the edge.
    const KVector2 normal = (b - a).UnitCross() * 1e-3f;
    for (float s : {0.2f, 0.5f, 0.8f}) {
      const KVector2 p = a + (b - a) * s;
      float f0, gx0, gy0, f1, gx1, gy1;
      ASSERT_TRUE(interp.Evaluate(p + normal, f0, gx0, gy0));
      ASSERT_TRUE(interp.Evaluate(p - normal, f1, gx1, gy1));
      // The two points are 2e-3 apart: the difference is the gradient's step, no jump.
      const float step = 0.5f * ((gx0 + gx1) * 2.0f * normal.x + (gy0 + gy1) * 2.0f * normal.y);
      // A jump in value across the edge would show up as a difference beyond the gradient's step.
      EXPECT_NEAR(f0 - f1, step, 5e-5f) << "edge " << e << " at " << s;
      EXPECT_NEAR(gx0, gx1, 2e-2f) << "edge " << e << " at " << s;
      EXPECT_NEAR(gy0, gy1, 2e-2f) << "edge " << e << " at " << s;
      // and close to the function it interpolates
      EXPECT_NEAR(f0, Curved(p), 0.05f);
    }
  }
}

TEST(MgcInterp2DVectorField, ComponentsShareOneTriangulation) {
  const std::vector<KVector2> points = Scattered();
  KVector2* range = new KVector2[points.size()];
  // The x component is the plane and the y component is 3 - x. Both are linear, so both are
  // reproduced exactly.
  for (size_t i = 0; i < points.size(); ++i) range[i] = KVector2(Plane(points[i]), 3.0f - points[i].x);
  Interp2DVectorField field(int(points.size()), Points(points), range);
  // The same triangle array behind both components shows they share one triangulation.
  EXPECT_EQ(field.YInterpolant().GetTriangles(), field.XInterpolant().GetTriangles());

  KVector2 value;
  ASSERT_TRUE(field.Evaluate(KVector2(1.7f, 3.2f), value));
  EXPECT_NEAR(value.x, Plane(KVector2(1.7f, 3.2f)), 1e-4f);
  EXPECT_NEAR(value.y, 3.0f - 1.7f, 1e-4f);

  // Outside: false, and y is never computed.
  value = KVector2(-9.0f, -9.0f);
  EXPECT_FALSE(field.Evaluate(KVector2(2.0f, 6.0f), value));
  EXPECT_EQ(value.y, -9.0f);

  // Two points give no triangles, so Evaluate fails everywhere.
  Interp2DVectorField empty(2, Points({{0, 0}, {1, 1}}), new KVector2[2]);
  EXPECT_FALSE(empty.Evaluate(KVector2(0.5f, 0.5f), value));
}

TEST(MgcDelaunay2D, BarycentreInsideTestAndInscribedCentre) {
  const KVector2 a(0, 0), b(4, 0), c(0, 3);
  float bary[3];
  EXPECT_TRUE(Delaunay2D::ComputeBarycenter(a, b, c, KVector2(1, 1), bary));
  // At (1, 1): b1 = x/4 = 1/4, b2 = y/3 = 1/3, and b0 = 1 - 1/4 - 1/3 = 5/12.
  EXPECT_NEAR(bary[0], 5.0f / 12.0f, 1e-6f);
  EXPECT_NEAR(bary[1], 0.25f, 1e-6f);
  EXPECT_NEAR(bary[2], 1.0f / 3.0f, 1e-6f);
  // A degenerate triangle returns false but still fills 1/3 into each coordinate.
  EXPECT_FALSE(Delaunay2D::ComputeBarycenter(a, a, a, KVector2(1, 1), bary));
  EXPECT_FLOAT_EQ(bary[0], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(bary[2], 1.0f / 3.0f);

  struct Case {
    KVector2 p;
    bool inside;
  };
  // (2, -1e-7) just below edge ab counts as inside, but (2, -1e-3) does not, so the test allows a
  // small tolerance.
  const Case cases[] = {{{1, 1}, true},       {{2, 0}, true},        {{0, 0}, true},
                        {{2, -1e-7f}, true},  {{2, -1e-3f}, false},  {{3, 3}, false},
                        {{-0.5f, 1}, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(Delaunay2D::InTriangle(a, b, c, k.p), k.inside) << k.p.x << ", " << k.p.y;
  }
  EXPECT_FALSE(Delaunay2D::InTriangle(a, c, b, KVector2(1, 1)));  // clockwise

  KVector2 centre;
  // The 3-4-5 right triangle has inradius (3 + 4 - 5) / 2 = 1, so its incentre is (1, 1).
  Delaunay2D::ComputeInscribedCenter(a, b, c, centre);
  EXPECT_NEAR(centre.x, 1.0f, 1e-6f);
  EXPECT_NEAR(centre.y, 1.0f, 1e-6f);
}

TEST(MgcVector2, ArithmeticComparisonsAndFuzz) {
  const KVector2 v(3, 4);
  EXPECT_EQ(v.Length(), 5.0f);
  EXPECT_EQ(v.Dot(KVector2(1, 2)), 11.0f);
  // Cross turns (x, y) into (y, -x).
  EXPECT_EQ(v.Cross(), KVector2(4, -3));
  EXPECT_EQ(v / 2.0f, KVector2(1.5f, 2.0f));
  // Dividing by zero gives FLT_MAX components rather than infinities.
  EXPECT_EQ(v / 0.0f, KVector2(FLT_MAX, FLT_MAX));
  EXPECT_EQ(2.0f * v - v, v);
  EXPECT_EQ(-v + v, KVector2::ZERO);
  KVector2 u = v;
  EXPECT_EQ(u.Unitize(), 5.0f);
  EXPECT_NEAR(u.x, 0.6f, 1e-7f);
  KVector2 tiny(1e-7f, 0);
  // A vector of length 1e-7 is too short to normalise: Unitize returns 0 and leaves it unchanged.
  EXPECT_EQ(tiny.Unitize(), 0.0f);
  EXPECT_EQ(tiny.x, 1e-7f);
  EXPECT_NEAR(v.UnitCross().y, -0.6f, 1e-7f);
  KVector2 pair[2] = {KVector2(2, 0), KVector2(5, 3)};
  // The first vector normalises to (1, 0). Removing its x part from (5, 3) leaves (0, 3), which
  // normalises to (0, 1).
  KVector2::Orthonormalize(pair);
  EXPECT_EQ(pair[0], KVector2::UNIT_X);
  EXPECT_NEAR(pair[1].y, 1.0f, 1e-7f);
  EXPECT_NEAR(pair[1].x, 0.0f, 1e-7f);

  // Ordered by y, then x.
  EXPECT_LT(KVector2(5, 1), KVector2(0, 2));
  // Equal y falls back to x for the ordering.
  EXPECT_LT(KVector2(1, 2), KVector2(3, 2));
  EXPECT_GE(KVector2(3, 2), KVector2(3, 2));
  EXPECT_FALSE(KVector2(3, 2) > KVector2(3, 2));

  // FUZZ is a shared static tolerance. At 0.01, components this close compare equal and neither
  // less nor greater. It goes back to 0 so other tests see exact comparison.
  KVector2::FUZZ = 0.01f;
  EXPECT_EQ(KVector2(1, 1), KVector2(1.005f, 0.995f));
  EXPECT_FALSE(KVector2(1, 1) < KVector2(1.005f, 1.005f));
  EXPECT_LT(KVector2(1, 1), KVector2(1.05f, 1.005f));
  KVector2::FUZZ = 0.0f;
  EXPECT_NE(KVector2(1, 1), KVector2(1.005f, 0.995f));
  EXPECT_LT(KVector2(1, 1), KVector2(1.005f, 1.005f));
}

TEST(MgcMath, ApproximationsAndRandomRanges) {
  using Mgc::Math;
  const float sixth = Math::PI / 6.0f, quarter = Math::PI / 4.0f;
  // The 0 variants are held to 1e-3 and the 1 variants to about 1e-6.
  EXPECT_NEAR(Math::FastSin0(sixth), 0.5f, 1e-3f);
  EXPECT_NEAR(Math::FastSin1(sixth), 0.5f, 1e-6f);
  EXPECT_NEAR(Math::FastCos0(sixth), std::cos(sixth), 1e-3f);
  EXPECT_NEAR(Math::FastCos1(sixth), std::cos(sixth), 1e-6f);
  EXPECT_NEAR(Math::FastTan0(quarter), 1.0f, 1e-3f);
  EXPECT_NEAR(Math::FastTan1(quarter), 1.0f, 1e-5f);
  EXPECT_NEAR(Math::FastInvSin(0.5f), sixth, 1e-4f);
  EXPECT_NEAR(Math::FastInvCos(0.5f), 2.0f * sixth, 1e-4f);
  EXPECT_NEAR(Math::FastInvTan0(1.0f), quarter, 1e-4f);
  EXPECT_NEAR(Math::FastInvTan1(1.0f), quarter, 1e-6f);
  EXPECT_FLOAT_EQ(Math::RAD_TO_DEG * Math::DEG_TO_RAD, 1.0f);
  EXPECT_FLOAT_EQ(Math::INV_TWO_PI * Math::TWO_PI, 1.0f);

  // A seed argument reseeds, so the same seed repeats its draw, and 1e30 and infinity seed alike.
  const float first = Math::UnitRandom(17.0f);
  EXPECT_EQ(Math::UnitRandom(17.0f), first);  // reseeded
  EXPECT_EQ(Math::UnitRandom(1e30f), Math::UnitRandom(std::numeric_limits<float>::infinity()));
  for (int i = 0; i < 1000; ++i) {
    const float u = Math::UnitRandom(), s = Math::SymmetricRandom(), r = Math::IntervalRandom(2.0f, 5.0f);
    EXPECT_TRUE(u >= 0.0f && u <= 1.0f);
    EXPECT_TRUE(s >= -1.0f && s <= 1.0f);
    EXPECT_TRUE(r >= 2.0f && r <= 5.0f);
  }
}

// Coordinates whose squares overflow or underflow a float: whatever survives is well-formed.
TEST(MgcDelaunay2D, ExtremeMagnitudesStayWellFormed) {
  // Squares of 1e30 overflow a float, squares of 1e-30 underflow, and squares of 1e19 reach about
  // 1e38, near FLT_MAX.
  for (const float scale : {1e30f, 1e-30f, 1e19f}) {
    SCOPED_TRACE(scale);
    std::vector<KVector2> points = Scattered();
    for (KVector2& p : points) p *= scale;
    Interp2DQdrNonuniform interp(int(points.size()), Points(points), Values(points, Plane));
    const int vertices = interp.GetVertexCount();
    for (int t = 0; t < interp.GetTriangleCount(); ++t) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_GE(interp.GetTriangles()[t].vertex[j], 0);
        EXPECT_LT(interp.GetTriangles()[t].vertex[j], vertices);
        EXPECT_LT(interp.GetTriangles()[t].adjacent[j], interp.GetTriangleCount() + interp.GetExtraTriangleCount());
      }
    }
    float f, fx, fy;
    // The call must return, but its result is not checked.
    interp.Evaluate(KVector2(2.5f * scale, 2.5f * scale), f, fx, fy);
  }
}
