// Offset lists: quick and exact lines with their ramps, kernel images, and bad lengths.
#include "KOffsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "KImageTestSupport.h"

using namespace KImageTests;

namespace {

constexpr float kPi = 3.14159265358979323846f;

struct Expected {
  int x, y, weight;
};

// Asserts the count first so neither list is read past its end; ramps and signs are checked
// elsewhere.
void ExpectEntries(const KOffsets& o, const std::vector<Expected>& expected) {
  ASSERT_EQ(o.count, int(expected.size()));
  for (int i = 0; i < o.count; ++i) {
    EXPECT_EQ(o.entries[i].x, expected[size_t(i)].x) << "entry " << i;
    EXPECT_EQ(o.entries[i].y, expected[size_t(i)].y) << "entry " << i;
    EXPECT_EQ(o.entries[i].weight, expected[size_t(i)].weight) << "entry " << i;
  }
}

std::vector<unsigned> Ramps(const KOffsets& o) {
  std::vector<unsigned> r;
  for (int i = 0; i < o.count; ++i) r.push_back(o.entries[i].ramp);
  return r;
}

}  // namespace

TEST(KOffsetsTest, QuickLinesStepOnePixelAtFullWeight) {
  // Length 3 in quick mode becomes length 4: the start entry plus three whole steps at full
  // weight, with ramps in thirds of 65535.
  const KOffsets towardsX(kPi, 3.0f, 1.0f, false, true);
  EXPECT_EQ(towardsX.length, 4.0f);
  ExpectEntries(towardsX, {{0, 0, 65535}, {1, 0, 65535}, {2, 0, 65535}, {3, 0, 65535}});
  EXPECT_EQ(Ramps(towardsX), (std::vector<unsigned>{0, 21845, 43690, 65535}));
  EXPECT_EQ(towardsX.entries[2].distance, 2.0f);

  // Angle 0 points to negative x.
  const KOffsets angle0(0.0f, 3.0f, 1.0f, false, true);
  ExpectEntries(angle0, {{0, 0, 65535}, {-1, 0, 65535}, {-2, 0, 65535}, {-3, 0, 65535}});

  // Steep lines step along y; the aspect stretches the vertical component.
  const KOffsets down(kPi / 2.0f, 2.0f, 2.0f, false, true);
  // Length 2 at aspect 2 runs four steps down plus the start, so the length is 5.
  EXPECT_EQ(down.length, 5.0f);
  ExpectEntries(down, {{0, 0, 65535}, {0, 1, 65535}, {0, 2, 65535}, {0, 3, 65535}, {0, 4, 65535}});
}

TEST(KOffsetsTest, ExactLinesAddAPartialLastStep) {
  // Without rounding up, length 2.5 gives length 3.5: the start and three full steps, then a fifth
  // entry at half weight 32767 for the fraction.
  const KOffsets partial(0.0f, 2.5f, 1.0f, false, false);
  EXPECT_EQ(partial.length, 3.5f);
  // Ramps grow by 65535 / 2.5 = 26214 per pixel: 26214, 52428, then 78642 is capped at 65535.
  ExpectEntries(partial, {{0, 0, 65535}, {-1, 0, 65535}, {-2, 0, 65535}, {-3, 0, 65535}, {-4, 0, 32767}});
  // The ramp never passes the far end's 65535, also on steps beyond length - 1.
  EXPECT_EQ(Ramps(partial), (std::vector<unsigned>{0, 26214, 52428, 65535, 65535}));

  // With rounding up, 2.5 becomes 3, so the list matches a quick line of length 3 with no partial
  // entry.
  const KOffsets whole(0.0f, 2.5f, 1.0f, true, false);
  EXPECT_EQ(whole.length, 4.0f);
  ExpectEntries(whole, {{0, 0, 65535}, {-1, 0, 65535}, {-2, 0, 65535}, {-3, 0, 65535}});
  EXPECT_EQ(Ramps(whole), (std::vector<unsigned>{0, 21845, 43690, 65535}));
}

TEST(KOffsetsTest, ExactLinesSplitEachStepBetweenTheTwoNearestPixels) {
  // Direction (-0.707, 0.354): x-major with a minor step of one half.
  const KOffsets half(kPi / 4.0f, 2.0f, 0.5f, true, false);
  // At aspect 0.5 the second and third entries both sit at x -1 and split one step between rows 0
  // and 1.
  ASSERT_GE(half.count, 3);
  const std::set<int> weights{half.entries[1].weight, half.entries[2].weight};
  EXPECT_EQ(weights, (std::set<int>{32767, 32768}));
  EXPECT_EQ(half.entries[1].x, -1);
  EXPECT_EQ(half.entries[2].x, -1);
  EXPECT_EQ(std::set<int>({half.entries[1].y, half.entries[2].y}), (std::set<int>{0, 1}));

  // Every step shares full weight between its pixels, nearer pixel first.
  const KOffsets steep(1.1f, 9.0f, 1.0f, true, false);
  // Entry 0 is the start; from index 1 the entries come in pairs, one pair per row of this y-major
  // line.
  for (int i = 1; i + 1 < steep.count; i += 2) {
    const KOffset &a = steep.entries[i], &b = steep.entries[i + 1];
    ASSERT_EQ(a.y, b.y) << i;
    EXPECT_EQ(a.weight + b.weight, 65535) << i;
    EXPECT_GE(a.weight, b.weight) << i;
  }
}

