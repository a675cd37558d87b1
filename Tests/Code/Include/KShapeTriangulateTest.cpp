#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "KShape.h"
#include "KShapeTess.h"
#include "KShapeTestSupport.h"

using shapetest::AddSquare;
using shapetest::Build;
using shapetest::Chain;
using shapetest::Pt;

namespace {

// The area covered by the triangles, and a check that every triangle is one closed contour of
// a move and two lines.
double TriangleArea(const KShape& s) {
  const std::vector<Pt> pts = Chain(s);
  EXPECT_EQ(pts.size() % 3, 0u);
  double area = 0.0;
  for (size_t i = 0; i + 2 < pts.size(); i += 3) {
    EXPECT_EQ(pts[i].type, SPT_Move);
    EXPECT_EQ(pts[i + 1].type, SPT_Line);
    EXPECT_EQ(pts[i + 2].type, SPT_Line);
    EXPECT_TRUE(pts[i + 2].close);
    EXPECT_FALSE(pts[i].close || pts[i + 1].close);
    const double ux = pts[i + 1].x - pts[i].x, uy = pts[i + 1].y - pts[i].y;
    const double vx = pts[i + 2].x - pts[i].x, vy = pts[i + 2].y - pts[i].y;
    area += 0.5 * std::fabs(ux * vy - uy * vx);
  }
  return area;
}

// A star polygon {n/k}: one contour whose edges cross each other many times.
std::vector<float> Star(int n, int k) {
  std::vector<float> xy;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * double((i * k) % n) / double(n);
    xy.push_back(float(std::cos(a)));
    xy.push_back(float(std::sin(a)));
  }
  return xy;
}

// Counts what the library asks of the allocator and forwards to the record under test.
struct Spy {
  TESSalloc inner;
  int allocs = 0, reallocs = 0, frees = 0;
  unsigned largest = 0;
  std::set<void*> live;  // blocks handed out and not yet freed
};

void* SpyAlloc(void* user, unsigned size) {
  auto* spy = static_cast<Spy*>(user);
  ++spy->allocs;
  spy->largest = std::max(spy->largest, size);
  void* p = spy->inner.memalloc(spy->inner.userData, size);
  spy->live.insert(p);
  return p;
}

void* SpyRealloc(void* user, void* ptr, unsigned size) {
  auto* spy = static_cast<Spy*>(user);
  ++spy->reallocs;
  void* p = spy->inner.memrealloc(spy->inner.userData, ptr, size);
  if (p) {
    spy->live.erase(ptr);
    spy->live.insert(p);
  }
  return p;
}

void SpyFree(void* user, void* ptr) {
  auto* spy = static_cast<Spy*>(user);
  if (ptr) ++spy->frees;
  spy->live.erase(ptr);
  spy->inner.memfree(spy->inner.userData, ptr);
}

struct TessRun {
  int ok;
  int elements;
  Spy spy;
  int leaked;
};

// Tesselates the contours with the triangulation's allocator record, seen through the spy.
TessRun Tesselate(const std::vector<std::vector<float>>& contours, int extraVertices, bool withRealloc) {
  KShapeTessMemory memory;
  TessRun run{0, 0, {}, 0};
  run.spy.inner = KShapeTessAllocator(&memory);
  TESSalloc alloc = run.spy.inner;
  alloc.memalloc = SpyAlloc;
  alloc.memrealloc = withRealloc ? SpyRealloc : nullptr;
  alloc.memfree = SpyFree;
  alloc.userData = &run.spy;
  alloc.extraVertices = extraVertices;
  TESStesselator* tess = tessNewTess(&alloc);
  EXPECT_NE(tess, nullptr);
  if (!tess) return run;
  for (const std::vector<float>& xy : contours) tessAddContour(tess, 2, xy.data(), 8, int(xy.size() / 2));
  run.ok = tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr);
  run.elements = tessGetElementCount(tess);
  tessDeleteTess(tess);
  EXPECT_GT(memory.allocated, 0u);
  // The library's failure path does not give back everything; those blocks are freed here.
  run.leaked = int(run.spy.live.size());
  for (void* p : run.spy.live) run.spy.inner.memfree(run.spy.inner.userData, p);
  run.spy.live.clear();
  return run;
}

}  // namespace

