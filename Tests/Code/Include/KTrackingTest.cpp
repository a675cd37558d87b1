#include "KTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "KImage.h"
#include "KVectorToolTestSupport.h"

using KImageTests::Depth;
using KVectorTests::Frame;

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 60;

// A tracker on a frame, its locators found and thinned, kept clear of the borders so that every
// patch's true match lies inside the search window.
std::unique_ptr<KTracking> Searched(KImage& reference) {
  auto t = std::make_unique<KTracking>(&reference);
  t->margin = 0.1f;
  t->pixelAspect = 1.0f;
  t->FindPatterns();
  t->PreFilterPatterns();
  return t;
}

}  // namespace

TEST(KTracking, ThresholdSeparationAndScoresFollowTheBoxSize) {
  auto reference = Frame(kWidth, kHeight, Depth::Int16, 0, 0);
  KTracking t(reference.get());
  EXPECT_EQ(t.EdgeSumThreshold(), 491512u);
  KPattern p(5, 5);
  EXPECT_EQ(p.UnbeatableScore(), 4915201);
  // A pattern whose window holds no candidate keeps its place and the unbeatable score.
  p.position = KVector2i(kWidth - 5, 10);
  const auto pixels = KTracking::CopyFrom(p, reference.get());
  KVector2i found;
  int score = 0;
  p.Find(pixels.data(), reference.get(), 0, 0, found, score);
  EXPECT_EQ(score, 4915201);
  EXPECT_EQ(found.x, kWidth - 5);
  p.nextScore = score;
  EXPECT_FALSE(p.IsCloseMatch(0.5f));
  // The match limit at 0.5 is 2457562; an unsearched side always passes.
  p.nextScore = 2457561;
  EXPECT_TRUE(p.IsCloseMatch(0.5f));
  p.nextScore = 2457562;
  EXPECT_FALSE(p.IsCloseMatch(0.5f));
  p.nextScore = -1;
  EXPECT_TRUE(p.IsCloseMatch(0.5f));
  EXPECT_FALSE(p.IsCloseMatch(std::numeric_limits<float>::quiet_NaN()));
}

TEST(KTracking, ThinningKeepsTheStrongestAndDropsItsZone) {
  auto reference = Frame(kWidth, kHeight, Depth::Int16, 0, 0);
  KTracking t(reference.get());
  t.separation = 0.02f;  // 2 pixels on 100
  const int x = 50, y = 30, dx = 2;
  t.AddPattern(x + dx + 4, y, 10);   // last column of the zone: dropped
  t.AddPattern(x - dx - 1, y, 10);   // first column left of the zone: kept
  t.AddPattern(x, y + 2 + 4, 10);    // last row of the zone: dropped
  t.AddPattern(x, y, 100);
  t.PreFilterPatterns();
  ASSERT_EQ(t.LocatorCount(), 2);
  EXPECT_EQ(t.Locators()[0].x, x);
  EXPECT_EQ(t.Locators()[0].strength, 100u);
  EXPECT_EQ(t.Locators()[1].x, x - dx - 1);
}

TEST(KTracking, AFlatFrameHasNoLocatorsAndNoMotion) {
  auto flat = KVectorTests::Paint(kWidth, kHeight, Depth::Int16, false,
                                  [](int, int) { return KImageTests::Fx(0.5f, 0.5f, 0.5f, 1.0f); });
  auto t = Searched(*flat);
  EXPECT_EQ(t->LocatorCount(), 0);
  t->TrackPatterns(flat.get(), flat.get());
  EXPECT_EQ(t->TrackedCount(), 0);
  const KVector2 v = t->Evaluate(10, 10);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
}

