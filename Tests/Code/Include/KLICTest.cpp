// The block-wise line integral convolution engine and its effect: direction indices and their
// rotation, the kernels against their integrals, channel measures, a flat image, a near-zero
// length, the alpha modes, row 0, a zero length from a length field, and a too small source.
#include "KLIC.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KEffectLIC.h"
#include "KProcessImageThreads.h"
#include "KRunnerTestSupport.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;
using KImageTests::ReadInt;
using KRunnerTests::Mode;

namespace {

// 16-bit codes that are whole bytes shifted up, so that the engine's 8-bit round trip keeps them.
std::unique_ptr<KImage> Rings(int width, int height, Depth depth, bool flat = false) {
  // R grows with 9 times the distance from the centre, so its gradient runs along radii. G, B and
  // A vary with the column, the row and their sum. flat sets all four to 0x8000, which leaves no
  // gradient at all.
  auto image = MakeImage(width, height, depth);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const int d = int(std::hypot(x - width / 2.0, y - height / 2.0) * 9.0);
      uint32_t r = uint32_t((40 + d) % 256) << 8, g = uint32_t((200 + 3 * x) % 256) << 8;
      uint32_t b = uint32_t((17 * y) % 256) << 8, a = uint32_t(128 + (x + y) % 100) << 8;
      if (flat) r = g = b = a = 0x8000;
      // A float image gets the same codes divided by 65535, so both depths start from the same
      // values.
      if (depth == Depth::Float32)
        image->SetPixel(x, y, KImageTests::Fx(r / 65535.0f, g / 65535.0f, b / 65535.0f, a / 65535.0f));
      else
        image->SetPixel(x, y, Px(r, g, b, a));
    }
  return image;
}

// Builds render settings from the source, gives them to the effect and renders through the
// threaded runner in the chosen mode. The caller owns the image that is returned.
std::unique_ptr<KImage> Convolved(KEffectLIC& effect, KImage& source, Mode mode = Mode::Calling) {
  KProcessImageData data = KRunnerTests::SettingsFor(source);
  effect.SetData(data);
  return KRunnerTests::Render<KProcessImageThreads>(effect, &source, data, mode);
}

Dovado::Pixel Read16(const KImage& image, int x, int y) { return ReadInt(image, x, y); }

// Direction indices spread the angle over 0..65535: right is 1, (0, 1) is 16384 and left is 32768,
// while the zero vector gives 0.
TEST(KLic, DirectionIndicesAndRotation) {
  EXPECT_EQ(get_vector_index_from_vector({0.0f, 0.0f}), 0);
  EXPECT_EQ(get_vector_index_from_vector({1.0f, 0.0f}), 1);
  EXPECT_EQ(get_vector_index_from_vector({0.0f, 1.0f}), 16384);
  EXPECT_EQ(get_vector_index_from_vector({-1.0f, 0.0f}), 32768);
  EXPECT_EQ(get_vector_index_from_vector({0.0f, -1.0f}), 49154);
  lic_vector_by_index_field field;
  field.indices = {0, 1, 49152, 65535};
  rotate_vector_by_index_field(&field, 16384);
  // The expected values show rotation leaving 0 in place and wrapping past the top, so 65535 +
  // 16384 gives 16383. 49152 + 16384 gives 65535 rather than 0.
  EXPECT_EQ(field.indices, (std::vector<uint16_t>{0, 16385, 65535, 16383}));
  lic_floatvector_field table = nullptr;
  // A return of 0 means success. The table is indexed by direction, and it is freed with delete[]
  // because it comes as an array.
  ASSERT_EQ(lic_create_floatvector_field(&table), 0);
  EXPECT_EQ(table[0].x, 0.0f);
  EXPECT_NEAR(table[16384].x, 0.0f, 1e-4);
  EXPECT_NEAR(table[16384].y, 1.0f, 1e-6);
  EXPECT_NEAR(table[65535].x, 1.0f, 1e-6);
  delete[] table;
}

TEST(KLic, IndexFieldHasAnEmptyBorderAndEdgesReadTheNearestValue) {
  lic_scalarfield f;
  f.width = 4;
  f.height = 3;
  f.data = {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40};
  floatvector g;
  // At the right edge the column beyond repeats the last one.
  lic_vector_calculate_vector_type1(3, 1, &f, &g);
  // At (3, 1) the column beyond the edge repeats 40, so each row's difference is 40 - 30 = 10. The
  // middle row counts twice: 20 + 10 + 10 = 40. Equal rows give y 0.
  EXPECT_EQ(g.x, 2.0f * (40 - 30) + (40 - 30) + (40 - 30));
  EXPECT_EQ(g.y, 0.0f);
  // The index field gets a one-cell border, so 4 x 3 becomes 6 x 5. The checks on row 0 and column
  // 5 show the border holds index 0.
  lic_vector_by_index_field* v = lic_create_vectors(&f, 0);
  ASSERT_EQ(v->width, 6);
  ASSERT_EQ(v->height, 5);
  for (int x = 0; x < 6; x++) EXPECT_EQ(v->indices[size_t(x)], 0);
  for (int y = 0; y < 5; y++) EXPECT_EQ(v->indices[size_t(5 + 6 * y)], 0);
  EXPECT_EQ(v->indices[1 + 6 * 1], 1);  // a gradient to the right
  delete v;
}