TEST(KShapeTriangulateTest, SquaresAndHoles) {
  KShape square;
  square.penOverride = true;
  AddSquare(square, 0, 0, 1);
  std::unique_ptr<KShape> t(square.TriangulateOf(KShapeEffectTriangulateData()));
  EXPECT_EQ(t->GetCount(), 6);
  EXPECT_NEAR(TriangleArea(*t), 1.0, 1e-6);
  EXPECT_TRUE(t->penOverride);
  for (const KShapePoint* p = t->first; p; p = p->next) EXPECT_EQ(p->winding, SWM_Rule);

  KShapeEffectTriangulateData none;
  none.type = 1;
  std::unique_ptr<KShape> empty(square.TriangulateOf(none));
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_TRUE(empty->penOverride);

  // Odd winding: a square inside a square is a hole, whatever its turning sense.
  KShape framed;
  AddSquare(framed, 0, 0, 3);
  AddSquare(framed, 1, 1, 1);
  std::unique_ptr<KShape> ring(framed.TriangulateOf(KShapeEffectTriangulateData()));
  EXPECT_NEAR(TriangleArea(*ring), 8.0, 1e-5);

  // Points that are not numbers are left out rather than handed to the sweep.
  KShape bad;
  Build(bad, {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {std::nanf(""), 0.5f, SPT_Line, false},
              {1, 1, SPT_Line, false}, {0, 1, SPT_Line, true}});
  std::unique_ptr<KShape> skipped(bad.TriangulateOf(KShapeEffectTriangulateData()));
  EXPECT_NEAR(TriangleArea(*skipped), 1.0, 1e-6);
}

TEST(KShapeTriangulateTest, SelfCrossingContours) {
  KShape star;
  const std::vector<float> xy = Star(101, 50);
  for (size_t i = 0; i < xy.size(); i += 2) star.To(KVector2(xy[i], xy[i + 1]), i == 0, false);
  star.Close();
  std::unique_ptr<KShape> t(star.TriangulateOf(KShapeEffectTriangulateData()));
  EXPECT_GT(t->GetCount(), 3 * 1000);
  const double area = TriangleArea(*t);
  EXPECT_GT(area, 0.5);
  EXPECT_LT(area, M_PI);
}

// The record is declared by hand (the installed library has no header), so its layout is
// checked against what the library does with every field.
TEST(KShapeTriangulateTest, AllocatorRecordMatchesTheLibrary) {
  const std::vector<std::vector<float>> square = {{0, 0, 1, 0, 1, 1, 0, 1}};
  // memalloc, memfree and userData: every block allocated through the record comes back.
  TessRun plain = Tesselate(square, 2560, true);
  EXPECT_EQ(plain.ok, 1);
  EXPECT_EQ(plain.elements, 2);
  EXPECT_GT(plain.spy.allocs, 0);
  EXPECT_EQ(plain.spy.allocs, plain.spy.frees);
  EXPECT_EQ(plain.leaked, 0);
  // extraVertices sizes the event queue: 8 bytes or more per extra vertex in one block.
  const TessRun roomy = Tesselate(square, 100000, true);
  EXPECT_GE(roomy.spy.largest, plain.spy.largest + 800000);
  // memrealloc: with no room for the vertices created at crossings the queue must grow; with the
  // triangulation's re-allocation function it does, without one the sweep gives up.
  const std::vector<std::vector<float>> star = {Star(31, 15)};
  const TessRun grown = Tesselate(star, 0, true);
  EXPECT_EQ(grown.ok, 1);
  EXPECT_GT(grown.spy.reallocs, 0);
  EXPECT_GT(grown.elements, 400);
  EXPECT_EQ(grown.leaked, 0);
  const TessRun stuck = Tesselate(star, 0, false);
  EXPECT_EQ(stuck.ok, 0);
  EXPECT_EQ(stuck.elements, 0);
}

// The vertices come back as 2-D float pairs and the elements as index triples into them.
TEST(KShapeTriangulateTest, OutputLayout) {
  KShapeTessMemory memory;
  TESSalloc alloc = KShapeTessAllocator(&memory);
  EXPECT_EQ(alloc.extraVertices, 2560);
  EXPECT_NE(alloc.memrealloc, nullptr);
  TESStesselator* tess = tessNewTess(&alloc);
  ASSERT_NE(tess, nullptr);
  const float xy[] = {0.5f, 0.25f, 4.0f, 0.25f, 4.0f, 3.0f};
  tessAddContour(tess, 2, xy, 8, 3);
  ASSERT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 1);
  ASSERT_EQ(tessGetVertexCount(tess), 3);
  ASSERT_EQ(tessGetElementCount(tess), 1);
  const TESSreal* v = tessGetVertices(tess);
  const TESSindex* e = tessGetElements(tess);
  const TESSindex* original = tessGetVertexIndices(tess);
  for (int i = 0; i < 3; ++i) {
    ASSERT_GE(e[i], 0);
    ASSERT_LT(e[i], 3);
    const int o = original[e[i]];
    ASSERT_GE(o, 0);
    ASSERT_LT(o, 3);
    EXPECT_EQ(v[2 * e[i]], xy[2 * o]);
    EXPECT_EQ(v[2 * e[i] + 1], xy[2 * o + 1]);
  }
  tessDeleteTess(tess);
  EXPECT_GT(memory.allocated, 0u);
}
