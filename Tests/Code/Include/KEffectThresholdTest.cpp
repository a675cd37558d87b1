/*
 * Checks the threshold effect, which maps a tested value (one channel, the lightness, or each
 * channel itself) to 0 or 1 around a threshold. With softness, it instead ramps that value across
 * a band, which repeat splits into saw-teeth or ping-pong waves that end at EndValue. The four
 * setting groups are stored per channel, and a lock on each group makes index 0 serve all four;
 * AffectInputs shows or hides the per-channel inputs as a lock changes. Tests write the targets,
 * call Init, then read F on both paths, and finally run the effect through the runner. There,
 * non-finite settings make Init decline and the image passes through.
 */
#include "KEffectThreshold.h"

#include <gtest/gtest.h>

#include "KColorToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

namespace {

// Every group set for all four channels at once (locked) from the first input's values.
struct Settings {
  // The defaults match the declared ones: lightness, threshold 0.5, no softness, repeat 1 and
  // ping-pong on.
  int channel = KEffectThreshold::kLumin;
  bool invert = false;
  float threshold = 0.5f;
  float softness = 0.0f;
  float repeat = 1.0f;
  bool pingPong = true;
};

// Writes only index 0 of each group; with the locks at their default (on), that value serves all
// four channels. EXPECT is used rather than ASSERT, because ASSERT cannot return from a function
// that returns a reference.
KEffectThreshold& Prepared(KEffectThreshold& effect, const Settings& s) {
  effect.channel = s.channel;
  effect.invert = s.invert;
  effect.threshold[0] = s.threshold;
  effect.softness[0] = s.softness;
  effect.repeat[0] = s.repeat;
  effect.pingPong[0] = s.pingPong;
  EXPECT_TRUE(effect.Init(nullptr));
  return effect;
}

// A band of the given softness around the default threshold 0.5; softness 1 spans 0 to 1.
Settings Band(float softness, float repeat, bool pingPong) {
  Settings s;
  s.softness = softness;
  s.repeat = repeat;
  s.pingPong = pingPong;
  return s;
}

void ExpectColor(const KColor& out, const KColor& expected) {
  EXPECT_NEAR(out.r, expected.r, 1e-5f);
  EXPECT_NEAR(out.g, expected.g, 1e-5f);
  EXPECT_NEAR(out.b, expected.b, 1e-5f);
  EXPECT_NEAR(out.a, expected.a, 1e-5f);
}

// Collects a lock's reply ids in order, checking that each message is a visibility change to the
// given value (1 shows, 0 hides).
std::vector<uint32_t> IdsOf(const KMessageList& messages, float value) {
  std::vector<uint32_t> ids;
  for (const KMessage* m = messages.First(); m; m = m->Next()) {
    EXPECT_EQ(m->type, KMT_Visible);
    EXPECT_EQ(m->value.number, int(value));
    ids.push_back(m->id);
  }
  return ids;
}

}  // namespace

