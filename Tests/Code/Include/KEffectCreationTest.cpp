// The creation, position and time effects on their own: the derived values their Init makes, the
// frames they ask for, their band and mapping functions, and the inputs they change.
#include <gtest/gtest.h>

#include <Dovado/Image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KEffectBlobs.h"
#include "KEffectContour.h"
#include "KEffectGradient.h"
#include "KEffectLines.h"
#include "KEffectPattern.h"
#include "KEffectSeamlessLoop.h"
#include "KEffectShadeBySample.h"
#include "KEffectShapes.h"
#include "KEffectSmartFieldStrobe.h"
#include "KEffectTimeMapper.h"
#include "KImage.h"

namespace {

// The messages an effect answers for (id, number), as (type, id, number) triples.
struct Sent {
  int type;
  uint32_t id;
  int number;
};

std::vector<Sent> Answer(KEffect& effect, uint32_t id, int number) {
  KParameterValue value;
  value.number = number;
  value.value = float(number);
  std::unique_ptr<KMessageList> messages(effect.AffectInputs(id, value));
  std::vector<Sent> sent;
  for (KMessage* m = messages->First(); m; m = m->Next()) sent.push_back({int(m->type), m->id, m->value.number});
  return sent;
}

Dovado::Pixel Grey(uint32_t v, uint32_t a) {
  Dovado::Pixel p;
  p.R = p.G = p.B = v;
  p.A = a;
  return p;
}

}  // namespace

// ---------------------------------------------------------------- Gradient

TEST(KEffectGradientTest, SignednessSetsGainAndOffset) {
  struct Case {
    float signedness, gain;
    int offset;
  };
  for (const Case& c : {Case{0.5f, 2.0f, 32767}, Case{1.0f, 1.0f, 0}, Case{0.0f, 1.0f, 65535}, Case{0.75f, 1.5f, 16383}}) {
    KEffectGradient g;
    g.signedness = c.signedness;
    ASSERT_TRUE(g.Init(nullptr));
    EXPECT_FLOAT_EQ(g.gain, c.gain) << c.signedness;
    EXPECT_EQ(g.offset32, c.offset) << c.signedness;
  }
}

TEST(KEffectGradientTest, OutsideTheLightConeIsTheEndColourWithoutFading) {
  KEffectGradient g;
  g.type = KEffectGradient::kLight;
  g.endColor = KColor(0.2f, 0.4f, 0.6f, 0.8f);
  g.endTransparency = 0.5f;
  g.fadeDistance = 1.0f;
  g.fadeAngle = 1.0f;
  ASSERT_TRUE(g.Init(nullptr));
  Dovado::Pixel in = Grey(65535, 65535);
  KVector2 behind(1.0f, 0.5f);  // beyond the end, away from the start the light points at
  const Dovado::Pixel out = g.F(in, behind);
  EXPECT_EQ(out.R, uint32_t(KColor32::FromFloat(0.2f) * 0.5 + 65535 * 0.5));
  EXPECT_EQ(out.A, uint32_t(KColor32::FromFloat(0.8f) * 0.5 + 65535 * 0.5));
  // Inside the cone, fading with distance at 1 leaves only the end colour as well.
  g.endTransparency = 0.0f;
  KVector2 inside(0.3f, 0.5f);
  Dovado::Pixel black = Grey(0, 0);
  EXPECT_EQ(g.F(black, inside).G, uint32_t(KColor32::FromFloat(0.4f)));
}

// Start on End leaves no ramp: every position takes the end colour, and no huge value reaches
// the integer conversion (the sanitizer build traps such a conversion).
TEST(KEffectGradientTest, LinearWithStartOnEndGivesTheEndColourEverywhere) {
  KEffectGradient g;
  g.start = g.end = KVector2(0.5f, 0.5f);
  g.endColor = KColor(0.25f, 0.5f, 0.75f, 1.0f);
  ASSERT_TRUE(g.Init(nullptr));
  for (const KVector2& p : {KVector2(0, 0), KVector2(0.5f, 0.5f), KVector2(1, 0.3f)}) {
    KVector2 at = p;
    Dovado::Pixel in = Grey(100, 200);
    const Dovado::Pixel out = g.F(in, at);
    EXPECT_EQ(out.R, uint32_t(KColor32::FromFloat(0.25f)));
    EXPECT_EQ(out.B, uint32_t(KColor32::FromFloat(0.75f)));
    Dovado::FltPixel fin;
    const Dovado::FltPixel fout = g.F(fin, at);
    EXPECT_FLOAT_EQ(fout.G, 0.5f);
  }
}