TEST(KLic, KernelsAgreeWithTheirIntegrals) {
  KLicVariables vars;
  vars.current.filterLength = 5.0f;
  vars.current.rippleFrequency = 2.0f;
  vars.current.ripplePhase = 0.3f;
  for (int type = 0; type <= 5; type++) {
    SCOPED_TRACE(type);
    lic_filter_function k;
    lic_integral_function integral;
    lic_filter_pair(type, &k, &integral);
    for (const auto& range : {std::pair<float, float>{0.5f, 2.0f}, {3.5f, 4.75f}}) {
      const float a = range.first, b = range.second;
      double numeric = 0.0;
      const int n = 4000;
      // Midpoint rule with 4000 steps on each range; filter length 5 and the ripple settings shape
      // the kernels.
      for (int i = 0; i < n; i++) numeric += k(vars, a + (b - a) * (i + 0.5f) / n) * (b - a) / n;
      // The smooth box's integral is the engine's own approximation of its ramp.
      const double tolerance = type == 1 ? 0.35 : 2e-3;
      EXPECT_NEAR(integral(vars, a, b), numeric, tolerance) << a << ".." << b;
      // Every kernel but the phase-shifted Hanning one is even.
      if (type != 5) {
        EXPECT_NEAR(integral(vars, -b, -a), integral(vars, a, b), 2e-3);
      }
    }
  }
  // 5.5 lies beyond the filter length 5, so the box gives 0; the other filter is already 0 at
  // exactly 5.
  EXPECT_EQ(filter_boxfilter(vars, 5.5f), 0.0f);
  EXPECT_EQ(filter_otherfilter(vars, 5.0f), 0.0f);
}

TEST(KLic, ChannelMeasuresAndFields) {
  const rgbapixel8 red = {255, 0, 0, 128}, grey = {90, 90, 90, 255}, green = {0, 255, 0, 255};
  // Traces: pure red has saturation 256 and brightness (255 + 0) / 2 = 127.5. Grey has no hue,
  // which shows as -1 degree on the 256 scale, and green at 120 degrees gives 256 / 3.
  EXPECT_EQ(get_rgba_saturation(red), 256.0f);
  EXPECT_EQ(get_rgba_brightness(red), 127.5f);
  EXPECT_EQ(get_rgba_hue(grey), 256.0f * -1.0f / 360.0f);
  EXPECT_NEAR(get_rgba_hue(green), 256.0f / 3.0f, 1e-4);
  // Weighted by alpha 128 of 256: 256 x 128 / 256 = 128. Channel 6 gives the same, and an unknown
  // channel 99 falls back to hue.
  EXPECT_EQ(get_rgba_saturation_prealpha(red), 128.0f);
  EXPECT_EQ(lic_measure_of_channel(6)(red), 128.0f);
  EXPECT_EQ(lic_measure_of_channel(99)(green), get_rgba_hue(green));
  auto image = MakeImage(3, 1, Depth::Int16);
  image->SetPixel(0, 0, Px(65535, 0, 0, 65535));
  image->SetPixel(1, 0, Px(30000, 30000, 30000, 65535));
  image->SetPixel(2, 0, Px(30000, 30000, 30000, 65535));
  lic_scalarfield* saturation = lic_create_scalarfield_channel(image.get(), 1);
  // Channel 1 is saturation: 255 for the red pixel and 0 for the two greys.
  EXPECT_EQ(saturation->data, (std::vector<uint8_t>{255, 0, 0}));
  lic_scalarfield* hue = lic_create_scalarfield_channel(image.get(), 0);
  EXPECT_EQ(hue->data[1], 0);
  lic_scalarfield* magnitude = lic_create_scalarfield_vectors(image.get(), 128 | 1);
  EXPECT_EQ(magnitude->data[0], 255);
  delete saturation;
  delete hue;
  delete magnitude;
  auto flat = MakeImage(3, 2, Depth::Int16);
  lic_scalarfield* none = lic_create_scalarfield_vectors(flat.get(), 128 | 2);
  // A zero-filled image gives 0 in every entry of the field.
  EXPECT_EQ(none->data, std::vector<uint8_t>(6, 0));
  delete none;
}