TEST(KEffectThresholdTest, DeclaresFourGroupsWithTheirLocks) {
  KEffectThreshold effect;
  const std::vector<std::string> none;
  ExpectDeclarations(
      effect,
      {
          {"Threshold", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, none},
          {"Channel used as threshold", "ThCh", KPT_Int, KCT_Buttons, 0, &effect.channel, 4, 0, 0,
           {"Red", "Green", "Blue", "Alpha", "Lumin.", "Each"}},
          {"Invert", "Inve", KPT_Bool, KCT_Checkbox, 0, &effect.invert, 0, 0, 0, none},
          {"Lock threshold for all color channels", "ThLo", KPT_Bool, KCT_Checkbox, kNotify, &effect.lockThreshold,
           1, 0, 0, none},
          {"Threshold", "ThRe", KPT_Float, KCT_Slider, 0, &effect.threshold[0], 0.5f, 0, 1, none},
          {"Threshold Green", "ThGr", KPT_Float, KCT_Slider, kHidden, &effect.threshold[1], 0.5f, 0, 1, none},
          {"Threshold Blue", "ThBl", KPT_Float, KCT_Slider, kHidden, &effect.threshold[2], 0.5f, 0, 1, none},
          {"Threshold Alpha", "ThAl", KPT_Float, KCT_Slider, kHidden, &effect.threshold[3], 0.5f, 0, 1, none},
          {"Lock Softness for all color channels", "SoLo", KPT_Bool, KCT_Checkbox, kNotify, &effect.lockSoftness, 1,
           0, 0, none},
          {"Softness", "SoRe", KPT_Float, KCT_Slider, kSoftMax, &effect.softness[0], 0, 0, 1, none},
          {"Softness Green", "SoGr", KPT_Float, KCT_Slider, kSoftMax, &effect.softness[1], 0, 0, 1, none},
          {"Softness Blue", "SoBl", KPT_Float, KCT_Slider, kSoftMax, &effect.softness[2], 0, 0, 1, none},
          {"Softness Alpha", "SoAl", KPT_Float, KCT_Slider, kSoftMax, &effect.softness[3], 0, 0, 1, none},
          {"Lock Repeat for all color channels", "ReLo", KPT_Bool, KCT_Checkbox, kNotify, &effect.lockRepeat, 1, 0,
           0, none},
          {"Repeat", "ReRe", KPT_Float, KCT_Slider, kSoftMax, &effect.repeat[0], 1, 0, 5, none},
          {"Ping-pong", "RePR", KPT_Bool, KCT_Checkbox, 0, &effect.pingPong[0], 1, 0, 0, none},
          {"Repeat Green", "ReGr", KPT_Float, KCT_Slider, kSoftMax | kHidden, &effect.repeat[1], 1, 0, 5, none},
          {"Ping-pong Green", "RePG", KPT_Bool, KCT_Checkbox, kHidden, &effect.pingPong[1], 1, 0, 0, none},
          {"Repeat Blue", "ReBl", KPT_Float, KCT_Slider, kSoftMax | kHidden, &effect.repeat[2], 1, 0, 5, none},
          {"Ping-pong Blue", "RePB", KPT_Bool, KCT_Checkbox, kHidden, &effect.pingPong[2], 1, 0, 0, none},
          {"Repeat Alpha", "ReAl", KPT_Float, KCT_Slider, kSoftMax | kHidden, &effect.repeat[3], 1, 0, 5, none},
          {"Ping-pong Alpha", "RePA", KPT_Bool, KCT_Checkbox, kHidden, &effect.pingPong[3], 1, 0, 0, none},
      });
  // Every checkbox takes exactly one column.
  for (const KParameter* p = effect.FirstParameter(); p; p = p->Next())
    if (p->control == KCT_Checkbox) {
      EXPECT_EQ(p->columns, 1.0f) << LabelOf(*p);
    }
  EXPECT_EQ(effect.ProcessType(), 0);
}

TEST(KEffectThresholdTest, MenuTexts) {
  ExpectMenuTexts<KEffectThreshold>("Talvix\\Image Color", "Thr", "Threshold",
                                    "Clips the color in reference to the threshold");
}

// A lock going off shows its group's per-channel inputs, going on hides them; the softness lock
// leaves the ping-pong switches alone, the repeat lock takes them along.
TEST(KEffectThresholdTest, LocksShowAndHideTheirGroups) {
  struct Case {
    const char* lock;
    std::vector<uint32_t> ids;
  };
  // The repeat lock lists the green, blue and alpha ping-pong ids after the repeat ids, in the
  // order of its reply.
  const Case cases[] = {
      {"ReLo",
       {IdOf("ReGr"), IdOf("ReBl"), IdOf("ReAl"), IdOf("RePG"), IdOf("RePB"), IdOf("RePA")}},
      {"SoLo", {IdOf("SoGr"), IdOf("SoBl"), IdOf("SoAl")}},
      {"ThLo", {IdOf("ThGr"), IdOf("ThBl"), IdOf("ThAl")}},
  };
  KEffectThreshold effect;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    // Lock off (0) must answer visible 1 for each id, and lock on (1) must answer visible 0.
    for (const int on : {0, 1}) {
      KParameterValue value;
      value.number = on;
      value.value = float(on);
      const std::unique_ptr<KMessageList> messages(effect.AffectInputs(IdOf(c.lock), value));
      ASSERT_NE(messages, nullptr);
      EXPECT_EQ(IdsOf(*messages, on ? 0.0f : 1.0f), c.ids);
    }
  }
  // The listed inputs, declared without kNotify, must answer with no messages.
  ExpectNoMessages(effect, {"ThCh", "Inve", "ThRe", "RePR"}, 1);
}