TEST(KEffectGradientTest, AddAndSubtractOnTheIntegerPathClampAndOffset) {
  KEffectGradient g;
  g.combine = KEffectGradient::kAdd;
  ASSERT_TRUE(g.Init(nullptr));
  Dovado::Pixel black = Grey(0, 0);
  KVector2 before(0.1f, 0.5f);  // behind the start: the start colour, white
  EXPECT_EQ(g.F(black, before).R, 65535u);
  g.combine = KEffectGradient::kSubtract;
  EXPECT_EQ(g.F(black, before).R, 0u);
  // Signed (0.5): mid-grey adds nothing, white adds 2 x (65535 - 32767) and saturates.
  g.combine = KEffectGradient::kAdd;
  g.signedness = 0.5f;
  g.startColor = KColor(0.5f, 0.5f, 0.5f, 0.5f);
  ASSERT_TRUE(g.Init(nullptr));
  Dovado::Pixel mid = Grey(1000, 1000);
  EXPECT_EQ(g.F(mid, before).R, 1000u);
}

// Linear from (0.25, 0.5) to (0.75, 0.5), white to transparent black, at u of the way: the ramp
// t = u, f = (1 - t) / (1 - start offset), held at 1 (the start colour exactly) from 1 on, else bent by
// the midpoint as 2 (1 - mid) f + (2 mid - 1) f^2. Codes are 65535 f truncated.
TEST(KEffectGradientTest, StartOffsetHoldsTheStartColourAndMidpointBendsTheRest) {
  struct Case {
    float startOffset, midpoint, u;
    uint32_t code;
    float value;
  } const cases[] = {
      {0.4f, 0.1f, -0.1f, 65535u, 1.0f},       // behind the start
      {0.0f, 0.1f, 0.0f, 65535u, 1.0f},        // on the start line, f = 1: held, not bent to 0.99999994
      {0.0f, 0.5f, 0.0f, 65535u, 1.0f},        // the same, straight
      {0.4f, 0.1f, 0.2f, 65535u, 1.0f},        // f = 4/3: held
      {0.4f, 0.1f, 0.35f, 65535u, 1.0f},       // f = 13/12: held
      {0.4f, 0.1f, 0.7f, 45874u, 0.7f},        // f = 1/2: 0.9 - 0.2
      {0.4f, 0.1f, 0.9f, 18204u, 0.277778f},   // f = 1/6: 0.3 - 0.8/36
      {0.4f, 0.1f, 1.1f, 0u, 0.0f},            // past the end
      {0.4f, 0.5f, 0.7f, 32767u, 0.5f},        // midpoint 0.5: straight
      {0.0f, 0.8f, 0.5f, 22937u, 0.35f},       // f = 1/2: 0.2 + 0.15
  };
  for (const Case& c : cases) {
    KEffectGradient g;
    g.startOffset = c.startOffset;
    g.midpoint = c.midpoint;
    ASSERT_TRUE(g.Init(nullptr));
    KVector2 at(0.25f + 0.5f * c.u, 0.5f);
    Dovado::Pixel in = Grey(1234, 4321);
    const Dovado::Pixel out = g.F(in, at);
    const std::string what = "offset " + std::to_string(c.startOffset) + " midpoint " + std::to_string(c.midpoint) +
                             " u " + std::to_string(c.u);
    EXPECT_EQ(out.R, c.code) << what;
    EXPECT_EQ(out.A, c.code) << what;
    Dovado::FltPixel fin;
    EXPECT_NEAR(g.F(fin, at).R, c.value, 1e-5f) << what;
    Dovado::Pixel64 from, to;
    from.R = from.G = from.B = from.A = 777;
    g.FRun(&from, &to, &at, 1);
    EXPECT_EQ(uint32_t(to.R), c.code) << what;
  }
}

// At the radial gradient's centre and under the light (start on end, 0.5 above), f is exactly 1:
// the start colour, held whatever the midpoint, one pixel at a time and in runs of four.
TEST(KEffectGradientTest, RadialAndLightHoldTheStartColourWhereTheRampBegins) {
  for (const int type : {int(KEffectGradient::kRadial), int(KEffectGradient::kLight)})
    for (const float midpoint : {0.1f, 0.5f, 0.9f}) {
      KEffectGradient g;
      g.type = type;
      g.midpoint = midpoint;
      g.start = g.end = KVector2(0.5f, 0.5f);
      g.lightZ = 0.5f;
      ASSERT_TRUE(g.Init(nullptr));
      const std::string what = "type " + std::to_string(type) + " midpoint " + std::to_string(midpoint);
      KVector2 at[4] = {g.start, g.start, g.start, g.start};
      Dovado::Pixel in = Grey(1234, 4321);
      EXPECT_EQ(g.F(in, at[0]).R, 65535u) << what;
      Dovado::Pixel64 from[4], to[4];
      for (Dovado::Pixel64& p : from) p.R = p.G = p.B = p.A = 777;
      g.FRun(from, to, at, 4);
      EXPECT_EQ(uint32_t(to[3].R), 65535u) << what;
    }
}