TEST(KOffsetsTest, LengthsThatAreNotNumbersOrTooLargeStayBounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float angle, length;
    float expectLength;
  };
  // NaN or negative lengths and NaN or infinite angles leave only length 1; huge or infinite
  // lengths stop at kMaxLength + 1.
  const Case cases[] = {
      {0.3f, nan, 1.0f},  {nan, 5.0f, 1.0f}, {inf, 5.0f, 1.0f}, {0.3f, -40.0f, 1.0f},
      {0.0f, 1e30f, KOffsets::kMaxLength + 1.0f},                 {0.0f, inf, KOffsets::kMaxLength + 1.0f},
  };
  for (const bool quick : {true, false})
    for (const Case& c : cases) {
      const KOffsets o(c.angle, c.length, 1.0f, false, quick);
      EXPECT_EQ(o.length, c.expectLength) << c.angle << " " << c.length;
      ASSERT_GE(o.count, 1);
      EXPECT_EQ(o.entries[0].x, 0);
      // Whatever the input, the list starts at the origin, stays within 2 x length + 5 entries,
      // and its last ramp reaches 65535.
      EXPECT_LE(o.count, 2 * int(o.length) + 5);
      EXPECT_EQ(o.entries[o.count - 1].ramp, 65535u);
    }
}

TEST(KOffsetsTest, KernelPixelsAndEdges) {
  // A lone pixel with only channel 3 set gives one full-weight entry at the centre on channel 3
  // and none on channel 0.
  auto dot = MakeImage(1, 1, Depth::Int16);
  dot->SetPixel(0, 0, Px(0, 0, 0, 65535));
  ExpectEntries(KOffsets(dot.get(), 3, false, 0), {{0, 0, 65535}});
  EXPECT_EQ(KOffsets(dot.get(), 0, false, 0).count, 0);

  auto row = MakeImage(3, 1, Depth::Int16);
  row->SetPixel(1, 0, Px(65535, 0, 0, 0));
  row->SetPixel(2, 0, Px(65535, 0, 0, 0));
  // On a 3 x 1 image the centre is x 1; the lit pixels at x 1 and 2 give entries at -1, marked
  // negative, and +1.
  const KOffsets edges(row.get(), 0, false, 1);
  ExpectEntries(edges, {{-1, 0, 65535}, {1, 0, 65535}});
  EXPECT_TRUE(edges.entries[0].negative);
  EXPECT_FALSE(edges.entries[1].negative);
  const KOffsets flipped(row.get(), 0, true, 1);
  ExpectEntries(flipped, {{-2, 0, 65535}, {0, 0, 65535}});
  EXPECT_TRUE(flipped.entries[0].negative);

  auto column = MakeImage(1, 3, Depth::Float32);
  column->SetPixel(0, 1, Px(0, 30000, 0, 0));
  column->SetPixel(0, 2, Px(0, 30000, 0, 0));
  const KOffsets vertical(column.get(), 1, false, 2);
  ExpectEntries(vertical, {{0, -1, 30000}, {0, 1, 30000}});
  EXPECT_TRUE(vertical.entries[0].negative);

  // Every non-zero pixel, rows top to bottom; channel 4 is the luminance.
  auto kernel = MakeImage(3, 2, Depth::Int16);
  // On a 3 x 2 kernel the centre is (1, 1), so pixel (2, 0) becomes offset (1, -1) and pixel (0,
  // 1) becomes (-1, 0).
  kernel->SetPixel(2, 0, Px(10000, 10000, 10000, 0));
  kernel->SetPixel(0, 1, Px(20000, 20000, 20000, 0));
  const int dim = PixelChannelValue(Px(10000, 10000, 10000, 0), 4),
            bright = PixelChannelValue(Px(20000, 20000, 20000, 0), 4);
  ExpectEntries(KOffsets(kernel.get(), 4, false, 0), {{1, -1, dim}, {-1, 0, bright}});
  // Flipped, each pixel is read at the opposite place around the centre.
  ExpectEntries(KOffsets(kernel.get(), 4, true, 0), {{1, -1, bright}, {-1, 0, dim}});

  // A null image gives an empty list with no entries array.
  const KOffsets none(static_cast<const KImage*>(nullptr), 0, false, 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.entries, nullptr);
}

TEST(KOffsetsTest, SizedListsAndClear) {
  // A sized list holds that many entries; Clear frees them and zeroes the count, and a negative
  // size gives an empty list.
  KOffsets sized(7);
  EXPECT_EQ(sized.count, 7);
  EXPECT_NE(sized.entries, nullptr);
  sized.Clear();
  EXPECT_EQ(sized.entries, nullptr);
  EXPECT_EQ(sized.count, 0);
  const KOffsets negative(-3);
  EXPECT_EQ(negative.count, 0);
}