TEST(KEffectLIC, FlatImageAndNearZeroLengthGiveTheInput) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto flat = Rings(20, 12, depth, true);
    KEffectLIC still;
    still.length = 30.0f;
    // A flat image has no gradient, so even length 30 returns the input unchanged.
    EXPECT_TRUE(KImageTests::SamePixels(*Convolved(still, *flat), *flat));
    auto rings = Rings(20, 12, depth);
    for (int type : {0, 1}) {
      KEffectLIC shortLine;
      shortLine.type = type;
      shortLine.length = 0.0f;
      // Length 0 must also return the input, for types 0 and 1.
      EXPECT_TRUE(KImageTests::SamePixels(*Convolved(shortLine, *rings), *rings)) << type;
    }
  }
}

TEST(KEffectLIC, SmearsAlongTheRingsKeepsRowZeroAndAlphaModes) {
  auto rings = Rings(40, 30, Depth::Int16);
  // Row 0 is the input's even where the 8-bit pass would change it.
  rings->SetPixel(5, 0, Px(12345, 54321, 777, 65535));
  for (int filter = 0; filter < 6; filter++) {
    KEffectLIC lic;
    lic.length = 6.0f;
    lic.filter = filter;
    const auto out = Convolved(lic, *rings);
    // Row 0 must equal the input for each of the six filters, even at the pixel set to codes that
    // are no whole bytes.
    for (int x = 0; x < 40; x++) EXPECT_EQ(Read16(*out, x, 0).R, Read16(*rings, x, 0).R);
    int changed = 0;
    for (int y = 1; y < 30; y++)
      for (int x = 0; x < 40; x++) changed += Read16(*out, x, y).G != Read16(*rings, x, y).G;
    // More than 100 of the 29 x 40 pixels below row 0 must change in G, so each filter really
    // smears.
    EXPECT_GT(changed, 100) << filter;
  }
  for (const uint16_t mode : {0, 1, 2}) {
    for (const int16_t algorithm : {0, 1, 2, 3}) {
      KEffectLIC lic;
      lic.length = 5.0f;
      lic.lic.params.alphaMode = mode;
      // Init prepares the effect for this source. F then runs directly on the whole image without
      // the runner, with the algorithm set between the two calls.
      ASSERT_TRUE(lic.Init(rings.get()));
      lic.lic.params.algorithm = algorithm;
      auto out = rings->LikeOf(-1, -1, -1.0f, -1.0f);
      lic.F(0, 0, rings.get(), out);
      int alphaKept = 0;
      for (int y = 1; y < 30; y++)
        for (int x = 0; x < 40; x++) alphaKept += Read16(*out, x, y).A == Read16(*rings, x, y).A;
      // Alpha mode 0 lets the convolution change alpha; modes 1 and 2 keep every alpha below row
      // 0, for each of algorithms 0 to 3.
      if (mode == 0) EXPECT_LT(alphaKept, 29 * 40) << algorithm;
      else EXPECT_EQ(alphaKept, 29 * 40) << algorithm;
      // LikeOf's raw wrapper is deleted by hand in each round.
      delete out;
    }
  }
}

TEST(KEffectLIC, ZeroLengthFromALengthFieldCopiesAndSmallSourceFails) {
  auto rings = Rings(24, 16, Depth::Int16);
  auto black = MakeImage(24, 16, Depth::Int16);
  KEffectLIC lic;
  lic.length = 8.0f;
  lic.lic.params.lengthSource.used = 1;
  lic.lic.params.lengthSource.image = black.get();
  lic.lic.params.lengthSource.channel = 2;
  // Channel 2 of an all-black length source gives zero length everywhere, so the output equals the
  // input.
  EXPECT_TRUE(KImageTests::SamePixels(*Convolved(lic, *rings), *rings));

  auto large = Rings(30, 20, Depth::Int16);
  KEffectLIC tooSmall;
  tooSmall.lic.params.vectorSource.used = 1;
  tooSmall.lic.params.vectorSource.image = large.get();
  tooSmall.lic.params.vectorSource.channel = 2;
  // The vector source is 30 x 20 while the image is 24 x 16, and Init refuses it.
  EXPECT_FALSE(tooSmall.Init(rings.get()));
  // A later Init frees what the last one made (the leak check sees the rest).
  tooSmall.lic.params.vectorSource.used = 0;
  // Without the vector source Init succeeds, and it must keep succeeding when called again.
  EXPECT_TRUE(tooSmall.Init(rings.get()));
  EXPECT_TRUE(tooSmall.Init(rings.get()));
}

TEST(KEffectLIC, SameResultOnOneWorkerAndEight) {
  auto rings = Rings(50, 21, Depth::Float32);
  KEffectLIC a, b;
  a.length = b.length = 7.0f;
  // How the rows are split among workers must not change a single value: one worker and eight give
  // identical pixels.
  EXPECT_TRUE(KImageTests::SamePixels(*Convolved(a, *rings, Mode::OneWorker), *Convolved(b, *rings, Mode::EightWorkers)));
}

}  // namespace