// An effect's runs give, pixel for pixel, the colour channels of its F (integer results clamped).
template <class Effect>
void ExpectRunsAsF(Effect& effect, const char* what) {
  constexpr int kCount = 203;  // not a multiple of the runs' steps
  std::vector<KVector2> positions;
  std::vector<Dovado::Pixel64> codes(kCount), codesOut(kCount);
  std::vector<KColor> colours(kCount), coloursOut(kCount);
  for (int i = 0; i < kCount; ++i) {
    positions.emplace_back(float(i % 29) / 28.0f * 1.2f - 0.1f, float(i / 29) / 6.0f * 0.7f);
    codes[i].R = uint16_t(i * 331 % 65536);
    codes[i].G = uint16_t(i * 97);
    codes[i].B = uint16_t(65535 - i * 13);
    codes[i].A = uint16_t(i % 3 == 0 ? 0 : 40000 + i);
    colours[i] = KColor(float(i % 7) / 6.0f, 1.2f - float(i) / 150.0f, -0.1f, float(i % 5) / 4.0f);
  }
  effect.FRun(codes.data(), codesOut.data(), positions.data(), kCount);
  effect.FRun(colours.data(), coloursOut.data(), positions.data(), kCount);
  for (int i = 0; i < kCount; ++i) {
    KVector2 at = positions[size_t(i)];
    Dovado::Pixel p;
    p.R = codes[i].R;
    p.G = codes[i].G;
    p.B = codes[i].B;
    p.A = codes[i].A;
    const Dovado::Pixel q = effect.F(p, at);
    ASSERT_EQ(codesOut[i].R, std::min(q.R, 65535u)) << what << " " << i;
    ASSERT_EQ(codesOut[i].G, std::min(q.G, 65535u)) << what << " " << i;
    ASSERT_EQ(codesOut[i].B, std::min(q.B, 65535u)) << what << " " << i;
    ASSERT_EQ(codesOut[i].A, std::min(q.A, 65535u)) << what << " " << i;
    Dovado::FltPixel fp;
    fp.R = colours[i].r;
    fp.G = colours[i].g;
    fp.B = colours[i].b;
    fp.A = colours[i].a;
    const Dovado::FltPixel fq = effect.F(fp, at);
    const float got[4] = {coloursOut[i].r, coloursOut[i].g, coloursOut[i].b, coloursOut[i].a};
    const float want[4] = {fq.R, fq.G, fq.B, fq.A};
    for (int c = 0; c < 4; ++c) ASSERT_EQ(std::memcmp(&got[c], &want[c], sizeof(float)), 0) << what << " " << i;
  }
}

TEST(KEffectGradientTest, RunsGiveWhatFGives) {
  for (const int type : {int(KEffectGradient::kLinear), int(KEffectGradient::kRadial), int(KEffectGradient::kLight)})
    for (const int combine : {int(KEffectGradient::kMerge), int(KEffectGradient::kAdd), int(KEffectGradient::kSubtract)})
      for (const int variant : {0, 1}) {
        KEffectGradient g;
        g.type = type;
        g.combine = combine;
        g.startColor = KColor(0.9f, 0.2f, 1.3f, 1.0f);
        g.endColor = KColor(-0.2f, 0.5f, 0.1f, 0.3f);
        if (variant == 1) {
          g.signedness = 0.3f;
          g.coneAngle = 100.0f;
          g.startOffset = 0.4f;
          g.midpoint = 0.7f;
          g.fadeDistance = 0.4f;
          g.fadeAngle = 0.6f;
          g.startTransparency = 0.25f;
          g.endTransparency = 0.5f;
        }
        ASSERT_TRUE(g.Init(nullptr));
        ExpectRunsAsF(g, ("gradient " + std::to_string(type) + " " + std::to_string(combine) + " " +
                          std::to_string(variant)).c_str());
      }
}

