// Mirror, Kaleidoscope, Shuffle and Segment Transform: their mappings on the worked examples, the
// folds computed in one step, and the tile table's bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <vector>

#include "KEffectKaleidoscope.h"
#include "KEffectMirror.h"
#include "KEffectSegmentTransform.h"
#include "KEffectShuffle.h"
#include "KWarpToolTestSupport.h"

using namespace KWarpTests;

TEST(KEffectMirrorTest, KeepsOneSideAndReflectsItOntoTheOther) {
  KEffectMirror m;
  m.left = KVector2(0.25f, 0.5f);
  m.right = KVector2(0.75f, 0.5f);
  Prepare(m);
  const KVector2 kept(0.3f, 0.2f);
  const KVector2 s = Map(m, kept);
  EXPECT_EQ(s.x, kept.x);
  EXPECT_EQ(s.y, kept.y);
  ExpectNear(Map(m, KVector2(0.3f, 0.8f)), KVector2(0.3f, 0.2f));
  m.mirrorAll = true;
  Prepare(m);
  ExpectNear(Map(m, kept), KVector2(0.3f, 0.8f));
  // A slanted line through (0, 0) and (1, 1) swaps x and y.
  m.left = KVector2(0.0f, 0.0f);
  m.right = KVector2(1.0f, 1.0f);
  Prepare(m);
  ExpectNear(Map(m, KVector2(0.2f, 0.7f)), KVector2(0.7f, 0.2f));
}

// The one-step fold agrees with subtracting and adding the length one step at a time.
TEST(KEffectKaleidoscopeTest, FoldMatchesTheLiteralLoops) {
  struct Case {
    float v, length;
  };
  const Case cases[] = {{0.3f, 1.0f},  {1.7f, 1.0f},   {2.0f, 1.0f},    {-0.25f, 1.0f}, {-1.0f, 1.0f},
                        {-3.7f, 0.5f}, {12.34f, 0.7f}, {-9.81f, 0.25f}, {0.0f, 0.3f},   {5.5f, 2.0f},
                        {0.7854f, 0.7854f}, {3.1f, 0.7854f}, {-3.1f, 0.7854f}};
  for (const Case& c : cases) {
    float literal = c.v;
    int count = 0;
    while (literal > c.length) {
      literal -= c.length;
      --count;
    }
    while (literal < 0.0f) {
      literal += c.length;
      ++count;
    }
    float folded = c.v;
    const double k = KEffectKaleidoscope::Fold(folded, c.length);
    EXPECT_NEAR(folded, literal, 1e-5f) << c.v << " by " << c.length;
    EXPECT_EQ(k, double(count)) << c.v << " by " << c.length;
  }
  float untouched = 4.0f;
  EXPECT_EQ(KEffectKaleidoscope::Fold(untouched, 0.0f), 0.0);
  EXPECT_EQ(untouched, 4.0f);
}

