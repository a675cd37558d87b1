// Scan conversion: flattening into edge tables, coverage per sub-sampling factor, the winding
// rules and point modes, regions and pixel aspect, the black matte, and shapes with bad
// coordinates or open contours.
#include "KImageChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include "KImageChannelTestSupport.h"
#include "KShapeEdgeTable.h"

using namespace channeltest;

namespace {

// Non-finite values for building vertices that ConvertTo must drop and that ShapeFill must either
// skip or pull in.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Fills shape into a new channel over the whole image.
std::unique_ptr<KImageChannel> Fill(KImage* image, const KShape& shape, int N, int rule) {
  // The null region makes the buffer cover the whole image. The returned channel keeps its own
  // coverage, which the tests read back through At and Coverage.
  auto channel = std::make_unique<KImageChannel>(image, N, nullptr, true);
  channel->ShapeFill(&shape, rule, nullptr);
  return channel;
}

// The flattened tables of a shape, with each point's ring neighbours looked up by point.
struct Tables : ShapeEdgeTables {
  ShapeTableStatus status;
  // Keyed by point index, so a point that appeared twice in the indices would keep only its last
  // pair of neighbours.
  std::map<int, std::pair<int, int>> links;  // point -> (previous, next)

  // status is declared before links, so ConvertTo runs first, with offset 0, 0 and the same scale
  // on both axes. The body then reads indices that are already filled.
  Tables(const KShape& s, int steps, float scale = 1.0f) : status(s.ConvertTo(*this, 0.0f, 0.0f, scale, scale, steps)) {
    for (int i = 0; i < count; ++i) links[indices[i].point] = {indices[i].previous, indices[i].next};
  }
  // Every neighbour inside the table, and every next link answered by the matching previous.
  void ExpectRings() const {
    for (const auto& [p, pn] : links) {
      ASSERT_GE(pn.first, 0);
      ASSERT_LT(pn.first, count);
      ASSERT_GE(pn.second, 0);
      ASSERT_LT(pn.second, count);
      EXPECT_EQ(links.at(pn.second).first, p);
    }
    // The indices must be in row order, with ties allowed; the scanner walks them from top to
    // bottom.
    for (int i = 1; i < count; ++i) EXPECT_LE(indices[i - 1].row, indices[i].row);
  }
};

}  // namespace

TEST(KImageChannelTest, SquareCoverageAtEightSubSamples) {
  auto image = NewImage(100, 100);
  KShape square;
  AddRect(square, 0.0f, 0.0f, 0.25f, 0.25f);
  const auto channel = Fill(image.get(), square, 8, 0);
  // Sub-row 0 has no active edge (the bottom row truncates to 0), so row 0 gets 7 of 8.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // The first row holds 7 of 8 sub-rows: 255 × 7 / 8 = 223.125, truncated to 223. The strip
      // ends at x and y = 25.
      const int expected = (x < 25 && y < 25) ? (y == 0 ? 223 : 255) : 0;
      ASSERT_EQ(At(*channel, x, y), expected) << x << ", " << y;
    }
}

TEST(KImageChannelTest, PartialCoveragePerSubSampling) {
  // A strip half a pixel wide over the first column of a 10 x 10 image.
  const struct {
    int N;
    int expected;
  } cases[] = {{1, 255}, {2, 127}, {3, 170}, {4, 127}, {8, 127}, {16, 127}};
  auto image = NewImage(10, 10);
  KShape strip;
  AddRect(strip, 0.0f, 0.0f, 0.05f, 1.0f);
  // Each expected value is 255 times the covered share, truncated. For N = 8, 4 of 8 gives 127.5,
  // stored as 127. For N = 3, 2 of 3 gives 170. For N = 1 the single sample counts the pixel as
  // fully covered.
  for (const auto& c : cases) {
    const auto channel = Fill(image.get(), strip, c.N, 0);
    EXPECT_EQ(At(*channel, 0, 1), c.expected) << "N = " << c.N;
    EXPECT_EQ(At(*channel, 1, 1), 0) << "N = " << c.N;
  }
}

