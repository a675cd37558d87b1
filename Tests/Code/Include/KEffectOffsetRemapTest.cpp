// Offset and Remap: displacement by a map's channels, and the two panorama layouts.
#include <gtest/gtest.h>

#include <cmath>

#include "KEffectOffset.h"
#include "KEffectRemap.h"
#include "KImage.h"
#include "KWarpToolTestSupport.h"

using namespace KWarpTests;
using KImageTests::Px;

TEST(KEffectOffsetTest, ChannelValues) {
  const Dovado::Pixel red = Px(65535, 0, 0, 65535), mixed = Px(100, 300, 200, 400);
  EXPECT_EQ(KEffectOffset::ChannelValue(red, 4), 32767);
  EXPECT_EQ(KEffectOffset::ChannelValue(mixed, 4), 200);
  EXPECT_EQ(KEffectOffset::ChannelValue(mixed, 0), 100);
  EXPECT_EQ(KEffectOffset::ChannelValue(mixed, 1), 300);
  EXPECT_EQ(KEffectOffset::ChannelValue(mixed, 2), 200);
  EXPECT_EQ(KEffectOffset::ChannelValue(mixed, 3), 400);
}

TEST(KEffectOffsetTest, DisplacesByTheMap) {
  KEffectOffset o;
  EXPECT_FALSE(Prepare(o).answer) << "no map: the runner copies the image";
  auto map = KImageTests::MakeImage(10, 10, KImageTests::Depth::Int16);
  KImageTests::SetAll(*map, Px(65535, 65535, 65535, 65535));
  o.map = map.get();
  ASSERT_TRUE(Prepare(o).answer);
  const KVector2 x(0.5f, 0.4f);
  ExpectNear(Map(o, x), x);
  // White with "Horizontal Offset White" 0.1 shows the source from 0.1 to the left.
  o.horizontalWhite = 0.1f;
  o.verticalBlack = 0.3f;
  Prepare(o);
  ExpectNear(Map(o, x), KVector2(0.4f, 0.4f));
  o.scale = 0.5f;
  Prepare(o);
  ExpectNear(Map(o, x), KVector2(0.45f, 0.4f));
  // Black reads the black offsets.
  KImageTests::SetAll(*map, Px(0, 0, 0, 65535));
  Prepare(o);
  ExpectNear(Map(o, x), KVector2(0.5f, 0.4f - 0.15f));
  o.scale = 0.0f;
  Prepare(o);
  ExpectNear(Map(o, x), x);
  o.map = nullptr;
}

TEST(KEffectRemapTest, EqualLayoutsAreTheIdentity) {
  KEffectRemap r;
  for (const int layout : {KEffectRemap::kProbe, KEffectRemap::kSpherical}) {
    r.input = r.output = layout;
    Prepare(r);
    const KVector2 s = Map(r, KVector2(0.3f, 0.7f));
    EXPECT_EQ(s.x, 0.3f);
    EXPECT_EQ(s.y, 0.7f);
  }
}

// The destination probe: nothing outside its circle; its centre looks along (0, 0, 1), turned.
TEST(KEffectRemapTest, SphericalToProbe) {
  KEffectRemap r;
  r.input = KEffectRemap::kSpherical;
  r.output = KEffectRemap::kProbe;
  Prepare(r);
  KVector2 s;
  EXPECT_FALSE(r.F(s, KVector2(0.02f, 0.02f)));
  EXPECT_FALSE(r.F(s, KVector2(0.99f, 0.9f)));
  // Straight ahead: longitude 0 at the middle of the latitude-longitude image.
  ExpectNear(Map(r, KVector2(0.5f, 0.5f)), KVector2(0.5f, 0.5f));
  // Turned a quarter round y: the longitude moves a quarter of the width.
  r.angleY = AngleInput(90.0f);
  Prepare(r);
  const KVector2 turned = Map(r, KVector2(0.5f, 0.5f));
  EXPECT_NEAR(std::fabs(turned.x - 0.5f), 0.25f, 1e-5f);
  EXPECT_NEAR(turned.y, 0.5f, 1e-5f);
}

// Probe to spherical and spherical to probe are inverse mappings: a probe position inside the
// circle, sent to the latitude-longitude image and back, comes home.
TEST(KEffectRemapTest, ProbeAndSphericalAreInverses) {
  for (const int h : {100, 50}) {
    KEffectRemap toProbe, toSpherical;
    toProbe.input = KEffectRemap::kSpherical;
    toProbe.output = KEffectRemap::kProbe;
    toSpherical.input = KEffectRemap::kProbe;
    toSpherical.output = KEffectRemap::kSpherical;
    Prepare(toProbe, 100, h);
    Prepare(toSpherical, 100, h);
    const float a = 100.0f / float(h);
    int checked = 0;
    for (int j = 1; j < 20; ++j)
      for (int i = 1; i < 20; ++i) {
        const KVector2 probe(float(i) / 20.0f, float(j) / 20.0f / a);
        const KVector2 p(2.0f * (probe.x - 0.5f), 2.0f * (a * probe.y - 0.5f));
        if (p.Length() > 0.95f) continue;
        KVector2 spherical, back;
        ASSERT_TRUE(toProbe.F(spherical, probe));
        ASSERT_TRUE(toSpherical.F(back, spherical));
        EXPECT_NEAR(back.x, probe.x, 1e-4f) << i << "," << j;
        EXPECT_NEAR(back.y, probe.y, 1e-4f) << i << "," << j;
        ++checked;
      }
    EXPECT_GT(checked, 200);
  }
}

TEST(KEffectRemapTest, RotationInputsShowOnlyForSphericalToProbe) {
  KEffectRemap r;
  KParameterValue v;
  auto visible = [&](const char (&id)[5], int value) {
    v.number = value;
    KMessageList* list = r.AffectInputs(KId(id), v);
    const int shown = list->First() ? list->First()->value.number : -1;
    delete list;
    return shown;
  };
  EXPECT_EQ(visible("Inpu", 1), 1);
  EXPECT_EQ(visible("Outp", 1), 0);
  EXPECT_EQ(visible("Outp", 0), 1);
  EXPECT_EQ(visible("Inpu", 0), 0);
}
