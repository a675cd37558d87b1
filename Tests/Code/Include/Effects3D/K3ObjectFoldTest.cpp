// The fold generator: the plain grid, the line orders and their hinges, turning cells, the
// mapped order and the write-backs into the block.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "DovadoTesting/Harness.h"
#include "Effects3D/K3ObjectFold.h"
#include "KImage.h"

namespace {

K3ObjectFoldData Parallel2x2(float growOut) {
  K3ObjectFoldData d;
  d.type = 1;
  d.direction = 0;
  d.overlap = 0.0f;
  d.cellsAcross = d.cellsUp = 2;
  d.range = KRange(0.0f, growOut);
  return d;
}

}  // namespace

TEST(K3ObjectFold, DefaultsGiveThePlainGrid) {
  K3ObjectFoldData d;
  d.type = 1;
  d.cellsAcross = 4;
  d.cellsUp = 3;
  K3ObjectFold mesh(d);
  EXPECT_EQ(mesh.GetPolyCount(), 12);
  EXPECT_EQ(mesh.GetVertexCount(), 20);
  for (const K3Vertex* v : mesh.vertices) EXPECT_EQ(v->position.z, 0.0f);
  KVector3 lo, hi;
  mesh.BoundingBox(lo, hi);
  EXPECT_FLOAT_EQ(lo.x, -0.5f);
  EXPECT_FLOAT_EQ(hi.y, 0.5f);
}

TEST(K3ObjectFold, ParallelTwoByTwoWindowsAndHiddenCells) {
  K3ObjectFoldData d = Parallel2x2(0.5f);
  K3ObjectFold mesh(d);
  K3ObjectFoldData again = Parallel2x2(0.5f);
  K3ObjectFold map(again);
  map.CreateMap(again);
  EXPECT_FLOAT_EQ(map.GetStatus(again, 0, 0).start, 0.0f);
  EXPECT_FLOAT_EQ(map.GetStatus(again, 0, 1).start, 1.0f);
  EXPECT_FLOAT_EQ(map.GetStatus(again, 1, 0).start, 2.0f);
  EXPECT_FLOAT_EQ(map.GetStatus(again, 1, 1).start, 3.0f);
  // Column 0 flat on the grid; column 1 hidden.
  EXPECT_EQ(mesh.GetPolyCount(), 2);
  EXPECT_EQ(mesh.GetVertexCount(), 9);
}

TEST(K3ObjectFold, ACellNearTheEndOfItsWindowTurnsSlightlyAboutItsFromSide) {
  // "Grow Out" 0.74 is t = 2.96: cell (1, 0) is at 0.96 and turns about its left edge (x = 0).
  K3ObjectFoldData d = Parallel2x2(0.74f);
  K3ObjectFold mesh(d);
  ASSERT_EQ(mesh.GetPolyCount(), 3);
  // Rows are built bottom first: the turning cell is the second polygon, on vertices of its own.
  const K3Poly* turning = mesh.GetPoly(1);
  EXPECT_GE(turning->vertices[0], 9);
  const float angle = 0.04f * 3.14159265f;
  for (int k = 0; k < 4; ++k) {
    const K3Vertex* v = mesh.GetVertex(turning->vertices[size_t(k)]);
    EXPECT_NEAR(v->position.z, v->position.x * std::tan(angle), 1e-4f);
    EXPECT_GE(v->position.z, 0.0f);  // front turns towards +z
    EXPECT_FLOAT_EQ(v->color.a, 1.0f);
  }
  // Fold direction back turns it the other way.
  K3ObjectFoldData back = Parallel2x2(0.74f);
  back.foldDirection = 1;
  K3ObjectFold other(back);
  for (int k = 0; k < 4; ++k) EXPECT_LE(other.GetVertex(other.GetPoly(1)->vertices[size_t(k)])->position.z, 0.0f);
}

TEST(K3ObjectFold, TheFirstCellFadesInPlace) {
  // t = 0.2: only cell (0, 0) is under way; it has no from side and stays flat, faded.
  K3ObjectFoldData d = Parallel2x2(0.05f);
  K3ObjectFold mesh(d);
  ASSERT_EQ(mesh.GetPolyCount(), 1);
  const K3Poly* cell = mesh.GetPoly(0);
  for (int k = 0; k < 4; ++k) {
    const K3Vertex* v = mesh.GetVertex(cell->vertices[size_t(k)]);
    EXPECT_EQ(v->position.z, 0.0f);
    EXPECT_NEAR(v->color.a, 0.8f, 1e-5f);
  }
}

