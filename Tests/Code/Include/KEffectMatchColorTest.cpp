#include "KEffectMatchColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "KColorToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

namespace {

const KColor kBlack(0, 0, 0, 0), kGrey(0.5f, 0.5f, 0.5f, 0), kWhite(1, 1, 1, 0);

// The effect as a request leaves it: the count choice, the three pairs, then Init for a render of
// the given depth.
struct Pairs {
  int count = KEffectMatchColor::kLowMidAndHigh;
  KColor is[3] = {kBlack, kGrey, kWhite};
  KColor shouldBe[3] = {kBlack, kGrey, kWhite};
  int match[3] = {0, 0, 0};
};

void Prepare(KEffectMatchColor& effect, const Pairs& s, Depth depth = Depth::Int16) {
  effect.numberOfColors = s.count;
  for (int i = 0; i < 3; ++i) {
    effect.whatItIs[i] = s.is[i];
    effect.whatItShouldBe[i] = s.shouldBe[i];
    effect.matchType[i] = s.match[i];
  }
  KProcessImageData data;
  data.depth = depth == Depth::Float32 ? 2 : 1;
  effect.SetData(data);
  ASSERT_TRUE(effect.Init(nullptr));
}

std::vector<bool> Visibility(KEffectMatchColor& effect, int choice, std::vector<uint32_t>& ids) {
  KParameterValue value;
  value.number = choice;
  value.value = float(choice);
  std::unique_ptr<KMessageList> messages(effect.AffectInputs(KId("CoNu"), value));
  std::vector<bool> shown;
  ids.clear();
  for (const KMessage* m = messages->First(); m; m = m->Next()) {
    EXPECT_EQ(m->type, KMT_Visible);
    ids.push_back(m->id);
    shown.push_back(m->value.number > 0);
  }
  return shown;
}

}  // namespace

