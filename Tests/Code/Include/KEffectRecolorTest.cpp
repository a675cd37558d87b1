/*
 * Tests the recolor effect in several ways. It checks the declared inputs: four settings plus 64
 * from/to colour pairs with computed ids and grey defaults. It checks the visibility messages a
 * new count sends, and the float mapping F, where a pixel within tolerance of a pair's "from"
 * colour takes that pair's "to" colour. It also checks how out-of-range counts are bounded, the
 * 16-bit path through the float one, and agreement between one worker and eight.
 */
#include "KEffectRecolor.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "KColorToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

// Four settings, then 64 pairs of colours labelled "Color From k" and "Color To k" with ids whose
// third character counts the pair, each defaulting to the grey (k − 1)/64, opaque.
TEST(KEffectRecolorTest, DeclaresSettingsAndSixtyFourPairs) {
  KEffectRecolor effect;
  std::vector<Declared> expected = {
      {"Recolor", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
      {"Pre-Divide / Post-Multiply", "PDPM", KPT_Bool, KCT_Checkbox, 0, &effect.preDivide, 1, 0, 0, {}},
      {"Tolerance", "Tole", KPT_Float, KCT_Slider, kSoftMax, &effect.tolerance, 0.01f, 0, 0.1f, {}},
      {"Other Pixels", "Othe", KPT_Int, KCT_Buttons, kNotify, &effect.other, 0, 0, 0, {"Keep", "Clear"}},
      {"Number of colors", "Coun", KPT_Int, KCT_Slider, kNotify, &effect.count, 3, 1, 63, {}},
  };
  std::vector<std::string> labels;
  labels.reserve(128);
  for (int k = 1; k <= 64; ++k) {
    labels.push_back("Color From " + std::to_string(k));
    labels.push_back("Color To " + std::to_string(k));
  }
  for (int k = 1; k <= 64; ++k) {
    // Pair ids are built from characters: for pair 2 the third character is 'F'+1 = 'G' and 'T'+1
    // = 'U', giving "CoGr" and "CoUo", as checked at the end.
    const std::string from{'C', 'o', char('F' + k - 1), 'r'}, to{'C', 'o', char('T' + k - 1), 'o'};
    expected.push_back({labels[2 * (k - 1)].c_str(), "", KPT_Color, KCT_Color, 0, &effect.from[k - 1], 0, 0, 0, {}});
    expected.push_back({labels[2 * k - 1].c_str(), "", KPT_Color, KCT_Color, 0, &effect.to[k - 1], 0, 0, 0, {}});
    EXPECT_EQ(KEffectRecolor::FromId(k), IdOf(from.c_str())) << k;
    EXPECT_EQ(KEffectRecolor::ToId(k), IdOf(to.c_str())) << k;
  }
  // The pair ids are checked apart from the table (they are not all printable).
  for (size_t i = 5; i < expected.size(); ++i) expected[i].id = nullptr;
  // One chapter and four settings make 5 entries, then 64 pairs of 2 colours, 133 in all.
  ASSERT_EQ(effect.ParameterCount(), int(expected.size()));
  const KParameter* p = effect.FirstParameter();
  for (size_t i = 0; i < expected.size(); ++i, p = p->Next()) {
    const Declared& e = expected[i];
    SCOPED_TRACE(e.label);
    EXPECT_STREQ(LabelOf(*p), e.label);
    if (e.id) {
      EXPECT_EQ(p->Id(), IdOf(e.id));
    }
    EXPECT_EQ(p->type, e.type);
    EXPECT_EQ(p->control, e.control);
    EXPECT_EQ(p->flags, e.flags);
    EXPECT_EQ(p->target, e.target);
    EXPECT_EQ(NamesOf(*p), e.names);
    if (p->type == KPT_Color) {
      // Entries 5 and 6 are pair 1 from and to, entries 7 and 8 are pair 2, and so on.
      const int k = int(i - 5) / 2 + 1;
      EXPECT_EQ(p->Id(), (i - 5) % 2 == 0 ? KEffectRecolor::FromId(k) : KEffectRecolor::ToId(k));
      // Green, blue and alpha ids follow from the red one.
      EXPECT_EQ(p->ids[1], p->Id() - 11);
      // Pair k defaults to grey (k − 1)/64, so pair 1 is black and pair 2 is 1/64.
      const float g = float(k - 1) / 64.0f;
      ExpectNear(p->defaultColor, KColor(g, g, g, 1));
      ExpectNear(*static_cast<const KColor*>(p->target), KColor(g, g, g, 1));
    } else {
      EXPECT_EQ(p->defaultValue, e.defaultValue);
      EXPECT_EQ(p->minimum, e.minimum);
      EXPECT_EQ(p->maximum, e.maximum);
    }
  }
  EXPECT_EQ(IdOf("CoGr"), KEffectRecolor::FromId(2));
  EXPECT_EQ(IdOf("CoUo"), KEffectRecolor::ToId(2));
  EXPECT_EQ(effect.ProcessType(), 0);
}

TEST(KEffectRecolorTest, MenuTexts) {
  ExpectMenuTexts<KEffectRecolor>("Talvix\\Image Color", "ReCo", "Recolor", "Simple replacement of uniform colors");
}

// A new count shows pairs up to it and hides the others, "from" before "to", all 64 pairs every
// time; any other input changes nothing.
TEST(KEffectRecolorTest, CountShowsItsPairsAndHidesTheRest) {
  KEffectRecolor effect;
  // 0 and 1000 lie outside the slider's 1..63, yet the answer still lists all 128 colours. 1000
  // shows every pair, 0 hides every pair, and lastCount keeps n as given.
  for (const int n : {5, 1, 63, 0, 1000}) {
    SCOPED_TRACE(n);
    KParameterValue value;
    value.number = n;
    value.value = float(n);
    const std::unique_ptr<KMessageList> messages(effect.AffectInputs(IdOf("Coun"), value));
    ASSERT_NE(messages, nullptr);
    ASSERT_EQ(messages->Count(), 128);
    const KMessage* m = messages->First();
    for (int k = 1; k <= 64; ++k)
      for (const uint32_t id : {KEffectRecolor::FromId(k), KEffectRecolor::ToId(k)}) {
        EXPECT_EQ(m->type, KMT_Visible);
        EXPECT_EQ(m->id, id);
        EXPECT_EQ(m->value.number, k <= n ? 1 : 0) << k;
        m = m->Next();
      }
    EXPECT_EQ(effect.lastCount, n);
  }
  ExpectNoMessages(effect, {"Othe", "Tole", "PDPM", "CoFr"}, 2);
}

TEST(KEffectRecolorTest, FloatPath) {
  // These are the default "from" greys of pairs 2 and 3. The default count of 3 means only pairs 1
  // to 3 (greys 0, 1/64 and 2/64) are tested.
  const float grey1 = 1.0f / 64.0f, grey2 = 2.0f / 64.0f;
  struct Case {
    const char* what;
    void (*setup)(KEffectRecolor&);
    KColor in, expected;
  };
  const auto defaults = [](KEffectRecolor&) {};
  const auto clear = [](KEffectRecolor& e) { e.other = KEffectRecolor::kClear; };
  const auto twoMatches = [](KEffectRecolor& e) {
    e.from[0] = KColor(0.5f, 0.5f, 0.5f, 1);
    e.to[0] = KColor(1, 0, 0, 1);
    e.from[1] = KColor(0.505f, 0.5f, 0.5f, 1);
    e.to[1] = KColor(0, 1, 0, 1);
  };
  const auto halfAlpha = [](KEffectRecolor& e) { e.to[1] = KColor(0.2f, 0.4f, 0.6f, 0.5f); };
  const auto exact = [](KEffectRecolor& e) { e.tolerance = 0.0f; };
  // With the default tolerance of 0.01, (0.02, 0, 0) is 0.0044 from grey 1/64 in red but 0.0156
  // away in green and blue, so no pair takes it. (0.502, 0.5, 0.5) is within tolerance of both 0.5
  // and 0.505, and pair 1 wins. (0.512, 0.5, 0.5) is 0.012 from 0.5, so only pair 2 takes it.
  const Case cases[] = {
      {"an opaque colour of no pair is kept", defaults, KColor(0.3f, 0.6f, 0.9f, 1), KColor(0.3f, 0.6f, 0.9f, 1)},
      {"an opaque grey of a pair maps onto itself", defaults, KColor(grey1, grey1, grey1, 1),
       KColor(grey1, grey1, grey1, 1)},
      {"a half-transparent near black becomes opaque black", defaults, KColor(0.01f, 0.0f, 0.005f, 0.5f),
       KColor(0, 0, 0, 1)},
      {"alpha is not compared", defaults, KColor(grey2, grey2, grey2, 0), KColor(grey2, grey2, grey2, 1)},
      {"the fourth default pair is beyond the count", defaults, KColor(3 / 64.0f, 3 / 64.0f, 3 / 64.0f, 0.5f),
       KColor(3 / 64.0f, 3 / 64.0f, 3 / 64.0f, 0.5f)},
      {"clear empties what matches no pair", clear, KColor(0.3f, 0.6f, 0.9f, 1), KColor(0, 0, 0, 0)},
      {"clear keeps the greys of the pairs", clear, KColor(grey2 + 0.005f, grey2, grey2, 0.7f),
       KColor(grey2, grey2, grey2, 1)},
      {"one channel beyond the tolerance", defaults, KColor(0.02f, 0.0f, 0.0f, 0.5f), KColor(0.02f, 0, 0, 0.5f)},
      {"the lower pair decides", twoMatches, KColor(0.502f, 0.5f, 0.5f, 1), KColor(1, 0, 0, 1)},
      {"the higher pair alone", twoMatches, KColor(0.512f, 0.5f, 0.5f, 1), KColor(0, 1, 0, 1)},
      {"the whole colour is taken, alpha too", halfAlpha, KColor(grey1, grey1, grey1, 1), KColor(0.2f, 0.4f, 0.6f, 0.5f)},
      {"tolerance 0 matches the exact colour", exact, KColor(grey1, grey1, grey1, 0.2f), KColor(grey1, grey1, grey1, 1)},
      {"tolerance 0 misses a near colour", exact, KColor(grey1 + 1e-4f, grey1, grey1, 0.2f),
       KColor(grey1 + 1e-4f, grey1, grey1, 0.2f)},
  };
  // Each case starts from a fresh effect and runs Init before F.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectRecolor effect;
    c.setup(effect);
    ASSERT_TRUE(effect.Init(nullptr));
    ExpectNear(effect.F(c.in), c.expected);
  }
}