TEST(KImageChannelTest, WindingRulesAndPointModes) {
  const struct {
    const char* name;
    int rule;
    ShapeWindingMode modeA, modeB;
    bool reverseB;
    int onlyA, overlap, onlyB;
  } cases[] = {
      {"even-odd", 0, SWM_Rule, SWM_Rule, false, 255, 0, 255},
      {"non-zero", 1, SWM_Rule, SWM_Rule, false, 255, 255, 255},
      {"even-odd, opposite", 0, SWM_Rule, SWM_Rule, true, 255, 0, 255},
      {"non-zero, opposite", 1, SWM_Rule, SWM_Rule, true, 255, 0, 255},
      {"subtract, even-odd", 0, SWM_Rule, SWM_Subtract, false, 255, 0, 0},
      {"subtract, non-zero", 1, SWM_Rule, SWM_Subtract, false, 255, 0, 0},
      {"outline under even-odd", 0, SWM_NonZero, SWM_NonZero, false, 255, 255, 255},
  };
  auto image = NewImage(40, 40);
  // A spans 0.1 to 0.5 and B spans 0.3 to 0.7 of 40 pixels. Pixel 8 lies only in A, 16 in both, 26
  // only in B, and (35, 5) in neither. Reversing B makes its winding cancel A's under non-zero.
  // Subtract removes B's area from everything, including the overlap.
  for (const auto& c : cases) {
    KShape s;
    AddRect(s, 0.1f, 0.1f, 0.5f, 0.5f, false, c.modeA);
    AddRect(s, 0.3f, 0.3f, 0.7f, 0.7f, c.reverseB, c.modeB);
    const auto channel = Fill(image.get(), s, 8, c.rule);
    EXPECT_EQ(At(*channel, 8, 8), c.onlyA) << c.name;
    EXPECT_EQ(At(*channel, 16, 16), c.overlap) << c.name;
    EXPECT_EQ(At(*channel, 26, 26), c.onlyB) << c.name;
    EXPECT_EQ(At(*channel, 35, 5), 0) << c.name;
  }
}

// A null image is enough here, because only the selector-to-rule mapping is checked. Selector 1
// gives rule 0; every other selector, and a null style, gives rule 1.
TEST(KImageChannelTest, StyleRuleSelector) {
  KImageChannel channel(nullptr, 8, nullptr, false);
  const struct {
    int selector, rule;
  } cases[] = {{1, 0}, {0, 1}, {2, 1}, {-1, 1}};
  for (const auto& c : cases) {
    KFillStyle style;
    style.rule = c.selector;
    EXPECT_EQ(channel.SetStyleFill(&style), c.rule) << c.selector;
    EXPECT_EQ(channel.winding, c.rule);
  }
  EXPECT_EQ(channel.SetStyleFill(nullptr), 1);
}

TEST(KImageChannelTest, NothingToDrawClearsTheBuffer) {
  auto image = NewImage(20, 20);
  KShape square, empty, farAway, below;
  AddRect(square, 0.0f, 0.0f, 1.0f, 1.0f);
  AddRect(farAway, 2.0f, 2.0f, 3.0f, 3.0f);
  AddRect(below, -3.0f, -3.0f, -2.0f, -2.0f);
  const KShape* shapes[] = {&empty, &farAway, &below, nullptr};
  // The list includes an empty shape, shapes wholly to the right of and below the image, and a
  // null pointer. Each must reset the coverage left by the full square to zero for every N.
  for (const KShape* s : shapes) {
    for (const int N : {1, 4, 8}) {
      KImageChannel channel(image.get(), N, nullptr, true);
      channel.ShapeFill(&square, 0, nullptr);
      ASSERT_EQ(At(channel, 10, 10), 255);
      channel.ShapeFill(s, 0, nullptr);
      const auto c = Coverage(channel);
      EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0), 0) << "N = " << N;
    }
  }
}