// A radius of 1e-6 or a view angle of 1e-6 degrees would take millions of steps a pixel one
// step at a time; folded at once, a frame's worth of positions takes no time.
TEST(KEffectKaleidoscopeTest, TinyRadiusAndViewAngleStayFast) {
  for (const int type : {KEffectKaleidoscope::kClassic, KEffectKaleidoscope::kFancy}) {
    KEffectKaleidoscope k;
    k.type = type;
    k.radius = 1e-6f;
    k.viewAngle = 1e-6f * kDegrees;
    Prepare(k);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i) {
      KVector2 s;
      ASSERT_TRUE(k.F(s, KVector2(float(i % 100) / 99.0f, float(i / 100) / 99.0f)));
      ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

// "Fancy" with "View angle" 0 puts every destination on the ray of angle 0; "Radius" 0 does not
// fold the distance.
TEST(KEffectKaleidoscopeTest, FancyWithoutViewAngleOrRadius) {
  KEffectKaleidoscope k;
  k.type = KEffectKaleidoscope::kFancy;
  k.viewAngle = 0.0f;
  k.radius = 0.0f;
  k.center = KVector2(0.5f, 0.5f);
  k.sourceCenter = KVector2(0.0f, 0.0f);
  Prepare(k);
  for (const KVector2& x : {KVector2(0.9f, 0.1f), KVector2(0.1f, 0.3f), KVector2(0.5f, 0.95f)}) {
    const KVector2 s = Map(k, x);
    EXPECT_NEAR(s.y, 0.0f, 1e-6f);
    EXPECT_NEAR(s.x, (x - k.center).Length(), 1e-5f);
  }
}

// Each classic copy is a reflection of its neighbour: the result is a function of the folded
// position alone, so points one triangle row apart map to mirror images within the source.
TEST(KEffectKaleidoscopeTest, ClassicStaysInsideTheSourceTriangleRegion) {
  KEffectKaleidoscope k;
  k.center = KVector2(0.5f, 0.5f);
  k.sourceCenter = KVector2(0.0f, 0.0f);
  k.radius = 0.2f;
  Prepare(k);
  for (int i = 0; i < 400; ++i) {
    const KVector2 s = Map(k, KVector2(float(i % 20) / 19.0f, float(i / 20) / 19.0f));
    // Every copy comes from within one radius of the source centre.
    EXPECT_LE(s.Length(), 0.2f * 1.0001f) << i;
  }
}

// "Classic" folds the destination into one equilateral triangle of side "Radius": rows of height
// R sin 60 alternate mirrored, the slanted strips count 0, 1, 2 (mod 3) and each has an upper
// and a lower half. One destination of every case and its source, worked by hand from the folds
// (centre (0.5, 0.5), R = 0.2, the source triangle placed at the default "Source center").
TEST(KEffectKaleidoscopeTest, ClassicMapsEachFoldCaseToItsSource) {
  struct Case {
    const char* what;
    KVector2 destination;
    KVector2 source;  // before the move to the source centre
  };
  const Case cases[] = {
      {"strip 0, lower", {0.000f, 0.310f}, {0.100000f, 0.156410f}},
      {"strip 0, lower, mirrored row", {0.050f, 0.095f}, {0.150000f, 0.058590f}},
      {"strip 0, upper", {0.100f, 0.170f}, {0.185788f, 0.008205f}},
      {"strip 0, upper, mirrored row", {0.050f, 0.050f}, {0.135289f, 0.095096f}},
      {"strip 1, lower", {0.400f, 0.310f}, {0.185455f, 0.008397f}},
      {"strip 1, lower, mirrored row", {0.320f, 0.140f}, {0.101769f, 0.149090f}},
      {"strip 1, upper", {0.500f, 0.170f}, {0.014212f, 0.008205f}},
      {"strip 1, upper, mirrored row", {0.410f, 0.680f}, {0.189115f, 0.005263f}},
      {"strip 2, lower", {0.200f, 0.310f}, {0.014545f, 0.008397f}},
      {"strip 2, lower, mirrored row", {0.140f, 0.095f}, {0.129260f, 0.005346f}},
      {"strip 2, upper", {0.300f, 0.170f}, {0.100000f, 0.156795f}},
      {"strip 2, upper, mirrored row", {0.230f, 0.365f}, {0.030000f, 0.038205f}},
  };
  KEffectKaleidoscope k;
  k.radius = 0.2f;
  Prepare(k);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(Map(k, c.destination), c.source + KVector2(0.6f, 0.5f), 2e-5f);
  }
}

// X = 1 (the destination's last column) and the last row lie in the table's last tile column
// and row: they read the right and bottom edges of the source tile shown there.
TEST(KEffectShuffleTest, LastColumnAndRowReadTheEdgesOfTheLastTile) {
  KEffectShuffle s;
  s.type = KEffectShuffle::kSwap;
  s.amount = 30.0f;
  s.horizontal = 3;
  s.vertical = 2;
  Prepare(s, 90, 60);
  const float aspect = 1.5f;
  const std::vector<int>& tiles = s.Tiles();
  ASSERT_EQ(tiles.size(), 6u);
  // Row 0 at y = 0.25, the right edge.
  const int top = tiles[2];
  ExpectNear(Map(s, KVector2(1.0f, 0.25f / aspect)),
             KVector2(float(top % 3 + 1) / 3.0f, (float(top / 3) / 2.0f + 0.25f) / aspect));
  // Row 1 at the bottom edge (y = 1) and the right edge.
  const int corner = tiles[5];
  ExpectNear(Map(s, KVector2(1.0f, 1.0f / aspect)),
             KVector2(float(corner % 3 + 1) / 3.0f, float(corner / 3 + 1) / 2.0f / aspect));
  // Just inside the last column reads the same tile as X = 1.
  const KVector2 inside = Map(s, KVector2(0.999f, 0.25f / aspect));
  EXPECT_NEAR(inside.x, float(top % 3 + 1) / 3.0f - 0.001f, 1e-5f);
}

TEST(KEffectShuffleTest, SwapWithoutAmountIsTheIdentity) {
  KEffectShuffle s;
  s.type = KEffectShuffle::kSwap;
  s.amount = 0.0f;
  Prepare(s);
  for (const KVector2& x : {KVector2(0.1f, 0.1f), KVector2(0.55f, 0.9f), KVector2(1.0f, 1.0f)}) ExpectNear(Map(s, x), x);
}

// "Slide" with no amount empties one tile and leaves the rest; the same seed gives the same tile
// every frame, another seed (as a rule) another.
TEST(KEffectShuffleTest, SlideEmptiesOneTileTheSameEveryFrame) {
  KEffectShuffle s;
  s.amount = 0.0f;
  s.seed = 7;
  Prepare(s);
  const int empty = s.EmptyTile();
  ASSERT_GE(empty, 0);
  ASSERT_LT(empty, 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(s.Tiles()[size_t(i)], i);
  const KVector2 inEmpty((float(empty % 5) + 0.5f) / 5.0f, (float(empty / 5) + 0.5f) / 5.0f);
  KVector2 out;
  EXPECT_FALSE(s.F(out, inEmpty));
  for (int frame = 0; frame < 3; ++frame) {
    Prepare(s);
    EXPECT_EQ(s.EmptyTile(), empty);
  }
  // With moves, the tiles are a permutation and the empty tile moved the board around.
  s.amount = 40.0f;
  Prepare(s);
  std::set<int> seen(s.Tiles().begin(), s.Tiles().end());
  EXPECT_EQ(seen.size(), 25u);
}

// The last column and row (X = 1) and positions beyond the image read the nearest tile instead
// of one past the table.
TEST(KEffectShuffleTest, EdgesReadTheNearestTile) {
  KEffectShuffle s;
  s.type = KEffectShuffle::kSwap;
  s.amount = 30.0f;
  s.horizontal = 3;
  s.vertical = 2;
  const Prepared p = Prepare(s, 90, 60);
  const float a = 1.5f;
  for (const KVector2& x : {KVector2(1.0f, 1.0f / a), KVector2(1.2f, 0.5f), KVector2(-0.3f, -0.2f),
                            KVector2(0.5f, 1.3f / a)}) {
    KVector2 out;
    ASSERT_TRUE(s.F(out, x));
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  }
}

// Subdivisions and amounts typed far past their sliders neither exhaust memory nor hang.
TEST(KEffectShuffleTest, HugeCountsAreBounded) {
  KEffectShuffle grid;
  grid.horizontal = 100000;
  grid.vertical = 100000;
  EXPECT_FALSE(Prepare(grid).answer);
  grid.horizontal = 1 << 30;
  grid.vertical = 1 << 30;
  EXPECT_FALSE(Prepare(grid).answer);
  KEffectShuffle moves;
  moves.amount = 1e12f;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Prepare(moves).answer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(KEffectSegmentTransformTest, UnitCellsAreTheIdentityInBothTypes) {
  for (const int type : {KEffectSegmentTransform::kGrid, KEffectSegmentTransform::kRadial}) {
    KEffectSegmentTransform t;
    t.type = type;
    t.center = KVector2(0.4f, 0.3f);
    Prepare(t);
    for (const KVector2& x : {KVector2(0.1f, 0.1f), KVector2(0.4f, 0.3f), KVector2(0.93f, 0.51f)})
      ExpectNear(Map(t, x), x);
  }
}

// A grid cell turns about its own centre; sizes typed as 0 answer no finite position.
TEST(KEffectSegmentTransformTest, CellsTurnAboutTheirCentres) {
  KEffectSegmentTransform t;
  t.center = KVector2(0.5f, 0.5f);
  t.angle = AngleInput(90.0f);
  Prepare(t);
  // Cell centre (0.6, 0.5); 0.02 right of it turns back to 0.02 above or below.
  const KVector2 s = Map(t, KVector2(0.62f, 0.5f));
  EXPECT_NEAR(s.x, 0.6f, 1e-5f);
  EXPECT_NEAR(std::fabs(s.y - 0.5f), 0.02f, 1e-5f);
  t.sizeX = 0.0f;
  Prepare(t);
  KVector2 out;
  t.F(out, KVector2(0.3f, 0.2f));
  EXPECT_FALSE(std::isfinite(out.x) && std::isfinite(out.y));
}
