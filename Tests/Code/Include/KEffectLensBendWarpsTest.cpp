// Lens Distortion, Spherize, Bend and Stretch: their mappings on the worked examples and the
// degenerate settings they turn into defined results.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "KEffectBend.h"
#include "KEffectLensDistortion.h"
#include "KEffectSpherize.h"
#include "KEffectStretch.h"
#include "KWarpToolTestSupport.h"

using namespace KWarpTests;

// Pinned corners stay in place for any kappas when the centre is the image centre: with aspect 1
// and both kappas 0.5 the scale becomes 1.6.
TEST(KEffectLensDistortionTest, PinnedCornersStay) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{100, 100}, Size{160, 90}})
    for (const float k1 : {0.5f, -0.3f, 0.9f})
      for (const int type : {KEffectLensDistortion::kDistort, KEffectLensDistortion::kRestore}) {
        KEffectLensDistortion l;
        l.type = type;
        l.kappa1 = k1;
        l.kappa2 = 0.5f;
        const float a = float(size.w) / float(size.h);
        l.center = KVector2(0.5f, 0.5f / a);
        Prepare(l, size.w, size.h);
        if (size.w == size.h && k1 == 0.5f) {
          EXPECT_NEAR(l.ScaleUsed(), 1.6f, 1e-6f);
        }
        for (const KVector2& corner : {KVector2(0, 0), KVector2(1, 0), KVector2(0, 1 / a), KVector2(1, 1 / a)})
          ExpectNear(Map(l, corner), corner, 1e-5f);
      }
}

TEST(KEffectLensDistortionTest, ScaleWithoutKappas) {
  KEffectLensDistortion l;
  l.pinCorners = false;
  l.kappa1 = l.kappa2 = 0.0f;
  l.center = KVector2(0.5f, 0.5f);
  const KVector2 x(0.9f, 0.3f);
  for (const int type : {KEffectLensDistortion::kDistort, KEffectLensDistortion::kRestore}) {
    l.type = type;
    l.scale = 1.0f;
    Prepare(l);
    ExpectNear(Map(l, x), x);
  }
  l.scale = 2.0f;
  l.type = KEffectLensDistortion::kDistort;
  Prepare(l);
  ExpectNear(Map(l, x), KVector2(0.7f, 0.4f));
  l.type = KEffectLensDistortion::kRestore;
  Prepare(l);
  ExpectNear(Map(l, x), KVector2(1.3f, 0.1f));
  // "Scale" 0 is legal: its positions are not finite, and the runner shows nothing there.
  l.scale = 0.0f;
  l.type = KEffectLensDistortion::kDistort;
  Prepare(l);
  KVector2 s;
  l.F(s, x);
  EXPECT_FALSE(std::isfinite(s.x));
}

TEST(KEffectSpherizeTest, NoDeformationDeclinesInit) {
  KEffectSpherize s;
  s.deformation = 0.0f;
  EXPECT_FALSE(Prepare(s).answer);
  s.lock = false;
  s.deformationVertical = 0.2f;
  EXPECT_TRUE(Prepare(s).answer);
}

TEST(KEffectSpherizeTest, InsideTheRadiusOnly) {
  KEffectSpherize s;
  s.center = KVector2(0.5f, 0.5f);
  Prepare(s);
  for (const KVector2& x : {KVector2(1.0f, 0.5f), KVector2(0.0f, 0.0f), KVector2(0.9f, 0.9f)}) {
    const KVector2 out = Map(s, x);
    EXPECT_EQ(out.x, x.x);
    EXPECT_EQ(out.y, x.y);
  }
  ExpectNear(Map(s, KVector2(0.5f, 0.5f)), KVector2(0.5f, 0.5f));
  // Distance 0.25 of radius 0.5: t = 0.5, twice 1 - sqrt(1 - t^2).
  const float t1 = 1.0f - std::sqrt(1.0f - 0.25f), t2 = 1.0f - std::sqrt(1.0f - t1 * t1);
  ExpectNear(Map(s, KVector2(0.75f, 0.5f)), KVector2(0.5f + 0.25f * (0.5f * t2 + 0.5f), 0.5f));
  // "Horizontal" moves pixels vertically too, by the factor of the horizontal distance.
  s.type = KEffectSpherize::kHorizontal;
  Prepare(s);
  const KVector2 h = Map(s, KVector2(0.75f, 0.9f));
  EXPECT_NEAR(h.y, 0.5f + 0.4f * (0.5f * t2 + 0.5f), 1e-5f);
}