TEST(KImageChannelTest, RegionAndPixelAspectPlaceTheCoverage) {
  // A buffer over part of the image: buffer (0, 0) is pixel (50, 50).
  auto image = NewImage(100, 100);
  // 0.5 to 0.74 of 100 pixels gives columns 50 to 74 inclusive, so 25 wide. The origins of -50
  // shift the shape's pixel coordinates into the buffer.
  const KImageRegion region(0.5, 0.5, 0.74, 0.74);
  KImageChannel channel(image.get(), 8, &region, true);
  ASSERT_EQ(channel.width, 25);
  ASSERT_EQ(channel.height, 25);
  EXPECT_EQ(channel.originX, -50);
  EXPECT_EQ(channel.originY, -50);
  KShape square;
  AddRect(square, 0.5f, 0.5f, 0.75f, 0.75f);
  // The square covers the whole buffer, so only buffer row 0 falls short, at 223, as in the first
  // test.
  channel.ShapeFill(&square, 0, nullptr);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(At(channel, x, y), y == 0 ? 223 : 255) << x << ", " << y;

  // Pixels twice as wide as high: y counts in image widths scaled by the aspect.
  auto wide = NewImage(40, 40, Depth::Int16, 2.0, 1.0);
  KShape quarter;
  AddRect(quarter, 0.0f, 0.0f, 0.25f, 0.25f);
  // With the aspect of 2 to 1, the quarter square covers 10 columns but 20 rows. Hence (9, 19) is
  // inside, while column 10 and row 20 are outside.
  const auto stretched = Fill(wide.get(), quarter, 8, 0);
  EXPECT_EQ(At(*stretched, 9, 19), 255);
  EXPECT_EQ(At(*stretched, 10, 10), 0);
  EXPECT_EQ(At(*stretched, 5, 20), 0);
}

TEST(KImageChannelTest, CurvesAreFlattenedBeforeScanning) {
  // A circle of radius 0.25 as four cubic segments on a 64 x 32 image: about pi 16^2 pixels.
  auto image = NewImage(64, 32);
  KShape circle;
  // k is the usual cubic constant for a quarter circle. On a width of 64, r is 16 pixels and the
  // centre (0.5, 0.25) is pixel (32, 16), so the expected area is π × 256 ≈ 804, within 8.
  const float r = 0.25f, k = 0.5522847f * r, cx = 0.5f, cy = 0.25f;
  circle.MoveTo(KVector2(cx + r, cy));
  circle.BezierTo(KVector2(cx + r, cy + k), KVector2(cx + k, cy + r), KVector2(cx, cy + r));
  circle.BezierTo(KVector2(cx - k, cy + r), KVector2(cx - r, cy + k), KVector2(cx - r, cy));
  circle.BezierTo(KVector2(cx - r, cy - k), KVector2(cx - k, cy - r), KVector2(cx, cy - r));
  circle.BezierTo(KVector2(cx + k, cy - r), KVector2(cx + r, cy - k), KVector2(cx + r, cy), true);
  const auto channel = Fill(image.get(), circle, 8, 0);
  const auto c = Coverage(*channel);
  const double area = std::accumulate(c.begin(), c.end(), 0.0) / 255.0;
  EXPECT_NEAR(area, 3.14159265 * 16.0 * 16.0, 8.0);
  EXPECT_EQ(At(*channel, 32, 16), 255);
  EXPECT_EQ(At(*channel, 2, 2), 0);
}