TEST(KEffectGradientTest, TypeAndCombineShowTheirInputs) {
  KEffectGradient g;
  const std::vector<Sent> light = Answer(g, KId("cTyp"), 2);
  ASSERT_EQ(light.size(), 4u);
  for (const Sent& s : light) EXPECT_EQ(s.number, 1);
  EXPECT_EQ(Answer(g, KId("cTyp"), 0)[0].number, 0);
  const std::vector<Sent> merge = Answer(g, KId("cCom"), 0);
  ASSERT_EQ(merge.size(), 1u);
  EXPECT_EQ(merge[0].id, KId("sCom"));
  EXPECT_EQ(merge[0].number, 0);
  EXPECT_EQ(Answer(g, KId("cCom"), 2)[0].number, 1);
}

// ---------------------------------------------------------------- Contour

// Along a ramp with threshold 0.5 and step 0.2 the band changes sign at 0.1, 0.5 and 0.9 only.
TEST(KEffectContourTest, BandsFlipAtTheThresholdAndEvenSteps) {
  const int64_t t = 32767, L = 13107;
  std::vector<double> flips;
  int64_t before = KEffectContour::Apply(0, t, L);
  for (int64_t v = 1; v <= 65535; ++v) {
    const int64_t now = KEffectContour::Apply(v, t, L);
    if ((before > 0) != (now > 0)) flips.push_back(double(v) / 65535.0);
    before = now;
  }
  ASSERT_EQ(flips.size(), 3u);
  EXPECT_NEAR(flips[0], 0.1, 1e-3);
  EXPECT_NEAR(flips[1], 0.5, 1e-3);
  EXPECT_NEAR(flips[2], 0.9, 1e-3);
  // No step (levels 0): the threshold alone.
  int changes = 0;
  before = KEffectContour::Apply(0, t, 0);
  for (int64_t v = 1; v <= 65535; ++v) {
    const int64_t now = KEffectContour::Apply(v, t, 0);
    changes += (before > 0) != (now > 0);
    before = now;
  }
  EXPECT_EQ(changes, 1);
  // The float form agrees in sign.
  EXPECT_LT(KEffectContour::Apply(0.45f, 0.5f, 0.2f), 0.0f);
  EXPECT_GT(KEffectContour::Apply(0.05f, 0.5f, 0.2f), 0.0f);
}

TEST(KEffectContourTest, LocksRenameAndShowTheChannelInputs) {
  KEffectContour c;
  const std::vector<Sent> unlocked = Answer(c, KId("CoTL"), 0);
  ASSERT_EQ(unlocked.size(), 4u);
  EXPECT_EQ(unlocked[0].type, int(KMT_Name));
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(unlocked[i].number, 1);
  const std::vector<Sent> width = Answer(c, KId("CoWL"), 1);
  ASSERT_EQ(width.size(), 2u);
  EXPECT_EQ(width[1].id, KId("CoWV"));
  EXPECT_EQ(width[1].number, 0);
}

// ---------------------------------------------------------------- Lines and Shapes

TEST(KEffectLinesTest, SubSamplesAndSetCountsAreBounded) {
  KImage image(8, 8, 1.0f, false);
  KEffectLines lines;
  lines.subSamples = 2;
  ASSERT_TRUE(lines.Init(&image));
  EXPECT_FLOAT_EQ(lines.subStart, -0.25f);
  EXPECT_FLOAT_EQ(lines.subStart + lines.subStep, 0.25f);
  EXPECT_EQ(lines.subCount, 4);
  EXPECT_EQ(lines.sets.size(), 2u);
  // Past the bound of sets the step fails with a message instead of drawing fewer.
  lines.setCount = 2000000000;
  EXPECT_FALSE(lines.Init(&image));
  EXPECT_EQ(lines.stepFailure, "Lines: \"Number Of Line Sets\" asks for more than 256 sets");
  lines.stepFailure.clear();
  lines.setCount = KEffectLineSets::kMaxSets;
  ASSERT_TRUE(lines.Init(&image));
  EXPECT_EQ(int(lines.sets.size()), KEffectLineSets::kMaxSets);
  lines.setCount = -5;
  ASSERT_TRUE(lines.Init(&image));
  EXPECT_EQ(lines.sets.size(), 1u);
  lines.Done(nullptr);
}