// Iterations typed far past the slider end at once: every profile settles.
TEST(KEffectSpherizeTest, HugeIterationsAreBounded) {
  for (const int algorithm : {0, 1, 2, 3}) {
    KEffectSpherize s;
    s.algorithm = algorithm;
    s.iterations = 2000000000;
    s.center = KVector2(0.5f, 0.5f);
    Prepare(s);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) {
      const KVector2 out = Map(s, KVector2(0.3f + float(i) / 10000.0f, 0.45f));
      ASSERT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  EXPECT_EQ(KEffectSpherize::Profile(KEffectSpherize::kSoft, 0.5f, 3), 0.0625f);
  EXPECT_NEAR(KEffectSpherize::Profile(KEffectSpherize::kSmooth, 0.5f, 1), std::sin(0.25f * 3.14159265f), 1e-6f);
}

TEST(KEffectBendTest, DefaultsAreTheIdentity) {
  for (const int h : {100, 56}) {
    KEffectBend b;
    const float a = 100.0f / float(h);
    b.start = b.sourceStart = KVector2(0.0f, 0.5f / a);
    b.midpoint = KVector2(0.5f, 0.5f / a);
    b.end = b.sourceEnd = KVector2(1.0f, 0.5f / a);
    Prepare(b, 100, h);
    EXPECT_TRUE(b.Straight());
    for (const KVector2& x : {KVector2(0.1f, 0.1f), KVector2(0.6f, 0.3f), KVector2(1.0f, 1.0f / a)})
      ExpectNear(Map(b, x), x);
  }
}

// "Center and radius": the point at the middle angle, at the radius, shows the middle of the
// source line.
TEST(KEffectBendTest, CenterAndRadiusMiddle) {
  KEffectBend b;
  b.type = KEffectBend::kCenterRadius;
  b.start = KVector2(0.5f, 0.5f);
  b.startAngle = AngleInput(30.0f);
  b.endAngle = AngleInput(150.0f);
  b.radius = 0.3f;
  b.sourceStart = KVector2(0.1f, 0.2f);
  b.sourceEnd = KVector2(0.7f, 0.6f);
  Prepare(b);
  const float am = 90.0f * kDegrees;
  ExpectNear(Map(b, KVector2(0.5f + 0.3f * std::cos(am), 0.5f + 0.3f * std::sin(am))), KVector2(0.4f, 0.4f));
}

// Three points with the end and the midpoint on one vertical: the centre is equidistant from all
// three. The general case likewise.
TEST(KEffectBendTest, CircleThroughThreePoints) {
  struct Case {
    KVector2 s, m, e;
  };
  const Case cases[] = {{KVector2(0.0f, 0.5f), KVector2(0.5f, 0.3f), KVector2(0.5f, 0.7f)},
                        {KVector2(0.0f, 0.5f), KVector2(0.5f, 0.3f), KVector2(1.0f, 0.5f)},
                        {KVector2(0.1f, 0.1f), KVector2(0.2f, 0.6f), KVector2(0.9f, 0.4f)}};
  for (const Case& c : cases) {
    const KVector2 z = KEffectBend::CircleCentre(c.s, c.m, c.e);
    EXPECT_NEAR((z - c.s).Length(), (z - c.m).Length(), 1e-5f);
    EXPECT_NEAR((z - c.e).Length(), (z - c.m).Length(), 1e-5f);
  }
  ExpectNear(KEffectBend::CircleCentre(cases[0].s, cases[0].m, cases[0].e), KVector2(0.29f, 0.5f));
  // The arc through the three points shows the source line along it, from its start to its end.
  KEffectBend b;
  b.start = cases[0].s;
  b.midpoint = cases[0].m;
  b.end = cases[0].e;
  b.sourceStart = KVector2(0.0f, 0.5f);
  b.sourceEnd = KVector2(1.0f, 0.5f);
  Prepare(b);
  EXPECT_FALSE(b.Straight());
  ExpectNear(Map(b, b.start), KVector2(0.0f, 0.5f), 1e-4f);
  ExpectNear(Map(b, b.end), KVector2(1.0f, 0.5f), 1e-4f);
  EXPECT_NEAR(Map(b, b.midpoint).y, 0.5f, 1e-4f);
}

TEST(KEffectBendTest, ZeroScalesAnswerNothingFinite) {
  KEffectBend b;
  b.scaleVertical = 0.0f;
  Prepare(b);
  KVector2 s;
  b.F(s, KVector2(0.3f, 0.4f));
  EXPECT_FALSE(std::isfinite(s.x) && std::isfinite(s.y));
}

// Equal points, no offsets, a line of no length, and source or destination points dragged onto
// one another: every pixel stays in place.
TEST(KEffectStretchTest, DegenerateLinesAreTheIdentity) {
  struct Case {
    int type;
    KVector2 ss, se, ds, de;
    float offsetStart;
  };
  const KVector2 p(0.2f, 0.3f), q(0.8f, 0.6f);
  const Case cases[] = {{KEffectStretch::kSourceDestination, p, q, p, q, 0.0f},
                        {KEffectStretch::kSourceOffset, p, q, KVector2(), KVector2(), 0.0f},
                        {KEffectStretch::kSourceOffset, p, p, KVector2(), KVector2(), 0.05f},
                        {KEffectStretch::kSourceDestination, p, p, p, q, 0.0f},
                        {KEffectStretch::kSourceDestination, p, q, q, q, 0.0f}};
  for (const Case& c : cases) {
    KEffectStretch s;
    s.type = c.type;
    s.sourceStart = c.ss;
    s.sourceEnd = c.se;
    s.destinationStart = c.ds;
    s.destinationEnd = c.de;
    s.offsetStart = c.offsetStart;
    Prepare(s);
    for (const KVector2& x : {KVector2(0.0f, 0.0f), KVector2(0.5f, 0.45f), KVector2(0.95f, 0.9f)}) {
      const KVector2 out = Map(s, x);
      EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
      ExpectNear(out, x);
    }
  }
}

// The destination span shows the source span; beyond the ends the image moves rigidly.
TEST(KEffectStretchTest, StretchesBetweenAndMovesBeyond) {
  KEffectStretch s;
  s.sourceStart = KVector2(0.2f, 0.5f);
  s.sourceEnd = KVector2(0.4f, 0.5f);
  s.destinationStart = KVector2(0.2f, 0.5f);
  s.destinationEnd = KVector2(0.6f, 0.5f);
  Prepare(s);
  ExpectNear(Map(s, KVector2(0.6f, 0.5f)), KVector2(0.4f, 0.5f));
  ExpectNear(Map(s, KVector2(0.4f, 0.6f)), KVector2(0.3f, 0.6f));
  ExpectNear(Map(s, KVector2(0.8f, 0.7f)), KVector2(0.6f, 0.7f));
  ExpectNear(Map(s, KVector2(0.1f, 0.7f)), KVector2(0.1f, 0.7f));
  s.type = KEffectStretch::kSourceOffset;
  s.offsetEnd = 0.1f;
  Prepare(s);
  ExpectNear(Map(s, KVector2(0.5f, 0.5f)), KVector2(0.4f, 0.5f));
}
