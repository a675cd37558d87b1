// The two edge detectors as library functions, and the effect's inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KEffectEdge.h"
#include "KMessage.h"

namespace {

using Grey = std::vector<unsigned char>;
constexpr unsigned char kEdge = 0;

Grey Paint(int w, int h, const std::function<int(int, int)>& value) {
  Grey g(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g[size_t(y) * size_t(w) + size_t(x)] = (unsigned char)value(x, y);
  return g;
}

Grey Canny(const Grey& g, int w, int h, float low = 0.35f, float high = 0.75f) {
  Grey e(g.size(), 7);
  DoCanny(g.data(), h, w, 0.0f, low, high, e.data());
  return e;
}

Grey Rothwell(const Grey& g, int w, int h, float low = 13.0f, float alpha = 0.85f) {
  Grey e(g.size(), 7);
  DoRothwell(g.data(), w, h, low, alpha, e.data());
  return e;
}

bool IsEdge(const Grey& e, int w, int x, int y) { return e[size_t(y) * size_t(w) + size_t(x)] == kEdge; }

int EdgeCount(const Grey& e) {
  int n = 0;
  for (const unsigned char v : e) {
    EXPECT_TRUE(v == 0 || v == 255) << int(v);
    n += v == kEdge;
  }
  return n;
}

}  // namespace

TEST(KEffectEdgeTest, UniformAndTinyImagesHaveNoEdges) {
  struct Case {
    int w, h;
  } cases[] = {{20, 12}, {1, 9}, {9, 1}, {3, 3}, {2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const Grey flat = Paint(c.w, c.h, [](int, int) { return 140; });
    EXPECT_EQ(EdgeCount(Canny(flat, c.w, c.h)), 0);
    EXPECT_EQ(EdgeCount(Rothwell(flat, c.w, c.h)), 0);
    // Too small for any interior: even a step gives nothing.
    if (c.w < 4 || c.h < 4) {
      const Grey step = Paint(c.w, c.h, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
      EXPECT_EQ(EdgeCount(Canny(step, c.w, c.h)), 0);
    }
  }
}

// Canny: a one-pixel line in the column of the brighter area next to the step, rows 1 to rows-3.
TEST(KEffectEdgeTest, CannyMarksAVerticalStepOnItsBrightSide) {
  const int w = 16, h = 11, step = 7;
  for (const bool brightRight : {true, false}) {
    SCOPED_TRACE(brightRight ? "bright right" : "bright left");
    const Grey g = Paint(w, h, [&](int x, int) { return (x >= step) == brightRight ? 200 : 30; });
    const Grey e = Canny(g, w, h);
    const int column = brightRight ? step : step - 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(IsEdge(e, w, x, y), x == column && y >= 1 && y <= h - 3) << x << ", " << y;
  }
}

// Rothwell finds both sides of the step as edgels and thins them to one line; an "Alpha" of 1 or
// more puts each edgel's threshold at or above its own gradient, so it is never kept.
TEST(KEffectEdgeTest, RothwellThinsAVerticalStepToOneLine) {
  const int w = 16, h = 11, step = 7;
  const Grey g = Paint(w, h, [&](int x, int) { return x >= step ? 255 : 0; });
  const Grey e = Rothwell(g, w, h);
  for (int y = 1; y <= h - 2; ++y) {
    int inRow = 0;
    for (int x = 0; x < w; ++x) inRow += IsEdge(e, w, x, y);
    EXPECT_EQ(inRow, 1) << "row " << y;
    EXPECT_TRUE(IsEdge(e, w, step, y) || IsEdge(e, w, step - 1, y)) << "row " << y;
  }
  for (int x = 0; x < w; ++x) EXPECT_FALSE(IsEdge(e, w, x, 0) || IsEdge(e, w, x, h - 1));
  EXPECT_EQ(EdgeCount(Rothwell(g, w, h, 13.0f, 1.0f)), 0);
  EXPECT_EQ(EdgeCount(Rothwell(g, w, h, 13.0f, 1.5f)), 0);
  // A "Low" above every gradient finds nothing.
  EXPECT_EQ(EdgeCount(Rothwell(g, w, h, 400.0f)), 0);
}

// Neither detector marks the outermost rows and columns, whatever the image.
TEST(KEffectEdgeTest, BordersAreNeverEdges) {
  const int w = 23, h = 17;
  const Grey g = Paint(w, h, [](int x, int y) { return (x * 37 + y * y * 11 + (x ^ y) * 5) & 255; });
  for (int method = 0; method < 2; ++method) {
    const Grey e = method == 0 ? Canny(g, w, h) : Rothwell(g, w, h, 5.0f);
    EXPECT_GT(EdgeCount(e), 0) << method;
    for (int x = 0; x < w; ++x) EXPECT_FALSE(IsEdge(e, w, x, 0) || IsEdge(e, w, x, h - 1)) << method << " x " << x;
    for (int y = 0; y < h; ++y) EXPECT_FALSE(IsEdge(e, w, 0, y) || IsEdge(e, w, w - 1, y)) << method << " y " << y;
  }
}

// Hysteresis on hand-made candidates: isolated ones with magnitudes 10, 20, 30, and beside the
// 30 one of 8, beside the 20 one of 7. With "High" 0.75 two of three candidates lie at or below
// the high threshold 20; the low threshold is 7 (20 x 0.35), and followers need more than that.
// "High" above 1 makes the threshold the largest magnitude minus 1.
TEST(KEffectEdgeTest, HysteresisThresholdsFromTheHistogram) {
  const int rows = 9, cols = 12;
  std::vector<int16_t> magnitude(size_t(rows * cols), 0);
  Grey nms(magnitude.size(), 255);
  const auto put = [&](int col, int row, int m) {
    magnitude[size_t(row * cols + col)] = int16_t(m);
    nms[size_t(row * cols + col)] = 128;
  };
  put(2, 2, 10);
  put(6, 2, 20);
  put(7, 3, 7);
  put(6, 6, 30);
  put(5, 5, 8);
  struct Case {
    float low, high;
    std::vector<std::pair<int, int>> edges;
  } cases[] = {
      {0.35f, 0.75f, {{6, 2}, {6, 6}, {5, 5}}},
      {0.30f, 0.75f, {{6, 2}, {7, 3}, {6, 6}, {5, 5}}},
      // High 29 and low 10: the 8 beside the 30 no longer follows.
      {0.35f, 5.0f, {{6, 6}}},
      {0.35f, 0.0f, {{2, 2}, {6, 2}, {7, 3}, {6, 6}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " " << c.high);
    Grey e(nms.size(), 7);
    ApplyHysteresis(magnitude.data(), nms.data(), rows, cols, c.low, c.high, e.data());
    Grey expected(nms.size(), 255);
    for (const auto& p : c.edges) expected[size_t(p.second * cols + p.first)] = 0;
    EXPECT_EQ(e, expected);
  }
  // One magnitude only: the threshold stays at least 1.
  std::vector<int16_t> ones(magnitude.size(), 0);
  Grey single(nms.size(), 255);
  ones[size_t(4 * cols + 4)] = 1;
  single[size_t(4 * cols + 4)] = 128;
  Grey e(nms.size(), 7);
  ApplyHysteresis(ones.data(), single.data(), rows, cols, 0.35f, 3.0f, e.data());
  EXPECT_EQ(e[size_t(4 * cols + 4)], 0);
}

// Following runs on a stack of its own: a region of a third of a million connected candidates
// (far deeper than a call stack) is marked whole.
TEST(KEffectEdgeTest, FollowEdgesReachesAHugeConnectedRegion) {
  const int rows = 600, cols = 600;
  std::vector<int16_t> magnitude(size_t(rows * cols), 50);
  Grey edges(magnitude.size(), 128);
  for (int c = 0; c < cols; ++c) edges[size_t(c)] = edges[size_t((rows - 1) * cols + c)] = 255;
  for (int r = 0; r < rows; ++r) edges[size_t(r * cols)] = edges[size_t(r * cols + cols - 1)] = 255;
  // A snake: walls every other column, open at alternate ends, so the path is one long line.
  for (int c = 2; c < cols - 2; c += 2)
    for (int r = 1; r < rows - 1; ++r)
      if ((c / 2) % 2 ? r != 1 : r != rows - 2) edges[size_t(r * cols + c)] = 255;
  // One weak candidate stays out.
  magnitude[size_t(300 * cols + cols - 2)] = 10;
  edges[size_t(1 * cols + 1)] = 0;
  FollowEdges(edges.data(), magnitude.data(), 1, 1, 10, rows, cols);
  int left = 0;
  for (const unsigned char v : edges) left += v == 128;
  EXPECT_EQ(left, 1);
  EXPECT_EQ(edges[size_t(300 * cols + cols - 2)], 128);
  EXPECT_EQ(edges[size_t((rows - 2) * cols + cols - 2)], 0);
}

// One edge across a 4096-wide image: a horizontal step gives a row of edges along the whole width.
// For Rothwell the step is a short ramp steepest between rows 2 and 4, so row 3 is the one edgel.
TEST(KEffectEdgeTest, OneEdgeAcrossAWideImage) {
  const int w = 4096, h = 8;
  const Grey step = Paint(w, h, [](int, int y) { return y >= 4 ? 220 : 10; });
  const Grey canny = Canny(step, w, h);
  EXPECT_EQ(EdgeCount(canny), w - 3);
  for (int x = 1; x <= w - 3; ++x) ASSERT_TRUE(IsEdge(canny, w, x, 4)) << x;
  static const int ramp[h] = {10, 10, 10, 60, 200, 220, 220, 220};
  const Grey rothwell = Rothwell(Paint(w, h, [](int, int y) { return ramp[y]; }), w, h);
  EXPECT_EQ(EdgeCount(rothwell), w - 2);
  for (int x = 1; x <= w - 2; ++x) ASSERT_TRUE(IsEdge(rothwell, w, x, 3)) << x;
}

TEST(KEffectEdgeTest, SmallHelpers) {
  EXPECT_EQ(AngleRadians(0.0, 0.0), 0.0);
  EXPECT_NEAR(AngleRadians(1.0, 1.0), M_PI / 4, 1e-12);
  EXPECT_NEAR(AngleRadians(1.0, -1.0), 2 * M_PI - M_PI / 4, 1e-12);
  EXPECT_NEAR(AngleRadians(-1.0, 1.0), M_PI - M_PI / 4, 1e-12);
  EXPECT_NEAR(AngleRadians(-1.0, -1.0), M_PI + M_PI / 4, 1e-12);
  EXPECT_NEAR(AngleRadians(0.0, -2.0), 1.5 * M_PI, 1e-12);
  EXPECT_EQ(Minimum4(3, 1, 1, 2), 2);
  EXPECT_EQ(Minimum5(5, 5, 5, 5, 5), 1);
  EXPECT_EQ(Minimum5(5, 6, 7, 8, 4), 5);
  EXPECT_EQ(Minimum5(9, 6, 6, 8, 6), 2);
  const int16_t dx[2] = {0, 5}, dy[2] = {3, 0};
  float* angles = nullptr;
  RadianDirection(dx, dy, 1, 2, &angles, 1, -1);
  ASSERT_NE(angles, nullptr);
  EXPECT_NEAR(angles[0], 1.5 * M_PI, 1e-6);
  EXPECT_NEAR(angles[1], M_PI, 1e-6);
  delete[] angles;
}

TEST(KEffectEdgeTest, MethodShowsItsOwnSliders) {
  KEffectEdge effect;
  for (const int method : {0, 1}) {
    SCOPED_TRACE(method);
    KParameterValue value;
    value.number = method;
    std::unique_ptr<KMessageList> messages(effect.AffectInputs(KId("Meth"), value));
    ASSERT_EQ(messages->Count(), 4);
    const uint32_t ids[4] = {KId("TLow"), KId("THig"), KId("Lowv"), KId("Alph")};
    const KMessage* m = messages->First();
    for (int i = 0; i < 4; ++i, m = m->Next()) {
      EXPECT_EQ(m->type, KMT_Visible);
      EXPECT_EQ(m->id, ids[i]);
      EXPECT_EQ(m->value.number > 0, (i < 2) == (method == 0)) << i;
    }
  }
  KParameterValue value;
  std::unique_ptr<KMessageList> other(effect.AffectInputs(KId("TLow"), value));
  EXPECT_TRUE(other->Empty());
}

// Values typed past the sliders (or not numbers) give a defined map and end.
TEST(KEffectEdgeTest, TypedThresholdsPastTheSlidersStayDefined) {
  const int w = 19, h = 13;
  const Grey g = Paint(w, h, [](int x, int y) { return (x * 53 + y * 31 + x * y) & 255; });
  const float nan = std::nanf("");
  const float values[] = {nan, -5.0f, 1e30f, -1e30f, 40.0f};
  for (const float a : values)
    for (const float b : values) {
      SCOPED_TRACE(testing::Message() << a << " " << b);
      EdgeCount(Canny(g, w, h, a, b));
      const Grey e = Rothwell(g, w, h, a, b);
      EdgeCount(e);
      for (int x = 0; x < w; ++x) EXPECT_FALSE(IsEdge(e, w, x, 0) || IsEdge(e, w, x, h - 1));
    }
}