TEST(KTracking, FramesTooSmallOrMarginsTooWideForABoxFindNothing) {
  auto tiny = Frame(4, 4, Depth::Int16, 0, 0);
  KTracking small(tiny.get());
  small.FindPatterns();
  EXPECT_EQ(small.LocatorCount(), 0);
  auto reference = Frame(kWidth, kHeight, Depth::Int16, 0, 0);
  for (const float margin : {0.49f, 0.6f, 5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    KTracking t(reference.get());
    t.margin = margin;
    t.FindPatterns();
    if (std::isnan(margin)) EXPECT_GT(t.LocatorCount(), 0) << "NaN margin counts as none";
    else EXPECT_EQ(t.LocatorCount(), 0) << "margin " << margin;
  }
}

TEST(KTracking, EveryDirectionFindsTheDisplacementOfAFrame) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    auto reference = Frame(kWidth, kHeight, depth, 0, 0);
    auto previous = Frame(kWidth, kHeight, depth, -3, -2);
    auto next = Frame(kWidth, kHeight, depth, 3, 2);
    struct Case {
      KImage* previous;
      KImage* next;
      const char* name;
    } const cases[] = {{previous.get(), next.get(), "both"}, {nullptr, next.get(), "next"},
                       {previous.get(), nullptr, "previous"}};
    for (const Case& c : cases) {
      auto t = Searched(*reference);
      ASSERT_GT(t->LocatorCount(), 10);
      t->TrackPatterns(c.previous, c.next);
      ASSERT_EQ(t->TrackedCount(), t->LocatorCount()) << c.name;
      for (int i = 0; i < t->TrackedCount(); ++i) {
        const KPattern& p = t->Patterns()[i];
        EXPECT_EQ(p.vector.x, 3) << c.name;
        EXPECT_EQ(p.vector.y, 2) << c.name;
        EXPECT_EQ(p.previousScore, c.previous ? 0 : -1);
        EXPECT_EQ(p.nextScore, c.next ? 0 : -1);
      }
    }
  }
}

TEST(KTracking, FractionToTrackChoosesTheStrongest) {
  auto reference = Frame(kWidth, kHeight, Depth::Int16, 0, 0);
  auto next = Frame(kWidth, kHeight, Depth::Int16, 1, 0);
  auto t = Searched(*reference);
  t->fractionToTrack = 0.0f;
  t->TrackPatterns(nullptr, next.get());
  EXPECT_EQ(t->TrackedCount(), 0);
  t->fractionToTrack = 0.5f;
  t->TrackPatterns(nullptr, next.get());
  EXPECT_EQ(t->TrackedCount(), t->LocatorCount() / 2);
  // No frame at all: every chosen patch is kept, standing still.
  t->fractionToTrack = 1.0f;
  t->TrackPatterns(nullptr, nullptr);
  ASSERT_EQ(t->TrackedCount(), t->LocatorCount());
  EXPECT_EQ(t->Evaluate(3, 3).x, 0.0f);
}

namespace {

// The next frame of two regions: the left half moved (3, 2), the right half (-2, 1).
std::unique_ptr<KImage> TwoMotions(int width, int height) {
  return KVectorTests::Paint(width, height, Depth::Int16, false, [width](int x, int y) {
    const Dovado::Pixel p = x < width / 2 ? KVectorTests::Textured(x, y, 3, 2) : KVectorTests::Textured(x, y, -2, 1);
    return KImageTests::Fx(p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, 1.0f);
  });
}

}  // namespace

