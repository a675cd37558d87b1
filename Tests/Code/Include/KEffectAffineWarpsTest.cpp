// Transform, Relative Transform, Shear, Directional Scale and Radial: their mappings on the
// worked examples, and the inputs their choices rename, show and hide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KEffectDirectionalScale.h"
#include "KEffectRadial.h"
#include "KEffectRelativeTransform.h"
#include "KEffectShear.h"
#include "KEffectTaper.h"
#include "KEffectTransform.h"
#include "KImage.h"
#include "KWarpToolTestSupport.h"

using namespace KWarpTests;

namespace {

const KVector2 kProbes[] = {KVector2(0.0f, 0.0f), KVector2(0.3f, 0.1f), KVector2(0.7f, 0.55f), KVector2(1.0f, 0.5625f),
                            KVector2(0.5f, 0.28125f), KVector2(-0.2f, 0.9f)};

// The renames and visibility changes AffectInputs answers, as "id:type:value" lines.
std::string Messages(KEffect& effect, const char (&id)[5], int number) {
  KParameterValue v;
  v.number = number;
  v.value = float(number);
  KMessageList* list = effect.AffectInputs(KId(id), v);
  std::string out;
  for (KMessage* m = list->First(); m; m = m->Next()) {
    const uint32_t i = m->id;
    out += std::string{char(i >> 24), char(i >> 16), char(i >> 8), char(i)} + ":" + std::to_string(int(m->type)) + ":";
    out += m->type == KMT_Name ? std::string(m->value.text.Get()) : std::to_string(m->value.number);
    out += " ";
  }
  delete list;
  return out;
}

}  // namespace

TEST(KEffectTransformTest, DefaultsAreTheIdentity) {
  KEffectTransform t;
  // The framework hands the points over adapted to a 16:9 image.
  t.center = KVector2(0.0f, 0.0f);
  t.axis = KVector2(0.5f, 0.5f / (16.0f / 9.0f));
  const Prepared p = Prepare(t, 160, 90);
  ASSERT_TRUE(p.answer);
  for (const KVector2& x : kProbes) {
    const KVector2 s = Map(t, x);
    EXPECT_EQ(s.x, x.x);
    EXPECT_EQ(s.y, x.y);
  }
}

// "Size" 2 and "Aspect" 0.5 scale by 2 across and 1 down about the axis; a turn by 90 degrees
// is counter-clockwise on screen.
TEST(KEffectTransformTest, SizeAndAspectAndAngle) {
  KEffectTransform t;
  t.center = KVector2(0.0f, 0.0f);
  t.axis = KVector2(0.5f, 0.5f);
  t.sizeType = KEffectTransform::kSizeAspect;
  t.sizeX = 2.0f;
  t.sizeY = 0.5f;
  Prepare(t);
  ExpectNear(Map(t, KVector2(0.9f, 0.8f)), KVector2(0.7f, 0.8f));
  ExpectNear(Map(t, KVector2(0.1f, 0.2f)), KVector2(0.3f, 0.2f));
  t.sizeType = KEffectTransform::kSizeXY;
  t.sizeX = t.sizeY = 1.0f;
  t.angle = AngleInput(90.0f);
  t.center = KVector2(0.1f, 0.0f);
  Prepare(t);
  // Destination (0.6, 0.5) is 0.1 right of the moved axis; turned back by 90 degrees.
  ExpectNear(Map(t, KVector2(0.7f, 0.5f)), KVector2(0.5f, 0.6f));
  // Sizes of 0 are inverted as 1e-7: far but finite.
  t.sizeX = 0.0f;
  Prepare(t);
  EXPECT_TRUE(std::isfinite(Map(t, KVector2(0.7f, 0.5f)).x));
}

TEST(KEffectTransformTest, SizeTypeRenamesTheSizes) {
  KEffectTransform t;
  EXPECT_EQ(Messages(t, "SizT", 1), "SizX:2:Size SizY:2:Aspect ");
  EXPECT_EQ(Messages(t, "SizT", 0), "SizX:2:Size X SizY:2:Size Y ");
  KEffectRelativeTransform r;
  EXPECT_EQ(Messages(r, "SizT", 1), "SizX:2:Size SizY:2:Aspect ");
}

// The pivot follows the box of the content; an image with nothing in the range stays as it is.
TEST(KEffectRelativeTransformTest, PivotFollowsTheContent) {
  KEffectRelativeTransform r;
  r.center = KVector2(0.0f, 0.0f);
  r.sizeX = r.sizeY = 2.0f;
  r.channel = 3;
  auto image = KImageTests::MakeImage(100, 100, KImageTests::Depth::Int16);
  ASSERT_TRUE(r.Init(image.get()));
  ExpectNear(Map(r, KVector2(0.3f, 0.7f)), KVector2(0.3f, 0.7f));
  // Opaque pixels 20..39 across, 60..79 down: the box runs from 20 to 40 and 60 to 80.
  for (int y = 60; y < 80; ++y)
    for (int x = 20; x < 40; ++x) image->SetPixel(x, y, KImageTests::Px(0, 0, 0, 65535));
  ASSERT_TRUE(r.Init(image.get()));
  const KVector2 q(0.3f, 0.7f);
  ExpectNear(Map(r, q), q);
  ExpectNear(Map(r, KVector2(0.5f, 0.7f)), KVector2(0.4f, 0.7f));
  r.pivotX = -1.0f;
  ASSERT_TRUE(r.Init(image.get()));
  ExpectNear(Map(r, KVector2(0.2f, 0.7f)), KVector2(0.2f, 0.7f));
}