// Two sets over a 64 x 64 frame, spacing 0.25 (16 pixels), thickness 0.125 and softness 0.0625
// of the spacing (half-width 2, soft width 1 pixel): the first set's lines run across (angle 0),
// 2.0625 pixels from its centre row at pixel row 0; the last set's run up (angle 90), 2.4375
// pixels from its centre column at column 0. A band's coverage is 65535 inside the half-width,
// trunc((1 - (d - 2)) * 65535) in the soft edge, so rows 0, 11, 12 give 61439, 4095, 65535 and
// columns 0, 1, 11, 12 give 36863, 0, 28671, 65535. The colours (1, 0.5, 0.25, 1) and
// (0.25, 1, 0.75, 0.5) are taken times the coverage, rounded, and laid over each other
// channel by channel; a set without coverage at a pixel is left out, in every mode.
TEST(KEffectLinesTest, BandsAndOverlapModesCombineTheTwoSets) {
  struct Expected {
    int x, y;
    uint32_t r, g, b, a;
  };
  struct Mode {
    int overlap;
    std::vector<Expected> pixels;
  };
  // Coverages (first, last) at the pixels: (0, 0) 61439 and 36863; (12, 0) 61439 and 65535;
  // (11, 12) 65535 and 28671; (12, 11) 4095 and 65535; (1, 0) 61439 and 0; (0, 1) 0 and 36863.
  const Mode modes[] = {
      {KEffectLineSets::kMaximum,
       {{0, 0, 61439, 36863, 27647, 61439}, {12, 0, 61439, 65535, 49151, 61439}, {11, 12, 65535, 32767, 21503, 65535},
        {12, 11, 16383, 65535, 49151, 32767}, {1, 0, 61439, 30719, 15359, 61439}, {0, 1, 9215, 36863, 27647, 18431}}},
      {KEffectLineSets::kAdd,
       {{0, 0, 65535, 65535, 43006, 65535}, {12, 0, 65535, 65535, 64510, 65535}, {11, 12, 65535, 61438, 37886, 65535},
        {12, 11, 20478, 65535, 50175, 36862}, {1, 0, 61439, 30719, 15359, 61439}, {0, 1, 9215, 36863, 27647, 18431}}},
      {KEffectLineSets::kMultiply,
       {{0, 0, 8639, 17279, 6479, 17279}, {12, 0, 15359, 30719, 11519, 30719}, {11, 12, 7167, 14335, 5376, 14335},
        {12, 11, 1024, 2047, 768, 2047}, {1, 0, 61439, 30719, 15359, 61439}, {0, 1, 0, 0, 0, 0}}},
      {KEffectLineSets::kScreen,
       {{0, 0, 62015, 50303, 36527, 62591}, {12, 0, 62463, 65535, 52991, 63487}, {11, 12, 65535, 47103, 32510, 65535},
        {12, 11, 19454, 65535, 49407, 34815}, {1, 0, 61439, 30719, 15359, 61439}, {0, 1, 9215, 36863, 27647, 18431}}},
  };
  KImage image(64, 64, 1.0f, false);
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.overlap);
    KEffectLines lines;
    lines.overlap = mode.overlap;
    lines.center[0] = KVector2(0.5f, 29.9375f / 64.0f);
    lines.center[1] = KVector2(29.5625f / 64.0f, 0.5f);
    lines.angle[0] = 0.0f;
    lines.angle[1] = 1.5707964f;
    for (int k = 0; k < 2; ++k) {
      lines.spacing[k] = 0.25f;
      lines.thickness[k] = 0.125f;
      lines.softness[k] = 0.0625f;
    }
    lines.color[0] = KColor(1.0f, 0.5f, 0.25f, 1.0f);
    lines.color[1] = KColor(0.25f, 1.0f, 0.75f, 0.5f);
    ASSERT_TRUE(lines.Init(&image));
    for (const Expected& e : mode.pixels) {
      const Dovado::Pixel p = lines.F(e.x, e.y, &image);
      EXPECT_EQ(p.R, e.r) << "at " << e.x << ", " << e.y;
      EXPECT_EQ(p.G, e.g) << "at " << e.x << ", " << e.y;
      EXPECT_EQ(p.B, e.b) << "at " << e.x << ", " << e.y;
      EXPECT_EQ(p.A, e.a) << "at " << e.x << ", " << e.y;
    }
    lines.Done(nullptr);
  }
}