TEST(KTracking, EvaluateAnswersAPatternsVectorAtItsCornerAndAFiniteMeanElsewhere) {
  // The left half moves (3, 2), the right half (-2, 1): patterns differ.
  const int width = 1920, height = 40;
  auto reference = Frame(width, height, Depth::Int16, 0, 0);
  auto next = TwoMotions(width, height);
  auto t = Searched(*reference);
  t->TrackPatterns(nullptr, next.get());
  ASSERT_GT(t->TrackedCount(), 4);
  for (int i = 0; i < t->TrackedCount(); ++i) {
    const KPattern& p = t->Patterns()[i];
    const KVector2 v = t->Evaluate(p.position.x, p.position.y);
    EXPECT_EQ(v.x, float(p.vector.x));
    EXPECT_EQ(v.y, float(p.vector.y));
  }
  // Beside a pattern, steep powers would overflow a float; every power gives a finite mean within
  // the range of the tracked vectors, and the steepest ones the nearest pattern's vector.
  int low = 0, high = 0;
  for (int i = 0; i < t->TrackedCount(); ++i) {
    low = std::min(low, t->Patterns()[i].vector.x);
    high = std::max(high, t->Patterns()[i].vector.x);
  }
  const KPattern& first = t->Patterns()[0];
  for (const float power : {1.5f, 15.0f, 200.0f, 1e9f, -50.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
    t->influencePower = power;
    const KVector2 v = t->Evaluate(first.position.x + 1, first.position.y);
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "power " << power;
    EXPECT_GE(v.x, float(low) - 1e-4f);
    EXPECT_LE(v.x, float(high) + 1e-4f);
    if (power >= 200.0f) {
      EXPECT_NEAR(v.x, float(first.vector.x), 1e-4f) << "power " << power;
      EXPECT_NEAR(v.y, float(first.vector.y), 1e-4f) << "power " << power;
    }
  }
}

// Between two regions that move differently, the motion is the inverse-distance mean of the
// tracked vectors, sum((1 / d)^p v) / sum((1 / d)^p) with d in frame widths, and a power a hair
// away from another gives nearly the same motion.
TEST(KTracking, EvaluateBetweenRegionsIsTheInverseDistanceMean) {
  const int width = 120, height = 40;
  auto reference = Frame(width, height, Depth::Int16, 0, 0);
  auto next = TwoMotions(width, height);
  auto t = Searched(*reference);
  t->TrackPatterns(nullptr, next.get());
  ASSERT_GT(t->TrackedCount(), 4);
  bool left = false, right = false;
  for (int i = 0; i < t->TrackedCount(); ++i) {
    left = left || t->Patterns()[i].vector.x == 3;
    right = right || t->Patterns()[i].vector.x == -2;
  }
  ASSERT_TRUE(left && right);
  const int x = 59, y = 17;
  for (int i = 0; i < t->TrackedCount(); ++i)
    ASSERT_FALSE(t->Patterns()[i].position.x == x && t->Patterns()[i].position.y == y);
  const auto mean = [&](double power) {
    double sx = 0.0, sy = 0.0, total = 0.0;
    for (int i = 0; i < t->TrackedCount(); ++i) {
      const KPattern& p = t->Patterns()[i];
      const double d = std::hypot(double(p.position.x - x), double(p.position.y - y)) / width;
      const double w = std::pow(1.0 / d, power);
      sx += w * p.vector.x;
      sy += w * p.vector.y;
      total += w;
    }
    return KVector2(float(sx / total), float(sy / total));
  };
  KVector2 at[2];
  const float powers[2] = {1.5f, 1.51f};
  for (int k = 0; k < 2; ++k) {
    t->influencePower = powers[k];
    at[k] = t->Evaluate(x, y);
    const KVector2 want = mean(double(powers[k]));
    EXPECT_NEAR(at[k].x, want.x, 1e-4f) << "power " << powers[k];
    EXPECT_NEAR(at[k].y, want.y, 1e-4f) << "power " << powers[k];
  }
  EXPECT_NEAR(at[0].x, at[1].x, 0.02f);
  EXPECT_NEAR(at[0].y, at[1].y, 0.02f);
  // Whole and quarter powers agree with the mean as well.
  for (const float power : {0.25f, 1.0f, 2.0f, 3.75f, -0.5f}) {
    t->influencePower = power;
    const KVector2 v = t->Evaluate(x, y), want = mean(double(power));
    EXPECT_NEAR(v.x, want.x, 1e-4f) << "power " << power;
    EXPECT_NEAR(v.y, want.y, 1e-4f) << "power " << power;
  }
}

// A frame exactly one box wide and high holds one box: its only locator is at the corner.
TEST(KTracking, AFrameOfOneBoxFindsItsLocator) {
  auto frame = Frame(5, 5, Depth::Int16, 0, 0);
  KTracking t(frame.get());
  t.edgeThreshold = 0.0f;
  t.FindPatterns();
  ASSERT_EQ(t.LocatorCount(), 1);
  EXPECT_EQ(t.Locators()[0].x, 0);
  EXPECT_EQ(t.Locators()[0].y, 0);
  // One column or row less holds none.
  for (const int w : {4, 5})
    for (const int h : {4, 5}) {
      if (w == 5 && h == 5) continue;
      auto small = Frame(w, h, Depth::Int16, 0, 0);
      KTracking s(small.get());
      s.edgeThreshold = 0.0f;
      s.FindPatterns();
      EXPECT_EQ(s.LocatorCount(), 0) << w << " x " << h;
    }
}
