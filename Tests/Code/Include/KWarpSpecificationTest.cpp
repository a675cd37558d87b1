// The field and radial warps of a morph specification, evaluated directly: identity, shifts,
// line pairs, Gaussian weights, and finite answers for every setting the sliders allow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KImage.h"
#include "KSpecificationMorph.h"
#include "KWarpField.h"
#include "KWarpRadial.h"
#include "MW_Control.h"

namespace {

void AddCurve(KSpecification& s, std::initializer_list<std::pair<KVector2, KVector2>> pairs, bool curved = true) {
  auto* c = new MW_Control();
  c->curved = curved;
  for (const auto& p : pairs) c->AddLast(new MW_ControlPoint(p.first, p.second, 1));
  s.AddLast(c);
}

template <class Warp>
KVector2 At(Warp& w, KVector2 x) {
  KVector2 s;
  EXPECT_TRUE(w.F(s, x));
  return s;
}

// Init with a square image: frame aspect 1.
template <class Warp>
void Prepare(Warp& w) {
  KImage square(8, 8, 0.0f, false);
  w.Init(&square);
}

}  // namespace

TEST(KWarpSpecification, UnmovedPointsLeaveTheImageAlone) {
  KSpecificationMorph s(3, 3, 1);
  AddCurve(s, {{KVector2(0.2f, 0.2f), KVector2(0.2f, 0.2f)}, {KVector2(0.5f, 0.7f), KVector2(0.5f, 0.7f)},
               {KVector2(0.8f, 0.3f), KVector2(0.8f, 0.3f)}});
  s.subdivisions = 6;
  // Each warp's Init rebuilds the segments in the specification: one warp at a time.
  KWarpField field(&s, 1.0f);
  Prepare(field);
  for (const KVector2 x : {KVector2(0.1f, 0.9f), KVector2(0.5f, 0.5f), KVector2(0.2f, 0.2f)}) {
    EXPECT_NEAR(At(field, x).x, x.x, 1e-5f);
    EXPECT_NEAR(At(field, x).y, x.y, 1e-5f);
  }
  KWarpRadial radial(&s, 1.0f);
  Prepare(radial);
  for (const KVector2 x : {KVector2(0.1f, 0.9f), KVector2(0.5f, 0.5f), KVector2(0.2f, 0.2f)}) {
    EXPECT_NEAR(At(radial, x).x, x.x, 1e-5f);
    EXPECT_NEAR(At(radial, x).y, x.y, 1e-5f);
  }
}

TEST(KWarpSpecification, OnePointMovedShiftsEverythingUnderTheFieldWarp) {
  KSpecificationMorph s;
  AddCurve(s, {{KVector2(0.3f, 0.3f), KVector2(0.4f, 0.3f)}});
  KWarpField field(&s, 1.0f);
  Prepare(field);
  for (const KVector2 x : {KVector2(0.0f, 0.0f), KVector2(0.4f, 0.3f), KVector2(0.9f, 0.6f)}) {
    EXPECT_NEAR(At(field, x).x, x.x - 0.1f, 1e-6f);
    EXPECT_NEAR(At(field, x).y, x.y, 1e-6f);
  }
}

TEST(KWarpSpecification, OneSegmentMapsItsDestinationOntoItsSource) {
  KSpecificationMorph s;
  AddCurve(s, {{KVector2(0.2f, 0.2f), KVector2(0.3f, 0.5f)}, {KVector2(0.6f, 0.2f), KVector2(0.5f, 0.9f)}});
  KWarpField field(&s, 1.0f);
  Prepare(field);
  for (float t : {0.0f, 0.25f, 1.0f}) {
    const KVector2 x = KVector2(0.3f, 0.5f) + (KVector2(0.5f, 0.9f) - KVector2(0.3f, 0.5f)) * t;
    const KVector2 expected = KVector2(0.2f, 0.2f) + (KVector2(0.6f, 0.2f) - KVector2(0.2f, 0.2f)) * t;
    EXPECT_NEAR(At(field, x).x, expected.x, 1e-5f) << t;
    EXPECT_NEAR(At(field, x).y, expected.y, 1e-5f) << t;
  }
}