// Shapes measure the band distance as the length of the offset from the centre (circles) or its
// larger coordinate (squares), with the bands of the lines above (spacing 16 pixels, half-width
// 2, soft width 1) around the frame's centre (32, 32).
TEST(KEffectLinesTest, ShapesBandsRunAroundTheCentre) {
  struct Case {
    float dx, dy;
    int circle, square;
  };
  const Case cases[] = {
      {1.35f, 1.8f, 49151, 65535},    // 2.25 and 1.8
      {2.25f, 1.8f, 7772, 49151},     // 2.8814 and 2.25
      {-2.25f, -1.8f, 7772, 49151},
      {0.5f, -2.1f, 55134, 58981},    // 2.1587 and 2.1
      {1.0f, 1.0f, 65535, 65535},
  };
  KImage image(64, 64, 1.0f, false);
  for (const int type : {0, 1}) {
    KEffectShapes shapes;
    shapes.shapeType = type;
    for (int k = 0; k < 2; ++k) {
      shapes.spacing[k] = 0.25f;
      shapes.thickness[k] = 0.125f;
      shapes.softness[k] = 0.0625f;
    }
    ASSERT_TRUE(shapes.Init(&image));
    for (const Case& c : cases) {
      Dovado::Pixel128 out;
      EXPECT_EQ(shapes.ProcessPixel(32.0f + c.dx, 32.0f + c.dy, 0, out), type == 0 ? c.circle : c.square)
          << (type == 0 ? "circles at " : "squares at ") << c.dx << ", " << c.dy;
    }
    shapes.Done(nullptr);
  }
}

// A spacing or dot spacing of 0 gives full coverage without dividing by it.
TEST(KEffectLinesTest, ZeroSpacingCoversFully) {
  KImage image(8, 8, 1.0f, false);
  for (const bool dots : {false, true}) {
    KEffectShapes shapes;
    if (dots) {
      shapes.dotSpacing[0] = shapes.dotSpacing[1] = 0.0f;
      shapes.dotLength[0] = shapes.dotLength[1] = 0.2f;
      shapes.thickness[0] = shapes.thickness[1] = 0.5f;
    } else {
      shapes.spacing[0] = shapes.spacing[1] = 0.0f;
    }
    ASSERT_TRUE(shapes.Init(&image));
    Dovado::Pixel128 out;
    EXPECT_EQ(shapes.ProcessPixel(3.0f, 2.0f, 0, out), 65535) << dots;
    EXPECT_EQ(out.R, 65535u);
    shapes.Done(nullptr);
  }
}

// ---------------------------------------------------------------- Shade By Sample

TEST(KEffectShadeBySampleTest, NormalsPickMapPixelsClampedToTheMap) {
  KImage map(9, 5, 1.0f, false);
  KEffectShadeBySample s;
  s.shadingMap = &map;
  s.normalMatrix = s.rotation.GetMatrix();
  int u = -1, v = -1;
  s.MapPosition(0, 0, 1, u, v);
  EXPECT_EQ(u, 4);
  EXPECT_EQ(v, 2);
  s.MapPosition(1, 0, 0, u, v);
  EXPECT_EQ(u, 8);
  EXPECT_EQ(v, 2);
  s.MapPosition(0, -3, 0, u, v);
  EXPECT_EQ(v, 0);
  // A zero normal still lands inside the map.
  s.MapPosition(0, 0, 0, u, v);
  EXPECT_TRUE(u >= 0 && u < 9 && v >= 0 && v < 5);
  s.shadingMap = nullptr;
}

// ---------------------------------------------------------------- time tools

TEST(KEffectSmartFieldStrobeTest, AsksForTheFrameAndItsNeighbours) {
  KEffectSmartFieldStrobe s;
  float times[3] = {};
  EXPECT_EQ(s.GetInputTimes(0, 10.5f, nullptr), 3);
  EXPECT_EQ(s.GetInputTimes(0, 10.5f, times), 3);
  EXPECT_EQ(times[0], 10.0f);
  EXPECT_EQ(times[1], 9.0f);
  EXPECT_EQ(times[2], 11.0f);
  s.adjust = KEffectSmartFieldStrobe::kTimeSpeed;
  s.speed = 0.5f;
  s.GetInputTimes(0, 7.0f, times);
  EXPECT_EQ(times[0], 3.0f);
  s.adjust = KEffectSmartFieldStrobe::kTimeStretch;
  s.sourceTime = 42.0f;
  s.GetInputTimes(0, 7.0f, times);
  EXPECT_EQ(times[2], 43.0f);
  EXPECT_EQ(s.GetInputTimes(1, 7.0f, times), 1);
}