TEST(KImageChannelTest, ConvertToFlattensAndLinksEveryContourIntoARing) {
  // A line, then a cubic of 4 samples back to the start: 5 - 3 + 4 points.
  KShape curve;
  curve.MoveTo(KVector2(0, 0));
  curve.LineTo(KVector2(8, 0));
  curve.BezierTo(KVector2(8, 8), KVector2(0, 8), KVector2(0, 4), true);
  {
    // The previous neighbour of point 0 is 5, the curve's last sample at (0, 4). The cubic's end
    // closes the ring onto the move.
    const Tables t(curve, 4);
    ASSERT_EQ(t.count, 6);
    EXPECT_FLOAT_EQ(t.points[5].x, 0.0f);
    EXPECT_NEAR(t.points[5].y, 4.0f, 1e-5f);
    EXPECT_EQ(t.links.at(0).first, 5);
    t.ExpectRings();
  }
  // An open contour and a closed one: each becomes its own ring, none reaches outside.
  KShape mixed;
  AddPolygon(mixed, {{0, 0}, {4, 0}, {4, 4}}, false);
  AddPolygon(mixed, {{10, 0}, {14, 0}, {14, 4}}, true);
  {
    // Points 0 to 2 are the open triangle and 3 to 5 are the closed one. Each links back to its
    // own first point, so the open contour is also a closed ring and no link crosses between
    // contours.
    const Tables t(mixed, 4);
    ASSERT_EQ(t.count, 6);
    EXPECT_EQ(t.links.at(0), std::make_pair(2, 1));
    EXPECT_EQ(t.links.at(2), std::make_pair(1, 0));
    EXPECT_EQ(t.links.at(3), std::make_pair(5, 4));
    t.ExpectRings();
  }
}

TEST(KImageChannelTest, ConvertToLeavesOutPointsThatAreNotFinite) {
  const struct {
    const char* name;
    std::vector<KVector2> corners;
    float scale;
    int count;
  } cases[] = {
      {"NaN vertex", {{0, 0}, {kNaN, 1}, {1, 1}, {1, 0}}, 1.0f, 3},
      {"infinite first vertex", {{kInf, 0}, {1, 1}, {2, 0}}, 1.0f, 2},
      {"overflow on scaling", {{0, 0}, {3e38f, 1}, {1, 1}}, 100.0f, 2},
      {"all bad", {{kNaN, kNaN}, {-kInf, 0}}, 1.0f, 0},
  };
  // Expected counts: the NaN vertex drops to 3 points, and the infinite first vertex to 2. 3e38 ×
  // 100 overflows to infinity and is dropped. When every point is bad, the count is 0 and there
  // are no rings to check.
  for (const auto& c : cases) {
    KShape s;
    AddPolygon(s, c.corners);
    const Tables t(s, 4, c.scale);
    EXPECT_EQ(t.count, c.count) << c.name;
    if (t.count > 0) t.ExpectRings();
    for (int i = 0; i < t.count; ++i) {
      EXPECT_TRUE(std::isfinite(t.points[i].x) && std::isfinite(t.points[i].y)) << c.name;
    }
  }
}

TEST(KImageChannelTest, ConvertToSurvivesMalformedCurveChains) {
  // A quadratic control point whose end is a line point, and a cubic that stops after one point.
  KShape conic;
  conic.MoveTo(KVector2(0, 0));
  conic.AddPoint(new KShapePoint(1, 1, SPT_Conic, false));
  conic.LineTo(KVector2(2, 0));
  // The conic control point, followed by a line point instead of an end, still gives a table of 9
  // linked points with 8 steps.
  const Tables a(conic, 8);
  EXPECT_EQ(a.count, 9);
  a.ExpectRings();

  KShape cubic;
  cubic.MoveTo(KVector2(0, 0));
  cubic.LineTo(KVector2(1, 0));
  cubic.AddPoint(new KShapePoint(2, 2, SPT_Bezier, false));
  // The cubic that ends after one control point leaves 2 points. The rings must still hold.
  const Tables b(cubic, 8);
  EXPECT_EQ(b.count, 2);
  b.ExpectRings();
}