TEST(K3ObjectFold, ZigZagHingesAndWriteBacks) {
  K3ObjectFoldData d = Parallel2x2(1.0f);
  d.type = 2;
  d.cellsUp = 3;
  K3ObjectFold mesh(d);
  mesh.CreateMap(d);
  // Column 1 runs downwards; its top cell turns about column 0's top cell.
  EXPECT_EQ(mesh.GetStatus(d, 1, 2).fromSide, 0);
  EXPECT_FALSE(mesh.GetStatus(d, 1, 2).noFrom);
  EXPECT_LT(mesh.GetStatus(d, 1, 2).start, mesh.GetStatus(d, 1, 0).start);

  K3ObjectFoldData mapped;
  mapped.cellsAcross = 0;
  mapped.cellsUp = -4;
  K3ObjectFold plain(mapped);
  EXPECT_EQ(mapped.type, 1);
  EXPECT_EQ(mapped.cellsAcross, 1);
  EXPECT_EQ(mapped.cellsUp, 1);
}

TEST(K3ObjectFold, AlternateTurnsNeighboursOppositeWays) {
  K3ObjectFoldData d;
  d.type = 1;
  d.direction = 0;
  d.overlap = 1.0f;  // every column at once
  d.turnUnhinged = true;
  d.foldDirection = 2;
  d.cellsAcross = 2;
  d.cellsUp = 1;
  d.range = KRange(0.0f, 0.5f);
  K3ObjectFold mesh(d);
  ASSERT_EQ(mesh.GetPolyCount(), 2);
  float sums[2] = {0.0f, 0.0f};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) sums[p] += mesh.GetVertex(mesh.GetPoly(p)->vertices[size_t(k)])->position.z;
  EXPECT_LT(sums[0] * sums[1], 0.0f);
}

TEST(K3ObjectFold, AConstantMapStartsEveryCellTogether) {
  Dovado::Image* image = DovadoTesting::MakeFloatImage(8, 8, [](int, int) {
    Dovado::FltPixel p;
    p.R = p.G = p.B = p.A = 0.5f;
    return p;
  });
  KImage map(image, true);
  K3ObjectFoldData d;
  d.type = 0;
  d.cellsAcross = d.cellsUp = 3;
  d.foldMap = &map;
  K3ObjectFold mesh(d);
  EXPECT_EQ(d.foldMap, nullptr);
  EXPECT_EQ(d.type, 0);
  d.foldMap = &map;
  mesh.CreateMap(d);
  // The first neighbour that exists, in the order left, right, below, above.
  EXPECT_EQ(mesh.GetStatus(d, 0, 0).fromSide, 1);
  EXPECT_EQ(mesh.GetStatus(d, 0, 0).toSide, 1);
  EXPECT_EQ(mesh.GetStatus(d, 1, 1).fromSide, 0);
  EXPECT_EQ(mesh.GetStatus(d, 1, 0).toSide, 0);
  EXPECT_FLOAT_EQ(mesh.GetStatus(d, 2, 2).start, 0.5f);
}

namespace {

// One cell of a two-cell strip (width 1, height 1) turning while the other lies flat. The
// windows are 0..1 and 1..2 (overlap 0, fold length 1), so "Grow Out" 0.8 is t = 1.6: the
// second cell unfolds at out-progress 0.6 (0.84 eased out) and turns by 180 (1 - b) degrees
// about the edge it shares with the first cell, rising towards +z.
struct FoldTurnCase {
  const char* name;
  int direction;  // 0 horizontal (a column of two cells), 1 vertical (a row of two cells)
  bool flipHorizontal, flipVertical;
  int curve;
  int side;     // the from side the turning cell hinges on
  int polygon;  // the turning cell's polygon (rows bottom first)
  float b;      // its out-progress
  // Corners P00, P10, P11, P01 of the turning cell: each either on the hinge (stays) or at the
  // cell's far edge, half a unit away along (dx, dy).
  float x[4], y[4];
  bool far[4];
  float dx, dy;
  // Normal (0, 0, 1) turned: sn * sin along the axis (nx, ny).
  float nx, ny;
};

const FoldTurnCase kFoldTurnCases[] = {
    // Vertical direction: the row runs to the right; cell (1, 0) hinges on its left edge x = 0.
    {"side0_left", 1, false, false, 0, 0, 1, 0.6f,
     {0, 0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0.5f, 0.5f}, {false, true, true, false}, 1, 0, -1, 0},
    // The same row mirrored: cell (0, 0) now starts second and hinges on its right edge x = 0.
    {"side1_right", 1, true, false, 0, 1, 0, 0.6f,
     {-0.5f, 0, 0, -0.5f}, {-0.5f, -0.5f, 0.5f, 0.5f}, {true, false, false, true}, -1, 0, 1, 0},
    // Horizontal direction: the column runs up; cell (0, 1) hinges on its bottom edge y = 0.
    {"side2_bottom", 0, false, false, 0, 2, 1, 0.6f,
     {-0.5f, 0.5f, 0.5f, -0.5f}, {0, 0, 0.5f, 0.5f}, {false, false, true, true}, 0, 1, 0, -1},
    // The column mirrored: cell (0, 0) starts second and hinges on its top edge y = 0.
    {"side3_top", 0, false, true, 0, 3, 0, 0.6f,
     {-0.5f, 0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, 0, 0}, {true, true, false, false}, 0, -1, 0, 1},
    // Ease out: b = 1 - 0.4^2.
    {"side3_top_ease_out", 0, false, true, 2, 3, 0, 0.84f,
     {-0.5f, 0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, 0, 0}, {true, true, false, false}, 0, -1, 0, 1},
};

void PrintTo(const FoldTurnCase& c, std::ostream* os) { *os << c.name; }

class K3ObjectFoldTurn : public ::testing::TestWithParam<FoldTurnCase> {};

}  // namespace