TEST(KEffectTimeMapperTest, CalculateTimesRunsFromBlackToWhiteInHalfFrames) {
  std::vector<float> times(KEffectTimeMapper::kSlots);
  int count = 0;
  KEffectTimeMapper::CalculateTimes(times.data(), count, 10.0f, 0.0f, 8.0f);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(times[size_t(i)], 10.0f + float(i));
  EXPECT_EQ(times[9], 1e10f);
  EXPECT_EQ(times.back(), 1e10f);
  KEffectTimeMapper::CalculateTimes(times.data(), count, 10.3f, 0.0f, 8.0f);
  EXPECT_EQ(times[0], 10.5f);
  KEffectTimeMapper::CalculateTimes(times.data(), count, 10.0f, 2.0f, -1.0f);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(times[3], 9.0f);
  KEffectTimeMapper::CalculateTimes(nullptr, count, 0.0f, -1e9f, 1e9f);
  EXPECT_EQ(count, KEffectTimeMapper::kSlots);
  KEffectTimeMapper m;
  EXPECT_EQ(m.GetInputTimes(0, 1.0f, nullptr), KEffectTimeMapper::kSlots);
}

TEST(KEffectSeamlessLoopTest, FramesAndMixOfTheDissolve) {
  KEffectSeamlessLoop loop;
  float times[2] = {};
  loop.GetInputTimes(0, 99.0f, times);
  EXPECT_EQ(times[0], 124.0f);
  EXPECT_EQ(times[1], 24.0f);
  loop.GetInputTimes(0, 75.0f, times);
  EXPECT_EQ(times[0], 100.0f);
  EXPECT_EQ(times[1], 0.0f) << "the dissolve starts at mix 0";
  loop.GetInputTimes(0, 74.0f, times);
  EXPECT_EQ(times[1], 1e10f);
  loop.GetInputTimes(0, 100.0f, times);
  EXPECT_EQ(times[0], 25.0f);
  EXPECT_EQ(times[1], 1e10f);
  // Lengths typed far beyond their sliders, late in a clip: no overflow.
  KEffectSeamlessLoop huge;
  huge.loopLength = huge.dissolveLength = 2147483647;
  huge.GetInputTimes(0, 2e9f, times);
  EXPECT_EQ(times[0], 2147483647.0f + 2e9f);

  KImage frame(4, 2, 1.0f, false), before(4, 2, 1.0f, false), other(3, 2, 1.0f, false);
  loop.settings.time = 99.0f;
  loop.images[1] = &before;
  EXPECT_TRUE(loop.Init(&frame));
  EXPECT_EQ(loop.mix16, 62914);
  EXPECT_EQ(loop.keep16, 65536 - 62914);
  loop.settings.time = 75.0f;
  EXPECT_FALSE(loop.Init(&frame)) << "no dissolve yet";
  // The frame from before the loop in another size counts as missing.
  loop.settings.time = 99.0f;
  loop.images[1] = &other;
  EXPECT_FALSE(loop.Init(&frame));
  loop.images[1] = nullptr;
}

TEST(KEffectSeamlessLoopTest, TheDissolveNeverOutlastsTheLoop) {
  KEffectSeamlessLoop loop;
  EXPECT_TRUE(Answer(loop, KId("TiDL"), 50).empty()) << "no loop length seen yet";
  EXPECT_TRUE(Answer(loop, KId("TiLL"), 100).empty());
  const std::vector<Sent> lowered = Answer(loop, KId("TiLL"), 20);
  ASSERT_EQ(lowered.size(), 1u);
  EXPECT_EQ(lowered[0].type, int(KMT_Value));
  EXPECT_EQ(lowered[0].id, KId("TiDL"));
  EXPECT_EQ(lowered[0].number, 20);
  const std::vector<Sent> raised = Answer(loop, KId("TiDL"), 30);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].number, 20);
  EXPECT_TRUE(Answer(loop, KId("TiDL"), 10).empty());
}

// ---------------------------------------------------------------- Blobs

TEST(KEffectBlobsTest, OneBlobIsADiscAndRandomRadiiFollowTheSeed) {
  KEffectBlobs b;
  b.count = 1;
  b.position[0] = KVector2(0.5f, 0.5f);
  ASSERT_TRUE(b.Init(nullptr));
  EXPECT_EQ(b.Field(KVector2(0.5f, 0.6f)), 1.0f) << "inside the radius 0.2";
  EXPECT_EQ(b.Field(KVector2(0.5f, 0.95f)), 0.0f) << "far outside";
  const float edge = b.Field(KVector2(0.5f, 0.701f));
  EXPECT_GT(edge, 0.0f);
  EXPECT_LT(edge, 1.0f);
  Dovado::Pixel in;
  KVector2 centre(0.5f, 0.5f);
  EXPECT_EQ(b.F(in, centre).A, 65535u);
  // Random radii: the same seed gives the same radii; more blobs leave the earlier ones alone.
  for (int i = 0; i < 4; ++i) b.sizeType[i] = KEffectBlobs::kRandom;
  b.count = 2;
  b.seed = 7;
  ASSERT_TRUE(b.Init(nullptr));
  const float first = b.blobRadius[0], second = b.blobRadius[1];
  EXPECT_GE(first, b.minRadius);
  EXPECT_LE(first, b.maxRadius);
  b.count = 4;
  ASSERT_TRUE(b.Init(nullptr));
  EXPECT_EQ(b.blobRadius[0], first);
  EXPECT_EQ(b.blobRadius[1], second);
  // No blobiness, equal levels, a fractional gamma far out: defined coverage.
  b.blobiness = 0.0f;
  b.levels = KRange(0.5f, 0.5f);
  b.gamma = 0.5f;
  for (const KVector2& p : {KVector2(0, 0), b.position[0]}) {
    const float f = b.Field(p);
    EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << f;
  }
}