// A count beyond the slider (scripts can set it) still reads only the 63 usable pairs; a count
// below 1 tests no pair at all.
TEST(KEffectRecolorTest, CountsBeyondTheSlider) {
  KEffectRecolor effect;
  // from[63] is pair 64, the one pair no count can reach.
  effect.from[63] = KColor(0.9f, 0.1f, 0.1f, 1);
  effect.to[63] = KColor(0, 0, 1, 1);
  // At count 63 and at every larger count, even INT_MAX, pair 64 is never read, so the colour is
  // kept.
  for (const int n : {63, 64, 1000000, std::numeric_limits<int>::max()}) {
    effect.count = n;
    ExpectNear(effect.F(KColor(0.9f, 0.1f, 0.1f, 1)), KColor(0.9f, 0.1f, 0.1f, 1));
  }
  // The same colours placed in pair 63 are reached at count 63.
  effect.from[62] = effect.from[63];
  effect.to[62] = effect.to[63];
  effect.count = 63;
  ExpectNear(effect.F(KColor(0.9f, 0.1f, 0.1f, 1)), KColor(0, 0, 1, 1));
  // At or below zero no pair is tested, so even black, pair 1's default, matches nothing and
  // kClear empties it.
  for (const int n : {0, -5, std::numeric_limits<int>::min()}) {
    effect.count = n;
    effect.other = KEffectRecolor::kClear;
    ExpectNear(effect.F(KColor(0, 0, 0, 1)), KColor(0, 0, 0, 0));
  }
}