TEST_P(K3ObjectFoldTurn, TheLaterCellTurnsAboutTheEdgeItSharesWithTheEarlierOne) {
  const FoldTurnCase& c = GetParam();
  K3ObjectFoldData d;
  d.type = 1;
  d.direction = c.direction;
  d.overlap = 0.0f;
  d.fadeInFraction = 1.0f;  // opacity = out-progress
  d.flipHorizontal = c.flipHorizontal;
  d.flipVertical = c.flipVertical;
  d.foldCurve = c.curve;
  d.cellsAcross = c.direction == 1 ? 2 : 1;
  d.cellsUp = c.direction == 1 ? 1 : 2;
  d.range = KRange(0.0f, 0.8f);
  K3ObjectFoldData statusBlock = d;
  K3ObjectFold mesh(d);

  K3ObjectFold map(statusBlock);
  map.CreateMap(statusBlock);
  const int ti = c.direction == 1 ? c.polygon : 0, tj = c.direction == 1 ? 0 : c.polygon;
  EXPECT_EQ(map.GetStatus(statusBlock, ti, tj).fromSide, c.side);
  EXPECT_FALSE(map.GetStatus(statusBlock, ti, tj).noFrom);
  EXPECT_NEAR(map.GetStatus(statusBlock, ti, tj).outProgress, c.b, 1e-5f);

  ASSERT_EQ(mesh.GetPolyCount(), 2);
  // The flat cell lies on the six grid vertices; the turning one on four of its own.
  ASSERT_EQ(mesh.GetVertexCount(), 10);
  const K3Poly* turning = mesh.GetPoly(c.polygon);
  const float angle = 3.14159265358979f * (1.0f - c.b);
  const float cs = std::cos(angle), sn = std::sin(angle);
  for (int k = 0; k < 4; ++k) {
    const K3Vertex* v = mesh.GetVertex(turning->vertices[size_t(k)]);
    EXPECT_GE(turning->vertices[size_t(k)], 6);
    float ex = c.x[k], ey = c.y[k], ez = 0.0f;
    if (c.far[k]) {
      // Half a unit from the hinge: 0.5 cos along the cell, 0.5 sin up.
      ex = c.x[k] - c.dx * 0.5f + c.dx * 0.5f * cs;
      ey = c.y[k] - c.dy * 0.5f + c.dy * 0.5f * cs;
      ez = 0.5f * sn;
    }
    EXPECT_NEAR(v->position.x, ex, 1e-5f) << "corner " << k;
    EXPECT_NEAR(v->position.y, ey, 1e-5f) << "corner " << k;
    EXPECT_NEAR(v->position.z, ez, 1e-5f) << "corner " << k;
    EXPECT_NEAR(v->color.a, c.b, 1e-5f);
    EXPECT_NEAR(v->color.r, c.b, 1e-5f);
    const KVector3& n = mesh.GetNormalVector(turning->GetNormal(k));
    EXPECT_NEAR(n.x, c.nx * sn, 1e-5f) << "corner " << k;
    EXPECT_NEAR(n.y, c.ny * sn, 1e-5f) << "corner " << k;
    EXPECT_NEAR(n.z, cs, 1e-5f) << "corner " << k;
  }
  // The other cell is the flat grid quad, fully opaque.
  const K3Poly* flat = mesh.GetPoly(1 - c.polygon);
  for (int k = 0; k < 4; ++k) {
    EXPECT_LT(flat->vertices[size_t(k)], 6);
    EXPECT_EQ(mesh.GetVertex(flat->vertices[size_t(k)])->position.z, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, K3ObjectFoldTurn, ::testing::ValuesIn(kFoldTurnCases),
                         [](const ::testing::TestParamInfo<FoldTurnCase>& info) {
                           return std::string(info.param.name);
                         });