TEST(KImageChannelTest, AFlatteningPastTheBoundIsRefusedAndClearsTheChannel) {
  // 65,537 cubics at 1,024 samples each flatten into one point more than a move and 2^26.
  auto image = NewImage(1024, 4);
  KShape curves;
  curves.MoveTo(KVector2(0, 0));
  for (int i = 0; i < 65537; ++i) curves.BezierTo(KVector2(0.5f, 0.001f), KVector2(0.5f, 0.002f), KVector2(0, 0.003f));
  ASSERT_GT(1 + 65537 * int64_t(1024), KShape::kMaxFlatPoints);
  const Tables t(curves, 1024);
  // A refused flattening leaves an empty table with null points rather than a partial one.
  EXPECT_EQ(t.status, STS_TooLarge);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.points, nullptr);

  KShape square;
  AddRect(square, 0.0f, 0.0f, 0.5f, 0.004f);
  KImageChannel channel(image.get(), 8, nullptr, true);
  EXPECT_EQ(channel.ShapeFill(&square, 0, nullptr), STS_Made);
  ASSERT_GT(At(channel, 100, 2), 0);
  // ShapeFill passes the refusal on as its status and clears the square's earlier coverage,
  // instead of keeping it.
  EXPECT_EQ(channel.ShapeFill(&curves, 0, nullptr), STS_TooLarge);
  const auto cleared = Coverage(channel);
  EXPECT_EQ(std::accumulate(cleared.begin(), cleared.end(), 0), 0);
}

TEST(KImageChannelTest, BadVerticesAreSkippedOrPulledIn) {
  auto image = NewImage(100, 100);
  KShape clean;
  AddRect(clean, 0.0f, 0.0f, 0.25f, 0.25f);
  const auto expected = Coverage(*Fill(image.get(), clean, 8, 0));
  // Each bad vertex sits between two corners of the square. Skipping it must give exactly the
  // clean square's coverage.
  for (const float bad : {kNaN, kInf, -kInf}) {
    KShape s;
    AddPolygon(s, {{0, 0}, {0.25f, 0}, {bad, bad}, {0.25f, 0.25f}, {0, 0.25f}});
    EXPECT_EQ(Coverage(*Fill(image.get(), s, 8, 0)), expected) << bad;
  }

  // A band that runs far out to the right fills to the image's edge; one that runs out to the
  // left leaves the picture empty; one that runs far up fills its columns to the top.
  auto small = NewImage(20, 20);
  KShape right, left, up;
  AddPolygon(right, {{0, 0.1f}, {1e30f, 0.1f}, {1e30f, 0.2f}, {0, 0.2f}});
  AddPolygon(left, {{0, 0.1f}, {0, 0.2f}, {-1e30f, 0.2f}, {-1e30f, 0.1f}});
  AddPolygon(up, {{0.1f, 0}, {0.2f, 0}, {0.2f, 1e30f}, {0.1f, 1e30f}});
  for (const int N : {1, 8}) {
    // 0.1 to 0.2 of 20 pixels puts the band on rows 2 to 4; the checks read row 3 and the clear
    // row 0.
    const auto r = Fill(small.get(), right, N, 0);
    EXPECT_EQ(At(*r, 0, 3), 255);
    EXPECT_EQ(At(*r, 19, 3), 255);
    EXPECT_EQ(At(*r, 10, 0), 0);
    const auto l = Coverage(*Fill(small.get(), left, N, 0));
    EXPECT_EQ(std::accumulate(l.begin(), l.end(), 0), 0);
    const auto u = Fill(small.get(), up, N, 0);
    EXPECT_EQ(At(*u, 3, 19), 255);
    EXPECT_EQ(At(*u, 3, 10), 255);
    EXPECT_EQ(At(*u, 5, 10), 0);
  }
}

