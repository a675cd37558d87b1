#include "KEffectDither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KColorToolTestSupport.h"
#include "KProcessImageThreads.h"

using namespace KColorToolTests;
using namespace KImageTests;
using KRunnerTests::Mode;

namespace {

constexpr int kRed = 1, kAll = 15;

struct Settings {
  int bits = 8;
  int method = KEffectDither::kFloydSteinberg;
  int matrixSize = 4;
  float multiplier = 1.0f;
  int colorSpace = 0;
  int channels = kAll;
};

void Apply(KEffectDither& effect, const Settings& s) {
  effect.bits = s.bits;
  effect.method = s.method;
  effect.matrixSize = s.matrixSize;
  effect.multiplier = s.multiplier;
  effect.colorSpace = s.colorSpace;
  effect.channels = s.channels;
}

std::unique_ptr<KImage> Render(const Settings& s, KImage& source, Mode mode = Mode::Calling) {
  KEffectDither effect;
  Apply(effect, s);
  return KRunnerTests::Render<KProcessImageThreads>(effect, &source, KRunnerTests::SettingsFor(source), mode);
}

// An integer image whose red channel holds the given rows (row 0 first), green, blue and alpha
// fixed, so that they show whether only red was touched.
std::unique_ptr<KImage> RedRows(const std::vector<std::vector<uint32_t>>& rows) {
  auto image = MakeImage(int(rows[0].size()), int(rows.size()), Depth::Int16);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) image->SetPixel(x, y, Px(rows[size_t(y)][size_t(x)], 1111, 2222, 3333));
  return image;
}

std::vector<std::vector<uint32_t>> RedOf(const KImage& image) {
  std::vector<std::vector<uint32_t>> rows(size_t(image.height), std::vector<uint32_t>(size_t(image.width)));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Dovado::Pixel p = ReadInt(image, x, y);
      rows[size_t(y)][size_t(x)] = p.R;
      EXPECT_TRUE(p.G == 1111 && p.B == 2222 && p.A == 3333) << x << "," << y;
    }
  return rows;
}

std::unique_ptr<KImage> Noise(int width, int height, Depth depth) {
  auto image = MakeImage(width, height, depth);
  std::srand(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto v = [] { return uint32_t(std::rand() % 65536); };
      if (depth == Depth::Int16) image->SetPixel(x, y, Px(v(), v(), v(), v()));
      else image->SetPixel(x, y, Fx(v() / 65535.0f, v() / 65535.0f, v() / 65535.0f, v() / 65535.0f));
    }
  return image;
}

}  // namespace