// The integer path goes through the float one: fractions of 65535, back with truncation.
TEST(KEffectRecolorTest, IntegerPath) {
  KEffectRecolor effect;
  effect.to[0] = KColor(0.5f, 0.25f, 1.0f, 0.5f);
  ASSERT_TRUE(effect.Init(nullptr));
  // 600/65535 ≈ 0.009 and 300/65535 ≈ 0.005 are within 0.01 of black, so to[0] applies. Its 0.5 ×
  // 65535 = 32767.5 truncates to 32767 and 0.25 × 65535 = 16383.75 truncates to 16383. The input
  // alpha of 20000 plays no part.
  const KColor32 black = effect.F(KColor32(600, 0, 300, 20000));
  EXPECT_EQ(black.r, 32767);
  EXPECT_EQ(black.g, 16383);
  EXPECT_EQ(black.b, 65535);
  EXPECT_EQ(black.a, 32767);
  // Pure red is far from every grey pair, so it comes back unchanged.
  const KColor32 kept = effect.F(KColor32(65535, 0, 0, 65535));
  EXPECT_EQ(kept.r, 65535);
  EXPECT_EQ(kept.g, 0);
  EXPECT_EQ(kept.a, 65535);
}

// Through the colour runner on both depths, one worker and eight agree to the bit.
TEST(KEffectRecolorTest, RunnerOnIntegerAndFloatImages) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source = PatternImage(depth, {Px(65535, 0, 0, 65535), Px(0, 65535, 0, 65535)});
    KEffectRecolor effect;
    // Two pairs with kClear set: red becomes blue, green becomes yellow at half alpha, and every
    // other pixel is emptied.
    effect.count = 2;
    effect.other = KEffectRecolor::kClear;
    effect.from[0] = KColor(1, 0, 0, 1);
    effect.to[0] = KColor(0, 0, 1, 1);
    effect.from[1] = KColor(0, 1, 0, 1);
    effect.to[1] = KColor(1, 1, 0, 0.5f);
    const std::unique_ptr<KImage> out = RunOnOneAndEight(effect, *source);
    const Dovado::FltPixel red = ReadFloat(*out, 0, 0), green = ReadFloat(*out, 1, 0), other = ReadFloat(*out, 2, 1);
    EXPECT_NEAR(red.B, 1.0f, 1e-6f);
    EXPECT_NEAR(red.R, 0.0f, 1e-6f);
    // The looser 1e-4 bound allows for 0.5 being stored as 32767 on the 16-bit image.
    EXPECT_NEAR(green.R, 1.0f, 1e-4f);
    EXPECT_NEAR(green.A, 0.5f, 1e-4f);
    // A pixel matching neither pair ends with alpha exactly 0 under kClear.
    EXPECT_EQ(other.A, 0.0f);
  }
}