TEST(KEffectBlobsTest, CountShowsTheBlobGroups) {
  KEffectBlobs b;
  const std::vector<Sent> sent = Answer(b, KId("BlCo"), 3);
  ASSERT_EQ(sent.size(), size_t(5 * KEffectBlobs::kMaxBlobs));
  EXPECT_EQ(sent[0].id, KId("BlG0"));
  EXPECT_EQ(sent[0].number, 1);
  EXPECT_EQ(sent[5 * 3].id, KId("BlG0") + 3);
  EXPECT_EQ(sent[5 * 3].number, 0);
}

// ---------------------------------------------------------------- Pattern

TEST(KEffectPatternTest, RunsGiveWhatFGives) {
  for (const int type : {int(KEffectPattern::kTriangles), int(KEffectPattern::kGrid), int(KEffectPattern::kHoneycomb)})
    for (const int variant : {0, 1, 2}) {
      KEffectPattern p;
      p.type = type;
      p.fill = variant == 1 ? 1 : 0;
      p.size = variant == 2 ? 0.013f : 0.07f;
      p.thickness = variant == 2 ? 0.45f : 0.1f;
      p.offset = variant == 1 ? 0.3f : 0.0f;
      p.rotation = variant == 2 ? 0.4f : 0.0f;
      p.repeat = variant == 2 ? 1 : 0;
      ASSERT_TRUE(p.Init(nullptr));
      ExpectRunsAsF(p, ("pattern " + std::to_string(type) + " " + std::to_string(variant)).c_str());
    }
}

TEST(KEffectPatternTest, CheckersAlternateOnTheGridAndNotOnHoneycombs) {
  KEffectPattern p;
  p.fill = 1;
  p.thickness = 0.0f;
  ASSERT_TRUE(p.Init(nullptr));
  // Cells of 0.1 about the centre (0.5, 0.5): neighbours across x and across y differ.
  const auto red = [&p](float x, float y) {
    Dovado::FltPixel in;
    KVector2 at(x, y);
    return p.F(in, at).R;
  };
  const auto green = [&p](float x, float y) {
    Dovado::FltPixel in;
    KVector2 at(x, y);
    return p.F(in, at).G;
  };
  EXPECT_NE(green(0.55f, 0.55f), green(0.65f, 0.55f));
  EXPECT_NE(green(0.55f, 0.55f), green(0.55f, 0.65f));
  EXPECT_EQ(green(0.55f, 0.55f), green(0.65f, 0.65f));
  EXPECT_NE(green(0.45f, 0.55f), green(0.55f, 0.55f)) << "across the centre as well";
  // "Size" 0 is the finest size, never a division by zero.
  p.size = 0.0f;
  ASSERT_TRUE(p.Init(nullptr));
  EXPECT_TRUE(std::isfinite(red(0.3f, 0.2f)));
  // Honeycomb cells all take the first fill colour (off the exact lattice lines).
  p.type = KEffectPattern::kHoneycomb;
  p.size = 0.1f;
  p.thickness = 0.0f;
  ASSERT_TRUE(p.Init(nullptr));
  for (float x = 0.0f; x < 1.0f; x += 0.037f)
    for (float y = 0.013f; y < 1.0f; y += 0.041f) EXPECT_EQ(green(x, y), p.fillColor1.g) << x << "," << y;
  // Thickness 1 makes every Grid and Triangles pixel a line pixel.
  for (const int type : {int(KEffectPattern::kGrid), int(KEffectPattern::kTriangles)}) {
    p.type = type;
    p.thickness = 1.0f;
    ASSERT_TRUE(p.Init(nullptr));
    EXPECT_EQ(red(0.43f, 0.71f), p.lineColor.r) << type;
  }
}