TEST(KEffectDitherTest, DeclaresItsInputs) {
  KEffectDither e;
  ExpectDeclarations(e, {
                            {"Dither", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
                            {"Output bits for each channel", "sBit", KPT_Int, KCT_Slider, 0, &e.bits, 8, 1, 16, {}},
                            {"Dither method", "cMet", KPT_Int, KCT_List, KPFL_Notify, &e.method, 3, 0, 0,
                             {"None", "Ordered", "Simple error distribution", "Floyd & Steinberg"}},
                            {"Matrix size", "sMet", KPT_Int, KCT_Slider, 0, &e.matrixSize, 4, 3, 5, {}},
                            {"Multiplier", "sFac", KPT_Float, KCT_Slider, KPFL_SoftMaximum, &e.multiplier, 1, 0, 5, {}},
                            {"", "", KPT_Standard, KCT_Standard, 0, &e.colorSpace, 0, 0, 0, {}},
                            {"", "", KPT_Standard, KCT_Standard, 0, &e.channels, 1, 0, 0, {}},
                        });
  const KParameter* space = e.FirstParameter();
  for (int i = 0; i < 5; ++i) space = space->Next();
  EXPECT_EQ(space->standard, KPS_ColorSpace);
  EXPECT_EQ(space->Next()->standard, KPS_RGBA);
  EXPECT_EQ(e.ProcessType(), 7);
  ExpectMenuTexts<KEffectDither>(
      "Talvix\\Image", "Dtr", "Dither",
      "Reduces the number of bits for each color channel and creates a 'logical noise' doing it");
}

// "Matrix size" only for "Ordered"; "Multiplier" only for the two error methods.
TEST(KEffectDitherTest, TheMethodShowsItsInputs) {
  KEffectDither effect;
  const struct {
    int method;
    bool matrix, multiplier;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    KParameterValue value;
    value.number = c.method;
    std::unique_ptr<KMessageList> messages(effect.AffectInputs(KId("cMet"), value));
    ASSERT_EQ(messages->Count(), 2);
    const KMessage* m = messages->First();
    EXPECT_EQ(m->type, KMT_Visible);
    EXPECT_EQ(m->id, KId("sMet"));
    EXPECT_EQ(m->value.number > 0, c.matrix);
    m = m->Next();
    EXPECT_EQ(m->id, KId("sFac"));
    EXPECT_EQ(m->value.number > 0, c.multiplier);
  }
  KParameterValue value;
  std::unique_ptr<KMessageList> other(effect.AffectInputs(KId("sBit"), value));
  EXPECT_TRUE(other->Empty());
}

// Quantising repeats the kept bits downward, so the top level is 65535 at every bit count.
TEST(KEffectDitherTest, QuantisingRepeatsTheKeptBits) {
  const struct {
    int bits;
    int64_t e, add, expected;
  } cases[] = {
      {8, 0xAB00, 0, 0xABAB}, {8, 0xABCD, 0, 0xABAB}, {8, 0xFFFF, 0, 0xFFFF}, {8, 0x1280, 1, 0x1313},
      {8, 0x1280, -1, 0x1111}, {1, 32767, 0, 0},      {1, 32768, 0, 65535},   {3, 65535, 0, 65535},
      {3, 0x3FFF, 0, 0x2492}, {16, 12345, 0, 12345}, {16, 12345, 1, 12346},
  };
  for (const auto& c : cases) {
    KEffectDither effect;
    effect.bits = c.bits;
    auto image = MakeImage(1, 1, Depth::Int16);
    ASSERT_TRUE(effect.Init(image.get()));
    EXPECT_EQ(effect.ReduceBits(c.e, c.add), c.expected) << c.bits << " bits, " << c.e << " + " << c.add;
    effect.Done(nullptr);
  }
}

// 1 bit, "None": below 32768 to 0, the rest to 65535; with 16 bits every method keeps the image.
TEST(KEffectDitherTest, NoneTruncatesAndSixteenBitsKeepEverything) {
  auto source = RedRows({{0, 32767, 32768, 65535}});
  Settings s;
  s.bits = 1;
  s.method = KEffectDither::kNone;
  s.channels = kRed;
  EXPECT_EQ(RedOf(*Render(s, *source)), (std::vector<std::vector<uint32_t>>{{0, 0, 65535, 65535}}));

  const auto noise = Noise(9, 7, Depth::Int16);
  for (int method = 0; method < 4; ++method) {
    Settings all;
    all.bits = 16;
    all.method = method;
    all.multiplier = 3.0f;
    EXPECT_TRUE(SamePixels(*Render(all, *noise), *noise)) << method;
  }
}

// 8 bits, matrix 4, v = 0x1280 between the levels 0x1212 and 0x1313: the upper level where
// 257 M <= 110 x 16, at the cells of rank 1 to 6.
TEST(KEffectDitherTest, OrderedMatrixPicksTheLevel) {
  const int ranks[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
  auto source = MakeImage(8, 8, Depth::Int16);
  SetAll(*source, Px(0x1280, 0x1280, 0x1280, 0x1280));
  Settings s;
  s.method = KEffectDither::kOrdered;
  const auto out = Render(s, *source, Mode::EightWorkers);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t expected = ranks[y % 4][x % 4] <= 6 ? 0x1313 : 0x1212;
      const Dovado::Pixel p = ReadInt(*out, x, y);
      ASSERT_TRUE(p.R == expected && p.G == expected && p.B == expected && p.A == expected) << x << "," << y;
    }
}

// Floyd & Steinberg, 8 bits, multiplier 1, on 2 x 2 red channels, rows from y = 0 upward. Each
// neighbour sits just below a level boundary by the share it should get, and its twin one code
// lower, so that exactly that share lifts it over: an error of 80 at (0, 0) gives 30 to the right,
// 30 below and 20 below right; an error of -5 gives -1, -1 and -1.
TEST(KEffectDitherTest, FloydSteinbergSplitsTheError) {
  using Rows = std::vector<std::vector<uint32_t>>;
  const struct {
    const char* what;
    Rows in, out;
  } cases[] = {
      {"80: right and below get 30, below right 20", {{4706, 226}, {226, 236}}, {{4626, 257}, {257, 257}}},
      {"80: one code less stays below", {{4706, 225}, {225, 0}}, {{4626, 0}, {0, 0}}},
      {"80: below right one code less", {{4706, 226}, {226, 235}}, {{4626, 257}, {257, 0}}},
      {"-5: right and below get -1", {{1280, 65281}, {65281, 0}}, {{1285, 65535}, {65535, 0}}},
      {"-5: one code less falls", {{1280, 65280}, {65280, 65280}}, {{1285, 65278}, {65278, 65278}}},
      {"-5: below right gets -1", {{1280, 65280}, {65280, 65281}}, {{1285, 65278}, {65278, 65535}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto source = RedRows(c.in);
    Settings s;
    s.channels = kRed;
    EXPECT_EQ(RedOf(*Render(s, *source, Mode::EightWorkers)), c.out);
  }
}

// The simple method carries the error along the row only, starting afresh on every row.
TEST(KEffectDitherTest, SimpleCarriesAlongTheRow) {
  auto source = RedRows({{4706, 176, 0}, {4706, 176, 0}});
  Settings s;
  s.method = KEffectDither::kSimple;
  s.channels = kRed;
  // 4706 leaves 80 (times the multiplier 1), lifting 176 to 256; that leaves -1, and 0 - 1 falls
  // to the level below 0.
  EXPECT_EQ(RedOf(*Render(s, *source, Mode::EightWorkers)),
            (std::vector<std::vector<uint32_t>>{{4626, 257, 0}, {4626, 257, 0}}));
  s.multiplier = 0.0f;
  EXPECT_EQ(RedOf(*Render(s, *source)), (std::vector<std::vector<uint32_t>>{{4626, 0, 0}, {4626, 0, 0}}));
}

// One chunk for Floyd & Steinberg, one a row otherwise; the calling thread, one worker and eight
// workers give the same bits on both depths.
TEST(KEffectDitherTest, ChunksAndThreadsAgree) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    const auto source = Noise(23, 17, depth);
    for (int method = 0; method < 4; ++method) {
      SCOPED_TRACE(std::string(DepthName(depth)) + " method " + std::to_string(method));
      Settings s;
      s.bits = 3;
      s.method = method;
      s.multiplier = 0.7f;
      KEffectDither probe;
      Apply(probe, s);
      ASSERT_TRUE(probe.Init(source.get()));
      EXPECT_EQ(probe.ThreadCount(0), method == KEffectDither::kFloydSteinberg ? 1 : 17);
      probe.Done(nullptr);
      const auto calling = Render(s, *source);
      EXPECT_TRUE(KRunnerTests::SameBits(*calling, *Render(s, *source, Mode::OneWorker)));
      EXPECT_TRUE(KRunnerTests::SameBits(*calling, *Render(s, *source, Mode::EightWorkers)));
      // Every dithered value is one of the eight levels of 3 bits.
      const std::set<uint32_t> levels{0, 9362, 18724, 28086, 37449, 46811, 56173, 65535};
      for (int y = 0; y < source->height; ++y)
        for (int x = 0; x < source->width; ++x) ASSERT_EQ(levels.count(ReadInt(*calling, x, y).R), 1u) << x << "," << y;
    }
  }
}

// Channels left out are written as read: an integer alpha after the round trip through YUV, and
// a float channel beyond 0..1 exactly.
TEST(KEffectDitherTest, ChannelsLeftOutKeepTheirValues) {
  const auto source = Noise(11, 5, Depth::Int16);
  Settings s;
  s.bits = 2;
  s.colorSpace = 2;
  s.channels = 7;
  const auto out = Render(s, *source, Mode::EightWorkers);
  for (int y = 0; y < source->height; ++y)
    for (int x = 0; x < source->width; ++x) ASSERT_EQ(ReadInt(*out, x, y).A, ReadInt(*source, x, y).A);

  auto floats = MakeImage(4, 2, Depth::Float32);
  SetAll(*floats, Fx(0.3f, 1.75f, -0.25f, 0.123456f));
  s.bits = 8;
  s.colorSpace = 0;
  s.method = KEffectDither::kNone;
  s.channels = kRed;
  const auto kept = Render(s, *floats);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const Dovado::FltPixel p = ReadFloat(*kept, x, y);
      EXPECT_EQ(p.G, 1.75f);
      EXPECT_EQ(p.B, -0.25f);
      EXPECT_EQ(p.A, 0.123456f);
      EXPECT_FLOAT_EQ(p.R, float(0x4C4C) / 65535.0f);
    }
}