// An open contour is filled as if closed back to its first point. In mixed, it is filled without
// joining the rectangle that follows it.
TEST(KImageChannelTest, OpenContoursAreFilledAsClosedOnThemselves) {
  auto image = NewImage(20, 20);
  KShape open, mixed;
  AddPolygon(open, {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, false);
  AddPolygon(mixed, {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, false);
  AddRect(mixed, 0.05f, 0.6f, 0.3f, 0.95f);
  for (const int N : {1, 3, 8}) {
    const auto a = Fill(image.get(), open, N, 0);
    EXPECT_EQ(At(*a, 15, 5), 255) << N;  // below the diagonal
    EXPECT_EQ(At(*a, 5, 15), 0) << N;    // above it
    const auto b = Fill(image.get(), mixed, N, 0);
    EXPECT_EQ(At(*b, 15, 5), 255) << N;
    EXPECT_EQ(At(*b, 3, 15), 255) << N;  // the closed rectangle
  }
}

TEST(KImageChannelTest, SubSamplingIsBroughtIntoRange) {
  auto image = NewImage(10, 10);
  KShape all;
  AddRect(all, -1.0f, -1.0f, 2.0f, 2.0f);
  // -3, 0 and 1000 must each end up between 1 and kMaxSubSampling, and a full-cover shape must
  // still give 255.
  for (const int N : {-3, 0, 1000}) {
    KImageChannel channel(image.get(), N, nullptr, true);
    EXPECT_GE(channel.subSamplingX, 1);
    EXPECT_LE(channel.subSamplingX, KImageChannel::kMaxSubSampling);
    channel.ShapeFill(&all, 0, nullptr);
    EXPECT_EQ(At(channel, 5, 5), 255) << N;
  }
}

TEST(KImageChannelTest, AbortLeavesTheBufferAsItWas) {
  auto image = NewImage(20, 20);
  KShape square, other;
  AddRect(square, 0.0f, 0.0f, 0.5f, 0.5f);
  AddRect(other, 0.0f, 0.0f, 1.0f, 1.0f);
  KImageChannel channel(image.get(), 8, nullptr, true);
  channel.ShapeFill(&square, 0, nullptr);
  const auto before = Coverage(channel);
  // A non-zero flag, set before the call, makes ShapeFill stop without touching the buffer it
  // already holds.
  int abort = 1;
  channel.ShapeFill(&other, 0, &abort);
  EXPECT_EQ(Coverage(channel), before);
}

// SimpleShapeFill writes into the image itself: colour 0 everywhere, with the coverage as 16-bit
// alpha. The inverted form uses 65535 minus it. The earlier pixels (1, 2, 3, 4) must leave no
// trace.
TEST(KImageChannelTest, SimpleShapeFillWritesABlackMatte) {
  auto image = NewImage(20, 20);
  KShape square, empty;
  AddRect(square, 0.0f, 0.0f, 0.5f, 0.5f);
  const struct {
    int N;
    bool invert;
    uint32_t inside, outside, firstRow;
  } cases[] = {
      {8, false, 65535, 0, 56 * 65535 / 64},
      {8, true, 0, 65535, 65535 - 56 * 65535 / 64},
      {4, false, 65535, 0, 12 * 65535 / 16},
      {1, false, 65535, 0, 0},
  };
  for (const auto& c : cases) {
    KImageTests::SetAll(*image, KImageTests::Px(1, 2, 3, 4));
    KImageChannel channel(image.get(), c.N, nullptr, false);
    channel.SimpleShapeFill(&square, c.invert, 0, nullptr);
    const auto in = KImageTests::ReadInt(*image, 5, 5);
    EXPECT_EQ(in.A, c.inside) << c.N << c.invert;
    EXPECT_EQ(in.R + in.G + in.B, 0u);
    EXPECT_EQ(KImageTests::ReadInt(*image, 15, 15).A, c.outside) << c.N << c.invert;
    EXPECT_EQ(KImageTests::ReadInt(*image, 5, 0).A, c.firstRow) << c.N << c.invert;
  }
  // An empty shape writes alpha 0, or 65535 when inverted, and colour 0.
  for (const bool invert : {false, true}) {
    KImageChannel channel(image.get(), 8, nullptr, false);
    channel.SimpleShapeFill(&empty, invert, 0, nullptr);
    const auto p = KImageTests::ReadInt(*image, 7, 7);
    EXPECT_EQ(p.A, invert ? 65535u : 0u);
    EXPECT_EQ(p.R, 0u);
  }
}
