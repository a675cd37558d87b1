// Beat, Random, Color Switcher, Formula, Write, Juggle and From file, on the algorithm classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KEffectNumberBeat.h"
#include "KEffectNumberColorSwitchboard.h"
#include "KEffectNumberRandom.h"
#include "KEffectTextFormula.h"
#include "KEffectTextFromFile.h"
#include "KEffectTextJuggle.h"
#include "KEffectTextWrite.h"
#include "KRandom.h"

namespace {

TEST(KEffectNumberBeat, EnvelopeAndRate) {
  const struct {
    float t, expected;
  } cases[] = {{0, 0}, {1, 0.5f}, {2, 1}, {3, 0.75f}, {4, 0.5f}, {5, 0.5f}, {7, 0.25f}, {8, 0}, {9, 0},
               {11, 0.5f}, {12, 1}, {-1, 0}};
  for (const auto& c : cases) {
    KEffectNumberBeat beat;
    beat.settings.time = c.t;
    beat.ProcessData();
    EXPECT_NEAR(beat.number, c.expected, 1e-6f) << "frame " << c.t;
  }
  // 120 beats a minute at 25 frames a second: a beat every 12.5 frames.
  KEffectNumberBeat bpm;
  bpm.rateType = 1;
  bpm.settings.time = 12.5f + 2.0f;
  bpm.ProcessData();
  EXPECT_NEAR(bpm.frequency, 12.5f, 1e-6f);
  EXPECT_NEAR(bpm.number, 1.0f, 1e-5f);
  // After the end time the combine acts on 0; a beat of length 0 gives 0 too.
  KEffectNumberBeat after;
  after.end = 20.0f;
  after.combine = 0.25f;
  after.settings.time = 40.0f;
  after.ProcessData();
  EXPECT_EQ(after.number, 0.25f);
  KEffectNumberBeat zero;
  zero.frequency = 0.0f;
  zero.settings.time = 3.0f;
  zero.ProcessData();
  EXPECT_EQ(zero.number, 0.0f);
}

TEST(KEffectNumberRandom, PeriodsStepsAndNegativeFrames) {
  KEffectNumberRandom r;
  r.everyFrame = false;
  r.period = 5.0f;
  r.interpolation = 0;
  EXPECT_EQ(r.ValueAt(5.0f), r.ValueAt(9.5f));
  EXPECT_EQ(r.ValueAt(0.0f), r.ValueAt(4.0f));
  // Negative frames: the period starts at or before t, and the value stays within min..max.
  EXPECT_EQ(r.ValueAt(-5.0f), r.ValueAt(-1.0f));
  r.interpolation = 1;
  const float a = r.ValueAt(5.0f), b = r.ValueAt(10.0f);
  EXPECT_NEAR(r.ValueAt(7.5f), 0.5f * (a + b), 1e-6f);
  for (float t = -12.0f; t <= 12.0f; t += 0.5f) {
    const float v = r.ValueAt(t);
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << t;
  }
  // Same seed, same time: same value.
  KEffectNumberRandom s;
  EXPECT_EQ(s.ValueAt(3.0f), s.ValueAt(3.0f));
}

TEST(KEffectNumberRandom, InterpolationBetweenTheValuesDrawnAtThePeriodStarts) {
  // Period 4 from frame 4 to frame 8: w is the linear fraction (t - 4) / 4, or
  // 0.5 - 0.5 cos(pi (t - 4) / 4) eased in and out; Step holds the first value.
  const struct {
    int interpolation;
    float t;
    double w;
  } cases[] = {
      {0, 4.0f, 0.0},   {0, 5.0f, 0.0},   {0, 7.5f, 0.0},
      {1, 4.0f, 0.0},   {1, 5.0f, 0.25},  {1, 6.0f, 0.5},   {1, 7.0f, 0.75},
      {2, 4.0f, 0.0},   {2, 5.0f, 0.5 - 0.5 * std::cos(3.14159265358979 / 4.0)},
      {2, 6.0f, 0.5},   {2, 7.0f, 0.5 - 0.5 * std::cos(3.0 * 3.14159265358979 / 4.0)},
      {2, 4.4f, 0.5 - 0.5 * std::cos(3.14159265358979 * 0.1)},
  };
  const unsigned seed = 77;
  const double r0 = KRandomTimeSeed(4.0f, seed), r1 = KRandomTimeSeed(8.0f, seed);
  // The two draws must differ for the blend to show.
  ASSERT_GT(std::fabs(r1 - r0), 0.1);
  for (const auto& c : cases) {
    KEffectNumberRandom random;
    random.everyFrame = false;
    random.period = 4.0f;
    random.interpolation = c.interpolation;
    random.seed = int(seed);
    random.minimum = 0.2f;
    random.maximum = 0.6f;
    random.settings.time = c.t;
    random.ProcessData();
    const double v = r0 * (1.0 - c.w) + r1 * c.w;
    EXPECT_NEAR(random.number, 0.2 + 0.4 * v, 2e-6) << "interpolation " << c.interpolation << " frame " << c.t;
  }
}

TEST(KEffectNumberColorSwitchboard, OffsetsRangesAndClamps) {
  KEffectNumberColorSwitchboard c;
  for (int s = 0; s < 8; ++s)
    for (int e = 0; e < 8; ++e) c.table[s][e] = KColor(float(s), float(e), 0.5f, 1.0f);
  const auto greens = [&c] {
    c.ProcessData();
    std::string g;
    for (const float v : c.green) g += char('0' + int(v));
    return g;
  };
  EXPECT_EQ(greens(), "01234567");
  c.cycleOffset = 1;
  EXPECT_EQ(greens(), "12345670");
  c.cycleRange = 3;
  EXPECT_EQ(greens(), "12034567");
  // Outside the sliders' ranges: clamped, never outside the table.
  c.set = 99, c.cycleRange = 0, c.cycleOffset = -3, c.remap[0] = -4;
  EXPECT_EQ(greens(), "01234567");
  EXPECT_EQ(c.red[0], 7.0f);
  EXPECT_EQ(c.number, 7.0f);
}

TEST(KEffectTextFormula, FormatNumberAndTemplates) {
  const struct {
    float v;
    int precision, digits;
    bool zeros, sign;
    const char* expected;
  } cases[] = {
      {5, 2, 3, true, true, " 005.00"}, {5, 2, 3, false, true, "   5.00"}, {-2, 2, 1, true, true, "-2.00"},
      {-2, 2, 1, false, true, "-2.00"}, {0.5f, 2, 1, true, true, " 0.50"},  {1e30f, 2, 1, true, false, nullptr},
      {3, 99, 99, true, false, nullptr},
  };
  for (const auto& c : cases) {
    const std::string s = KEffectTextFormula::FormatNumber(c.v, c.precision, c.digits, c.zeros, c.sign);
    if (c.expected) EXPECT_EQ(s, c.expected) << c.v;
    else EXPECT_FALSE(s.empty());
  }
  KEffectTextFormula f;
  f.formula = "n1 / p1x";
  f.numbers[0] = 0.5f;
  f.points[0] = KVector2(0.25f, 0.75f);
  f.ProcessData();
  EXPECT_EQ(f.text.str(), " 0.50 /  0.25");
  // Inserted texts are not scanned again: t1 = "t1" ends, t2 = "t1" stays literal.
  f.formula = "t1-t2-t12";
  f.texts[0] = "t1";
  f.texts[1] = "t1";
  f.ProcessData();
  EXPECT_EQ(f.text.str(), "t1-t1-t12");
}

TEST(KEffectTextWrite, Fractions) {
  const struct {
    float write;
    bool prefix;
    const char* expected;
  } cases[] = {{0.5f, false, "abcde_"}, {0.0f, false, "_"}, {0.0f, true, "//_"}, {1.0f, false, "abcdefghij_"},
               {-3.0f, false, "_"},     {7.0f, false, "abcdefghij_"}, {NAN, false, "_"}};
  for (const auto& c : cases) {
    KEffectTextWrite w;
    w.source = "abcdefghij";
    w.write = c.write;
    w.prefixShow = c.prefix;
    w.ProcessData();
    EXPECT_EQ(w.text.str(), c.expected) << c.write;
  }
}

TEST(KEffectTextJuggle, SameTimeSameTextLineBreaksStay) {
  KEffectTextJuggle j;
  j.source = "abc\ndefgh\r\nij";
  j.characters = 0.5f;
  const std::string a = j.Juggled(3.0f);
  EXPECT_EQ(a, j.Juggled(3.0f));
  EXPECT_EQ(a.size(), j.source.str().size());
  EXPECT_EQ(a.find('\n'), 3u);
  EXPECT_EQ(a[9], '\r');
  EXPECT_EQ(a[10], '\n');
}

// trunc(L x 2a) swap attempts, each exchanging characters trunc(r x L) of the first random numbers
// seeded from the time with keys q - 101 and q, q = 101, 108, ...; a connected amount above 1
// juggles that much more.
TEST(KEffectTextJuggle, SwapAttemptsFollowTheAmount) {
  const std::string text = "abcdefghij";
  const auto byHand = [&](float t, int attempts) {
    std::string s = text;
    const double l = double(s.size());
    for (int m = 0; m < attempts; ++m) {
      const unsigned q = 101 + 7 * unsigned(m);
      std::swap(s[size_t(std::min(l - 1, std::floor(double(KRandomTimeSeed(t, q - 101)) * l)))],
                s[size_t(std::min(l - 1, std::floor(double(KRandomTimeSeed(t, q)) * l)))]);
    }
    return s;
  };
  const struct {
    float amount;
    int attempts;
  } cases[] = {{0.5f, 10}, {1.0f, 20}, {2.0f, 40}, {3.5f, 70}};
  for (const auto& c : cases) {
    KEffectTextJuggle j;
    j.source = text.c_str();
    j.characters = c.amount;
    for (const float t : {0.0f, 2.0f, 7.0f}) {
      j.settings.time = t;
      j.ProcessData();
      EXPECT_TRUE(j.stepFailure.empty());
      EXPECT_EQ(j.text.str(), byHand(t, c.attempts)) << "amount " << c.amount << " at " << t;
    }
  }
}

// The slider's whole range juggles a text as long as Formula may make; amounts typed far past the
// slider fail the step with a message before any swap is tried.
TEST(KEffectTextJuggle, OnlyAmountsFarPastTheSliderFailTheStep) {
  KEffectTextJuggle longest;
  const KParameter* slider = longest.FirstParameter();
  while (slider && std::string(slider->label.Get()) != "Juggle characters") slider = slider->Next();
  ASSERT_NE(slider, nullptr);
  longest.source = std::string(size_t(KEffectTextFormula::kMaxLength), 'x').c_str();
  longest.characters = slider->maximum;
  EXPECT_LE(longest.SwapCount(), KEffectTextJuggle::kMostSwaps);

  // 10 characters at 1677722 ask for 33554440 swaps, just past the bound.
  for (const float amount : {1677722.0f, 1e9f, 3e38f}) {
    KEffectTextJuggle hostile;
    hostile.source = "abcdefghij";
    hostile.characters = amount;
    hostile.ProcessData();
    EXPECT_EQ(hostile.stepFailure, "Juggle: \"Juggle characters\" asks for more than 33554432 swaps") << amount;
    EXPECT_EQ(hostile.Juggled(1.0f), "abcdefghij") << amount;
  }
}

TEST(KEffectTextFromFile, LinesAndStartFrames) {
  KEffectTextFromFile e;
  EXPECT_EQ(KEffectTextFromFile::GetLineCount(""), 0);
  EXPECT_EQ(KEffectTextFromFile::GetLineCount("a\n\nb"), 3);
  e.format = KEffectTextFromFile::kEachLine;
  EXPECT_EQ(e.ResultFor("a\n\nb", 1), "");
  EXPECT_EQ(e.ResultFor("a\n\nb", 2), "b");
  e.hold = 3;
  EXPECT_EQ(e.ResultFor("a\nb", 2), "a");
  EXPECT_EQ(e.ResultFor("a\nb", 3), "b");
  e.hold = 0;  // counts as 1
  EXPECT_EQ(e.ResultFor("a\nb", 1), "b");
  e.hold = 1;
  e.loop = true;
  EXPECT_EQ(e.ResultFor("a\nb\n", 5), "");
  EXPECT_EQ(e.ResultFor("a\nb\n", 4), "b");
  EXPECT_EQ(e.ResultFor("", 4), "");  // no lines: no remainder by 0
  EXPECT_EQ(e.ResultFor("x\\n y\r\nz", 0), "x\r\n y\r");

  e.format = KEffectTextFromFile::kStartFrame;
  const struct {
    const char* text;
    int frame;
    const char* expected;
  } cases[] = {{"0 hello\n10 world", 0, "hello"},   {"0 hello\n10 world", 9, "hello"},
               {"0 hello\n10 world", 10, "world"},  {"0 hello\n10 world", 500, "world"},
               {"0\thello\n10\tworld", 12, "world"}, {"5 late", 2, ""},
               {"  3  two blanks", 3, " two blanks"}, {"999999999999999999999999999999 far\n", 2147483647, "far"},
               {"-999999999999999999999999999999 early\n1 next", -5, "early"}};
  for (const auto& c : cases) EXPECT_EQ(e.ResultFor(c.text, c.frame), c.expected) << c.text << " @" << c.frame;

  e.format = KEffectTextFromFile::kLineOnFrame;
  e.line = 1;
  EXPECT_EQ(e.ResultFor("a\nb", 0), "b");
  e.line = 2;
  EXPECT_EQ(e.ResultFor("a\nb", 0), "");
}

}  // namespace