TEST(KEffectMatchColorTest, DeclaresTheCountAndThreePairs) {
  KEffectMatchColor e;
  const std::vector<std::string> matches{"Full color", "Color tint", "Luminance"};
  ExpectDeclarations(
      e, {
             {"Match Color", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
             {"Number of colors", "CoNu", KPT_Int, KCT_Buttons, KPFL_Notify, &e.numberOfColors, 2, 0, 0,
              {"Single", "Low and High", "Low, Mid && High"}},
             {"Shadows match", "CTy0", KPT_Int, KCT_Buttons, 0, &e.matchType[0], 0, 0, 0, matches},
             {"What it is 1", "CSR0", KPT_Color, KCT_Color, 0, &e.whatItIs[0], 0, 0, 0, {}},
             {"What it should be 1", "CDR0", KPT_Color, KCT_Color, 0, &e.whatItShouldBe[0], 0, 0, 0, {}},
             {"Midtones match", "CTy1", KPT_Int, KCT_Buttons, 0, &e.matchType[1], 0, 0, 0, matches},
             {"What it is 2", "CSR1", KPT_Color, KCT_Color, 0, &e.whatItIs[1], 0, 0, 0, {}},
             {"What it should be 2", "CDR1", KPT_Color, KCT_Color, 0, &e.whatItShouldBe[1], 0, 0, 0, {}},
             {"Highlights match", "CTy2", KPT_Int, KCT_Buttons, 0, &e.matchType[2], 0, 0, 0, matches},
             {"What it is 3", "CSR2", KPT_Color, KCT_Color, 0, &e.whatItIs[2], 0, 0, 0, {}},
             {"What it should be 3", "CDR2", KPT_Color, KCT_Color, 0, &e.whatItShouldBe[2], 0, 0, 0, {}},
         });
  // The colour defaults: the pair index times 0.5 in r, g and b, alpha 0; further ids by the
  // colour rule.
  int pair = 0, colours = 0;
  for (const KParameter* p = e.FirstParameter(); p; p = p->Next()) {
    if (p->type != KPT_Color) continue;
    SCOPED_TRACE(LabelOf(*p));
    const float grey = 0.5f * float(pair);
    ExpectNear(p->defaultColor, KColor(grey, grey, grey, 0));
    ExpectNear(*static_cast<const KColor*>(p->target), KColor(grey, grey, grey, 0));
    EXPECT_EQ(p->ids[1], p->Id() - 11);
    EXPECT_EQ(p->ids[3], p->Id() - 17);
    pair += ++colours % 2 == 0 ? 1 : 0;
  }
  EXPECT_EQ(e.ProcessType(), 0);
}

TEST(KEffectMatchColorTest, MenuTexts) {
  ExpectMenuTexts<KEffectMatchColor>("Talvix\\Image Color", "MaC", "Match Color", "Color matching");
}

// "Single" shows the shadows pair only, "Low and High" adds the highlights, the third choice all.
TEST(KEffectMatchColorTest, TheCountShowsItsPairs) {
  KEffectMatchColor effect;
  const std::vector<uint32_t> order{KId("CTy1"), KId("CSR1"), KId("CDR1"), KId("CTy2"), KId("CSR2"), KId("CDR2")};
  const struct {
    int choice;
    std::vector<bool> shown;
  } cases[] = {
      {0, {false, false, false, false, false, false}},
      {1, {false, false, false, true, true, true}},
      {2, {true, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    std::vector<uint32_t> ids;
    EXPECT_EQ(Visibility(effect, c.choice, ids), c.shown);
    EXPECT_EQ(ids, order);
  }
  KParameterValue value;
  value.number = 1;
  std::unique_ptr<KMessageList> other(effect.AffectInputs(KId("CTy0"), value));
  EXPECT_TRUE(other->Empty());
}

// The defaults map black, grey and white onto themselves: the table is the identity and the float
// path changes nothing.
TEST(KEffectMatchColorTest, DefaultsChangeNothingOnBothPaths) {
  KEffectMatchColor effect;
  Prepare(effect, Pairs());
  ASSERT_NE(effect.table, nullptr);
  for (int x = 0; x < KEffectMatchColor::kTableSize; ++x) {
    ASSERT_EQ(effect.table[x].r, x);
    ASSERT_EQ(effect.table[x].g, x);
    ASSERT_EQ(effect.table[x].b, x);
  }
  const KColor c(0.3f, 0.7f, 0.01f, 0.4f);
  const KColor out = effect.F(c);
  EXPECT_EQ(out.r, c.r);
  EXPECT_EQ(out.g, c.g);
  EXPECT_EQ(out.b, c.b);
  EXPECT_EQ(out.a, c.a);
}

// The worked mappings on the float path; alpha always passes.
TEST(KEffectMatchColorTest, PairsMapTheirColours) {
  struct Case {
    const char* what;
    Pairs setup;
    KColor in, expected;
  };
  Pairs single;
  single.count = KEffectMatchColor::kSingle;
  single.is[0] = KColor(0.1f, 0.1f, 0.1f, 0);
  single.shouldBe[0] = KColor(0.2f, 0.3f, 0.4f, 0);
  Pairs lowHigh;
  lowHigh.count = KEffectMatchColor::kLowAndHigh;
  lowHigh.is[0] = KColor(0.2f, 0.2f, 0.2f, 0);
  lowHigh.is[2] = KColor(0.6f, 0.6f, 0.6f, 0);
  lowHigh.shouldBe[0] = KColor(0.1f, 0.3f, 0.0f, 0);
  lowHigh.shouldBe[2] = KColor(0.9f, 0.5f, 1.0f, 0);
  Pairs power;
  power.shouldBe[1] = KColor(0.25f, 0.25f, 0.25f, 0);
  Pairs outOfOrder = power;
  outOfOrder.shouldBe[1] = KColor(0.25f, 1.5f, 0.25f, 0);
  const Case cases[] = {
      {"single shifts", single, KColor(0.5f, 0.0f, 0.9f, 0.3f), KColor(0.6f, 0.2f, 1.2f, 0.3f)},
      {"low and high: the low pair", lowHigh, KColor(0.2f, 0.2f, 0.2f, 1), KColor(0.1f, 0.3f, 0.0f, 1)},
      {"low and high: the high pair", lowHigh, KColor(0.6f, 0.6f, 0.6f, 1), KColor(0.9f, 0.5f, 1.0f, 1)},
      {"low and high: between", lowHigh, KColor(0.4f, 0.4f, 0.4f, 0), KColor(0.5f, 0.4f, 0.5f, 0)},
      {"low and high: beyond", lowHigh, KColor(1.0f, 0.0f, 0.0f, 0), KColor(1.7f, 0.2f, -0.5f, 0)},
      {"mid at a quarter: power 2", power, KColor(0.3f, 0.5f, 0.9f, 1), KColor(0.09f, 0.25f, 0.81f, 1)},
      {"mid outside the outer targets: a straight line", outOfOrder, KColor(0.3f, 0.3f, 0.3f, 1),
       KColor(0.09f, 0.3f, 0.09f, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectMatchColor effect;
    Prepare(effect, c.setup, Depth::Float32);
    EXPECT_EQ(effect.table, nullptr) << "float renders use no table";
    ExpectNear(effect.F(c.in), c.expected, 2e-6f);
  }
}

// The integer table of the power-2 curve: entry x is the integer part of (x / 65536)^2 * 65536,
// read per channel, and alpha passes.
TEST(KEffectMatchColorTest, IntegerTableOfThePowerCurve) {
  Pairs power;
  power.shouldBe[1] = KColor(0.25f, 0.25f, 0.25f, 0);
  KEffectMatchColor effect;
  Prepare(effect, power);
  EXPECT_FLOAT_EQ(effect.gamma[0], 2.0f);
  for (const int x : {0, 1, 256, 16384, 32768, 49152, 65535}) {
    const double v = x / 65536.0;
    const int expected = int(v * v * 65536.0);
    EXPECT_EQ(effect.table[x].r, expected) << x;
  }
  const KColor32 out = effect.F(KColor32(32768, 16384, 65535, 1234));
  EXPECT_EQ(out.r, 16384);
  EXPECT_EQ(out.g, 4096);
  EXPECT_EQ(out.b, effect.table[65535].b);
  EXPECT_EQ(out.a, 1234);
}

// "Color tint" keeps the target's tint at the source's brightness; "Luminance" keeps the source's
// colour at the target's brightness.
TEST(KEffectMatchColorTest, MatchTypesRewriteTheTarget) {
  const KColor source(0.6f, 0.2f, 0.1f, 0), target(0.9f, 0.5f, 0.1f, 0);
  const struct {
    int match;
    KColor expected;
  } cases[] = {
      {KEffectMatchColor::kFullColor, target},
      {KEffectMatchColor::kColorTint, KColor(0.7f, 0.3f, -0.1f, 0)},
      {KEffectMatchColor::kLuminance, KColor(0.8f, 0.4f, 0.3f, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.match);
    Pairs s;
    s.count = KEffectMatchColor::kSingle;
    s.is[0] = source;
    s.shouldBe[0] = target;
    s.match[0] = c.match;
    KEffectMatchColor effect;
    Prepare(effect, s, Depth::Float32);
    ExpectNear(effect.whatItShouldBe[0], c.expected);
    // The source colour itself lands on the rewritten target.
    ExpectNear(effect.F(source), c.expected, 2e-6f);
  }
}

// Equal outer source colours in a channel leave no finite ratio: that channel is shifted by the
// shadows pair only, on both paths, with two and with three pairs; the others map as usual.
TEST(KEffectMatchColorTest, EqualOuterColoursShiftTheChannel) {
  for (const int count : {KEffectMatchColor::kLowAndHigh, KEffectMatchColor::kLowMidAndHigh}) {
    SCOPED_TRACE(count);
    Pairs s;
    s.count = count;
    s.is[0] = KColor(0.4f, 0.0f, 0.0f, 0);
    s.is[2] = KColor(0.4f, 1.0f, 1.0f, 0);
    s.shouldBe[0] = KColor(0.5f, 0.0f, 0.0f, 0);
    s.shouldBe[2] = KColor(0.9f, 1.0f, 1.0f, 0);
    KEffectMatchColor floats;
    Prepare(floats, s, Depth::Float32);
    const KColor out = floats.F(KColor(0.6f, 0.3f, 0.3f, 1));
    EXPECT_NEAR(out.r, 0.7f, 1e-6f);
    EXPECT_TRUE(std::isfinite(out.g) && std::isfinite(out.b));

    KEffectMatchColor ints;
    Prepare(ints, s);
    for (int x = 0; x < KEffectMatchColor::kTableSize; x += 97) {
      const int shifted = int((x / 65536.0 + 0.1) * 65536.0);
      ASSERT_NEAR(ints.table[x].r, shifted > 65535 ? 65535 : shifted, 1) << x;
    }
  }
}

// A colour that is not a number passes the image through instead of filling it with NaN; a count
// no item stands for is held to the nearest item; channel values beyond the table read its ends.
TEST(KEffectMatchColorTest, BadValuesFailSafe) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  KEffectMatchColor effect;
  effect.whatItShouldBe[1].g = nan;
  EXPECT_FALSE(effect.Init(nullptr));
  EXPECT_EQ(effect.table, nullptr);

  const struct {
    int typed, count;
  } counts[] = {{-4, 1}, {0, 1}, {1, 2}, {2, 3}, {9, 3}};
  for (const auto& c : counts) {
    KEffectMatchColor e;
    e.numberOfColors = c.typed;
    ASSERT_TRUE(e.Init(nullptr));
    EXPECT_EQ(e.numberOfColors, c.count) << c.typed;
    EXPECT_EQ(e.threePairs, c.count == 3);
  }

  Pairs s;
  s.count = KEffectMatchColor::kSingle;
  s.shouldBe[0] = KColor(0.25f, 0.25f, 0.25f, 0);
  Prepare(effect, s);
  const KColor32 out = effect.F(KColor32(-5, 70000, 0, 99999));
  EXPECT_EQ(out.r, 16384);
  EXPECT_EQ(out.g, 65535);
  EXPECT_EQ(out.b, 16384);
  EXPECT_EQ(out.a, 99999);
  effect.Done(nullptr);
  EXPECT_EQ(effect.table, nullptr);
}

// Through the colour runner on both depths: one worker and eight agree, and every pixel is what
// the per-colour function gives.
TEST(KEffectMatchColorTest, RunnerOnIntegerAndFloatImages) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source = PatternImage(depth);
    KEffectMatchColor effect;
    effect.whatItShouldBe[1] = KColor(0.3f, 0.6f, 0.5f, 0);
    effect.whatItShouldBe[0] = KColor(0.05f, 0.0f, 0.1f, 0);
    effect.SetData(KRunnerTests::SettingsFor(*source));
    const std::unique_ptr<KImage> out = RunOnOneAndEight(effect, *source);
    EXPECT_EQ(effect.table, nullptr) << "Done frees the table";
    KEffectMatchColor reference;
    reference.whatItShouldBe[1] = effect.whatItShouldBe[1];
    reference.whatItShouldBe[0] = effect.whatItShouldBe[0];
    reference.SetData(KRunnerTests::SettingsFor(*source));
    ASSERT_TRUE(reference.Init(source.get()));
    for (int y = 0; y < source->height; ++y)
      for (int x = 0; x < source->width; ++x) {
        if (depth == Depth::Int16) {
          const KColor32 e = reference.F(KColor32(ReadInt(*source, x, y)));
          const KColor32 p(ReadInt(*out, x, y));
          ASSERT_TRUE(p.r == e.r && p.g == e.g && p.b == e.b && p.a == e.a) << x << "," << y;
        } else {
          const KColor e = reference.F(KColor(ReadFloat(*source, x, y)));
          const Dovado::FltPixel p = ReadFloat(*out, x, y);
          ASSERT_TRUE(p.R == e.r && p.G == e.g && p.B == e.b && p.A == e.a) << x << "," << y;
        }
      }
    reference.Done(nullptr);
  }
}