// The colour space is a round trip: with 16 bits the image comes back as the host's conversion
// leaves it, and the output is in RGB again.
TEST(KEffectDitherTest, WorksInTheChosenColourSpace) {
  const auto source = Noise(16, 8, Depth::Int16);
  for (const int space : {1, 2, 4, 9}) {
    SCOPED_TRACE(space);
    Settings s;
    s.bits = 16;
    s.colorSpace = space;
    const auto out = Render(s, *source);
    auto expected = source->CopyOf();
    expected->ConvertSpace(0, space);
    expected->ConvertSpace(space, 0);
    EXPECT_TRUE(SamePixels(*out, *expected));
    delete expected;
  }
}

// Values typed past the inputs: bit counts and matrix sizes are held to their ranges, a huge
// multiplier still finishes with every value in range, and a multiplier that is not a number or a
// method no item stands for pass the image through.
TEST(KEffectDitherTest, BadValuesFailSafe) {
  const auto source = Noise(31, 13, Depth::Int16);
  const struct {
    const char* what;
    int bits, method, size;
    float multiplier;
    int expectBits, expectSize;
  } clamped[] = {
      {"no bits", 0, 3, 4, 1.0f, 1, 4},
      {"negative bits", -7, 1, 4, 1.0f, 1, 4},
      {"too many bits", 40, 2, 4, 1.0f, 16, 4},
      {"matrix too small", 4, 1, 0, 1.0f, 4, 3},
      {"matrix too large", 4, 1, 99, 1.0f, 4, 5},
      {"huge multiplier, Floyd & Steinberg", 1, 3, 4, 1e30f, 1, 4},
      {"huge multiplier, simple", 2, 2, 4, std::numeric_limits<float>::infinity(), 2, 4},
  };
  for (const auto& c : clamped) {
    SCOPED_TRACE(c.what);
    KEffectDither effect;
    Settings s;
    s.bits = c.bits;
    s.method = c.method;
    s.matrixSize = c.size;
    s.multiplier = c.multiplier;
    Apply(effect, s);
    const auto out = KRunnerTests::Render<KProcessImageThreads>(effect, source.get(),
                                                                KRunnerTests::SettingsFor(*source), Mode::EightWorkers);
    EXPECT_EQ(effect.bits, c.expectBits);
    EXPECT_EQ(effect.matrixSize, c.expectSize);
    // 16 bits keep the image; fewer change it.
    EXPECT_EQ(SamePixels(*out, *source), c.expectBits == 16);
  }
  for (const auto& s : {Settings{8, 3, 4, std::numeric_limits<float>::quiet_NaN(), 2, kAll},
                        Settings{8, 7, 4, 1.0f, 2, kAll}, Settings{8, -1, 4, 1.0f, 0, kAll}}) {
    SCOPED_TRACE(s.method);
    EXPECT_TRUE(SamePixels(*Render(s, *source), *source)) << "passed through, not converted";
  }
}