TEST(KEffectThresholdTest, EndValueIsTheTopOfTheBand) {
  struct Case {
    float repeat;
    bool pingPong;
    float expected;
  };
  // Without ping-pong, the end is the fraction of repeat, except that a whole nonzero repeat ends
  // at 1 (2 → 1, 1.5 → 0.5, 0 → 0). With ping-pong, the wave rises in odd periods and falls in
  // even ones: odd wholes end at 1, even wholes at 0, 1.5 falls to 0.5 and 0.5 rises to 0.5.
  const Case cases[] = {
      {1.0f, false, 1.0f}, {2.0f, false, 1.0f}, {1.5f, false, 0.5f}, {0.0f, false, 0.0f}, {0.25f, false, 0.25f},
      {1.0f, true, 1.0f},  {2.0f, true, 0.0f},  {1.5f, true, 0.5f},  {0.5f, true, 0.5f},  {3.0f, true, 1.0f},
      {0.0f, true, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(KEffectThreshold::EndValue(c.repeat, c.pingPong), c.expected)
        << c.repeat << (c.pingPong ? " ping-pong" : "");
}

// The worked settings: the hard step, its inversion, saw-teeth and ping-pong inside a band of
// softness 1 (from 0 to 1 around the threshold 0.5), and repeat 0.
TEST(KEffectThresholdTest, FloatPathOnTheLightness) {
  struct Case {
    const char* what;
    Settings settings;
    float lightness;
    float expected;
  };
  Settings inverted;
  inverted.invert = true;
  const Settings saw2 = Band(1.0f, 2.0f, false), pingPong15 = Band(1.0f, 1.5f, true);
  const Settings none = Band(0.0f, 0.0f, true), noneSaw = Band(0.0f, 0.0f, false);
  // The band runs from 0 to 1, so the position equals the lightness. Saw2 doubles it and keeps the
  // fraction (0.25 → 0.5, 0.499 → 0.998, 0.5 → 1 restarts at 0, 0.75 → 0.5), and the band's top
  // gives EndValue(2) = 1. Ping-pong 1.5 gives 0.5 × 1.5 = 0.75 rising, peaks at 1 at 2/3, and 0.9
  // × 1.5 = 1.35 falls to 0.65. The hard step needs a value strictly above the threshold: 0.5
  // gives 0.
  const Case cases[] = {
      {"above the threshold", Settings(), 0.6f, 1.0f},
      {"at the threshold", Settings(), 0.5f, 0.0f},
      {"below the threshold", Settings(), 0.1f, 0.0f},
      {"inverted above", inverted, 0.6f, 0.0f},
      {"inverted at", inverted, 0.5f, 1.0f},
      {"saw at the band's bottom", saw2, 0.0f, 0.0f},
      {"saw a quarter in", saw2, 0.25f, 0.5f},
      {"saw a hair below the middle", saw2, 0.499f, 0.998f},
      {"saw restarts in the middle", saw2, 0.5f, 0.0f},
      {"saw three quarters in", saw2, 0.75f, 0.5f},
      {"saw at the band's top", saw2, 1.0f, 1.0f},
      {"ping-pong rising", pingPong15, 0.5f, 0.75f},
      {"ping-pong at its peak", pingPong15, 2.0f / 3.0f, 1.0f},
      {"ping-pong falling", pingPong15, 0.9f, 0.65f},
      {"ping-pong ends at half", pingPong15, 1.0f, 0.5f},
      {"repeat 0 ping-pong", none, 0.9f, 0.0f},
      {"repeat 0 saw", noneSaw, 0.9f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectThreshold effect;
    Prepared(effect, c.settings);
    // The lightness is (max + min) / 2 of r, g, b, and alpha is thresholded by it too.
    const float v = c.lightness;
    ExpectColor(effect.F(KColor(v, v, v, 0.3f)), KColor(c.expected, c.expected, c.expected, c.expected));
    // (0.5v, 1.5v, v) has max 1.5v and min 0.5v, so its lightness is again v.
    ExpectColor(effect.F(KColor(v * 0.5f, v * 1.5f, v, 1.0f)), KColor(c.expected, c.expected, c.expected, c.expected));
  }
}

TEST(KEffectThresholdTest, TestedChannelAndPerChannelSettings) {
  const KColor pixel(0.3f, 0.45f, 0.7f, 0.9f);
  struct Case {
    const char* what;
    int channel;
    bool unlocked;
    KColor expected;
  };
  // The pixel is (0.3, 0.45, 0.7, 0.9). Locked at 0.5, red 0.3 falls below while blue and alpha
  // lie above, each deciding all four outputs. Each channel against 0.5 gives 0, 0, 1, 1.
  // Unlocked, the lightness 0.5 and green 0.45 pass only red's threshold of 0.2.
  const Case cases[] = {
      {"red for all", KEffectThreshold::kRed, false, KColor(0, 0, 0, 0)},
      {"blue for all", KEffectThreshold::kBlue, false, KColor(1, 1, 1, 1)},
      {"alpha for all", KEffectThreshold::kAlpha, false, KColor(1, 1, 1, 1)},
      // Lightness (0.7 + 0.3) / 2 = 0.5 is not above 0.5.
      {"lightness", KEffectThreshold::kLumin, false, KColor(0, 0, 0, 0)},
      {"a channel beyond the items is the lightness", 17, false, KColor(0, 0, 0, 0)},
      {"each against 0.5", KEffectThreshold::kEach, false, KColor(0, 0, 1, 1)},
      // Thresholds 0.2, 0.5, 0.8, 0.95 unlocked.
      {"each against its own", KEffectThreshold::kEach, true, KColor(1, 0, 0, 0)},
      {"lightness against each threshold", KEffectThreshold::kLumin, true, KColor(1, 0, 0, 0)},
      {"green for all against each threshold", KEffectThreshold::kGreen, true, KColor(1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectThreshold effect;
    effect.channel = c.channel;
    effect.lockThreshold = !c.unlocked;
    const float thresholds[4] = {0.2f, 0.5f, 0.8f, 0.95f};
    // Indices 1 to 3 are written in every case but count only with the lock off; when locked,
    // index 0 keeps its default of 0.5.
    for (int i = 1; i < 4; ++i) effect.threshold[i] = thresholds[i];
    if (c.unlocked) effect.threshold[0] = thresholds[0];
    ASSERT_TRUE(effect.Init(nullptr));
    ExpectColor(effect.F(pixel), c.expected);
  }
}

// Unlocked softness and repeat groups give each channel its own band and end value; locked, the
// per-channel values are ignored.
TEST(KEffectThresholdTest, UnlockedSoftnessAndRepeat) {
  KEffectThreshold effect;
  effect.lockSoftness = false;
  effect.lockRepeat = false;
  const float softness[4] = {0.0f, 1.0f, 1.0f, 0.2f};
  const float repeat[4] = {1.0f, 2.0f, 1.5f, 0.0f};
  const bool pingPong[4] = {true, false, true, false};
  for (int c = 0; c < 4; ++c) {
    effect.softness[c] = softness[c];
    effect.repeat[c] = repeat[c];
    effect.pingPong[c] = pingPong[c];
  }
  ASSERT_TRUE(effect.Init(nullptr));
  // Worked at lightness 0.75 against threshold 0.5. Red has softness 0, a hard step to 1. Green's
  // band runs 0 to 1, so 0.75 sits at 1.5 of repeat 2, a saw at 0.5. Blue's 0.75 × 1.5 = 1.125
  // falls back to 0.875 with ping-pong. Alpha's band runs 0.4 to 0.6, below 0.75, giving
  // EndValue(0) = 0.
  ExpectColor(effect.F(KColor(0.75f, 0.75f, 0.75f, 1)), KColor(1.0f, 0.5f, 0.875f, 0.0f));
  effect.lockSoftness = true;
  effect.lockRepeat = true;
  // With both locks on, index 0 (softness 0, repeat 1) rules every channel, so the hard step gives
  // 1 everywhere.
  ASSERT_TRUE(effect.Init(nullptr));
  ExpectColor(effect.F(KColor(0.75f, 0.75f, 0.75f, 1)), KColor(1, 1, 1, 1));
}

// The integer path tests channel / 65535 (the lightness as the integer (max + min) div 2) and
// keeps the integer part of the result times 65535.
TEST(KEffectThresholdTest, IntegerPath) {
  struct Case {
    const char* what;
    Settings settings;
    KColor32 in, expected;
  };
  Settings inverted, red, saw;
  inverted.invert = true;
  red.channel = KEffectThreshold::kRed;
  saw = Band(1.0f, 1.0f, false);
  // 32768 / 65535 lies just above 0.5 and 32767 / 65535 just below; the input alpha plays no part
  // while the lightness is the tested value.
  const Case cases[] = {
      {"grey just above half", Settings(), {32768, 32768, 32768, 100}, {65535, 65535, 65535, 65535}},
      {"grey just below half", Settings(), {32767, 32767, 32767, 65535}, {0, 0, 0, 0}},
      // (65535 + 0) div 2 = 32767 is below half; (65535 + 1) div 2 = 32768 above.
      {"lightness truncates", Settings(), {65535, 0, 9000, 65535}, {0, 0, 0, 0}},
      {"lightness above", Settings(), {65535, 1, 9000, 65535}, {65535, 65535, 65535, 65535}},
      {"inverted", inverted, {32768, 32768, 32768, 100}, {0, 0, 0, 0}},
      {"red for all", red, {40000, 0, 0, 0}, {65535, 65535, 65535, 65535}},
      {"the band's top ends at 1", saw, {65535, 65535, 65535, 0}, {65535, 65535, 65535, 65535}},
      {"the band's bottom is 0", saw, {0, 0, 0, 65535}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectThreshold effect;
    Prepared(effect, c.settings);
    ExpectColor(effect.F(c.in), c.expected);
  }
  // Inside the band: a ramp of the lightness, 0.25 in a band from 0 to 1 (within one code).
  KEffectThreshold effect;
  // 16384 / 65535 ≈ 0.25 in a band from 0 to 1 with repeat 1 maps back to about 0.25 × 65535 ≈
  // 16384, and truncation may lose one code.
  Prepared(effect, saw);
  const KColor32 ramp = effect.F(KColor32(16384, 16384, 16384, 65535));
  EXPECT_NEAR(ramp.r, 16384, 1);
  EXPECT_EQ(ramp.r, ramp.g);
  EXPECT_EQ(ramp.r, ramp.a);
}

// A threshold, softness or repeat that is not a finite number would make every pixel NaN (and the
// integer conversion undefined): Init declines, and the runner passes the image through.
TEST(KEffectThresholdTest, SettingsThatAreNotFiniteLeaveTheImageAlone) {
  struct Case {
    const char* what;
    void (*spoil)(KEffectThreshold&);
  };
  // Each case spoils one setting that Init reads; the last one unlocks softness so that the blue
  // value is read.
  const Case cases[] = {
      {"threshold NaN", [](KEffectThreshold& e) { e.threshold[0] = kNaN; }},
      {"softness infinite", [](KEffectThreshold& e) { e.softness[0] = kInf; }},
      {"repeat infinite", [](KEffectThreshold& e) { e.repeat[0] = kInf; }},
      {"repeat NaN", [](KEffectThreshold& e) { e.repeat[0] = kNaN; }},
      {"unlocked blue softness NaN",
       [](KEffectThreshold& e) {
         e.lockSoftness = false;
         e.softness[2] = kNaN;
       }},
  };
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    const std::unique_ptr<KImage> source = PatternImage(depth);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + DepthName(depth));
      KEffectThreshold effect;
      c.spoil(effect);
      EXPECT_FALSE(effect.Init(nullptr));
      const std::unique_ptr<KImage> out = RunOnOneAndEight(effect, *source);
      // Once Init has declined, the run must return the source pixels unchanged on both depths and
      // both thread counts.
      EXPECT_TRUE(SamePixels(*out, *source));
    }
  }
  // A NaN hidden behind a lock is not read.
  KEffectThreshold locked;
  locked.softness[3] = kNaN;
  locked.repeat[1] = kInf;
  locked.threshold[2] = kNaN;
  EXPECT_TRUE(locked.Init(nullptr));
}

// Huge finite settings stay within 0 to 1 on both paths.
TEST(KEffectThresholdTest, HugeSettingsStayInRange) {
  KEffectThreshold effect;
  // Softness and repeat of 3e38 push positions far out of any normal range; the outputs need only
  // stay within 0..1 and 0..65535.
  Prepared(effect, Band(3e38f, 3e38f, false));
  for (const float v : {0.0f, 0.3f, 0.5f, 0.9f, 1.0f}) {
    const KColor out = effect.F(KColor(v, v, v, 1));
    EXPECT_GE(out.r, 0.0f);
    EXPECT_LE(out.r, 1.0f);
  }
  const KColor32 out = effect.F(KColor32(40000, 40000, 40000, 65535));
  EXPECT_GE(out.r, 0);
  EXPECT_LE(out.r, 65535);
}

// Through the colour runner on both depths, one worker and eight agree to the bit.
TEST(KEffectThresholdTest, RunnerOnIntegerAndFloatImages) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source =
        PatternImage(depth, {Px(65535, 40000, 30000, 65535), Px(10000, 20000, 30000, 65535)});
    KEffectThreshold effect;
    effect.softness[0] = 0.3f;
    effect.repeat[0] = 2.5f;
    const std::unique_ptr<KImage> out = RunOnOneAndEight(effect, *source);
    const Dovado::FltPixel bright = ReadFloat(*out, 0, 0), dark = ReadFloat(*out, 1, 0);
    // The end value of 2.5 with ping-pong is 0.5.
    EXPECT_NEAR(bright.R, 0.5f, 1e-4f);
    EXPECT_NEAR(bright.A, 0.5f, 1e-4f);
    EXPECT_NEAR(dark.G, 0.0f, 1e-4f);
  }
}