TEST(KEffectShearTest, NoShearIsTheIdentityWhateverTheAxis) {
  for (const float axis : {0.0f, 33.0f, 90.0f, -140.0f})
    for (const bool all : {false, true}) {
      KEffectShear s;
      s.shear = 0.0f;
      s.shearAlong = 0.0f;
      s.shearAll = all;
      s.center = KVector2(0.0f, 0.0f);
      s.axisAngle = AngleInput(axis);
      s.pivot = KVector2(0.4f, 0.3f);
      Prepare(s);
      for (const KVector2& x : kProbes) ExpectNear(Map(s, x), x);
    }
}

// By default only the side beyond the pivot line is sheared; by angle, 45 degrees is a shear of 1.
TEST(KEffectShearTest, ShearsTheFarSideByValueOrAngle) {
  KEffectShear byValue, byAngle;
  byValue.shear = 1.0f;
  byValue.axisAngle = byAngle.axisAngle = 0.0f;
  byValue.pivot = byAngle.pivot = KVector2(0.5f, 0.5f);
  byValue.center = byAngle.center = KVector2(0.0f, 0.0f);
  byAngle.inputType = KEffectShear::kByAngle;
  byAngle.shearAngle = std::atan(1.0f);
  Prepare(byValue);
  Prepare(byAngle);
  const KVector2 far(0.7f, 0.6f), nearSide(0.3f, 0.6f);
  // u = 0.2, v = 0.1: v' = v + u.
  ExpectNear(Map(byValue, far), KVector2(0.7f, 0.8f));
  ExpectNear(Map(byAngle, far), KVector2(0.7f, 0.8f));
  ExpectNear(Map(byValue, nearSide), nearSide);
  EXPECT_EQ(Messages(byValue, "Type", 1), "SVaX:1:0 SVaY:1:0 SAnX:1:1 SAnY:1:1 ");
}

TEST(KEffectDirectionalScaleTest, StretchesOnlyTheFarSide) {
  KEffectDirectionalScale d;
  d.center = KVector2(0.5f, 0.5f);
  Prepare(d);
  ExpectNear(Map(d, KVector2(1.0f, 0.6f)), KVector2(0.6f, 0.6f));
  for (const KVector2& x : {KVector2(0.2f, 0.1f), KVector2(0.5f, 0.9f), KVector2(0.0f, 0.5f)}) {
    const KVector2 s = Map(d, x);
    EXPECT_EQ(s.x, x.x);
    EXPECT_EQ(s.y, x.y);
  }
  d.scaleAll = true;
  Prepare(d);
  ExpectNear(Map(d, KVector2(0.0f, 0.5f)), KVector2(0.4f, 0.5f));
}

// Taper's chapter and inputs, "Scale all" a checkbox across the full width.
TEST(KEffectTaperTest, DeclaresItsInputsWithScaleAllFullWidth) {
  KEffectTaper t;
  const struct {
    const char* label;
    uint32_t id;
  } expected[] = {{"Taper", 0},
                  {"Scale all", KId("SAll")},
                  {"Center", KId("Cent")},
                  {"Axis angle", KId("Angl")},
                  {"Size along axis", KId("Size")},
                  {"Size in other direction", KId("SizY")}};
  const KParameter* p = t.FirstParameter();
  for (const auto& e : expected) {
    ASSERT_NE(p, nullptr) << e.label;
    EXPECT_EQ(std::string(p->label.Get()), e.label);
    EXPECT_EQ(p->ids[0], e.id) << e.label;
    p = p->Next();
  }
  EXPECT_EQ(p, nullptr);
  const KParameter* scaleAll = t.FirstParameter()->Next();
  EXPECT_EQ(scaleAll->control, KCT_Checkbox);
  EXPECT_EQ(scaleAll->columns, 1.0f);
}

TEST(KEffectRadialTest, PushesOutwardAndStaysFiniteAtTheCentre) {
  KEffectRadial r;
  r.center = KVector2(0.5f, 0.5f);
  r.offset = 0.1f;
  Prepare(r);
  ExpectNear(Map(r, KVector2(0.8f, 0.5f)), KVector2(0.7f, 0.5f));
  // Nearer the centre than the offset: the opposite side.
  ExpectNear(Map(r, KVector2(0.55f, 0.5f)), KVector2(0.45f, 0.5f));
  const KVector2 c = Map(r, KVector2(0.5f, 0.5f));
  EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
  ExpectNear(c, KVector2(0.5f, 0.5f));
}