TEST(KWarpSpecification, RadialWeightsAreGaussianInTheDistance) {
  KSpecificationMorph s;
  AddCurve(s, {{KVector2(0.5f, 0.5f), KVector2(0.6f, 0.5f)}});
  KWarpRadial radial(&s, 1.0f);
  radial.radius = 0.2f;
  Prepare(radial);
  EXPECT_NEAR(At(radial, KVector2(0.6f, 0.5f)).x, 0.5f, 1e-6f);
  // At d = sigma the pull is e^-1 of the shift.
  EXPECT_NEAR(At(radial, KVector2(0.6f, 0.7f)).x, 0.6f - 0.1f * std::exp(-1.0f), 1e-6f);
}

TEST(KWarpSpecification, RadiusZeroPullsOnlyOnTheControlPoints) {
  // The default corner point at (0, 0), moved; and a segment.
  KSpecificationMorph s;
  AddCurve(s, {{KVector2(0.0f, 0.0f), KVector2(0.1f, 0.0f)}});
  KWarpRadial radial(&s, 1.0f);
  radial.radius = 0.0f;
  Prepare(radial);
  const KVector2 on = At(radial, KVector2(0.1f, 0.0f));
  EXPECT_NEAR(on.x, 0.0f, 1e-6f);
  EXPECT_TRUE(std::isfinite(on.y));
  EXPECT_EQ(At(radial, KVector2(0.5f, 0.5f)), KVector2(0.5f, 0.5f));
}

TEST(KWarpSpecification, FieldWeightsStayFiniteForEveryAllowedSetting) {
  KSpecificationMorph s;
  AddCurve(s, {{KVector2(0.2f, 0.2f), KVector2(0.25f, 0.2f)}});
  AddCurve(s, {{KVector2(0.1f, 0.8f), KVector2(0.1f, 0.7f)}, {KVector2(0.9f, 0.8f), KVector2(0.9f, 0.7f)}});
  struct Case {
    float adherence, locality, influence;
  } const cases[] = {{0.0f, 1.5f, 0.5f}, {0.0001f, 15.0f, 0.5f}, {0.0f, 15.0f, 5.0f}, {2.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    KWarpField field(&s, 1.0f);
    field.adherence = c.adherence;
    field.locality = c.locality;
    field.lengthInfluence = c.influence;
    Prepare(field);
    for (const KVector2 x : {KVector2(0.25f, 0.2f), KVector2(0.5f, 0.7f), KVector2(0.3f, 0.4f), KVector2(0.9f, 0.7f)}) {
      const KVector2 out = At(field, x);
      EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y)) << c.adherence << " " << c.locality;
    }
    // a + d = 0 on a control point: that segment's own mapping.
    if (c.adherence == 0.0f) {
      EXPECT_NEAR(At(field, KVector2(0.25f, 0.2f)).x, 0.2f, 1e-6f);
      EXPECT_NEAR(At(field, KVector2(0.5f, 0.7f)).y, 0.8f, 1e-6f);
    }
  }
  // A weight past double range (a + d of 1e-25 under locality 15) is weighed relative to the
  // largest: the nearest segment's mapping.
  KSpecificationMorph tiny;
  AddCurve(tiny, {{KVector2(0.0f, 0.0f), KVector2(0.0f, 0.0f)}});
  AddCurve(tiny, {{KVector2(0.5f, 0.5f), KVector2(0.6f, 0.5f)}});
  KWarpField steep(&tiny, 1.0f);
  steep.adherence = 0.0f;
  steep.locality = 15.0f;
  Prepare(steep);
  const KVector2 near = At(steep, KVector2(1e-25f, 0.0f));
  EXPECT_TRUE(std::isfinite(near.x) && std::isfinite(near.y));
  EXPECT_NEAR(near.x, 1e-25f, 1e-6f);
  EXPECT_NEAR(near.y, 0.0f, 1e-6f);
  // A large locality lets the nearest segment win, not overflow.
  KWarpField sharp(&s, 1.0f);
  sharp.locality = 15.0f;
  Prepare(sharp);
  EXPECT_NEAR(At(sharp, KVector2(0.5f, 0.71f)).y, 0.81f, 1e-4f);
}

TEST(KWarpSpecification, NoSegmentsLeaveEveryPositionWhereItIs) {
  KSpecificationMorph s;
  AddCurve(s, {});
  KWarpField field(&s, 1.0f);
  Prepare(field);
  EXPECT_EQ(At(field, KVector2(0.3f, 0.6f)), KVector2(0.3f, 0.6f));
  KWarpRadial radial(&s, 1.0f);
  Prepare(radial);
  EXPECT_EQ(At(radial, KVector2(0.3f, 0.6f)), KVector2(0.3f, 0.6f));
}
