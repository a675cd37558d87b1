// The per-direction cache of line offsets: folding into the first quadrant, slots, slots built
// from their own lower angle, exact horizontal and vertical lines, and the same answers from many threads as from one.
#include "KOffsetsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TableDeleter {
  void operator()(KOffsetsTable* t) const { delete t; }
};
using TablePtr = std::unique_ptr<KOffsetsTable, TableDeleter>;

TablePtr MakeTable(int slots, float aspect = 1.0f, bool ceil = false, bool quick = false) {
  return TablePtr(new KOffsetsTable(KOTT_Line, slots, aspect, ceil, quick));
}

// The entries of a list as plain numbers, for comparison.
std::vector<long long> Flatten(const KOffsets* o, int signX, int signY) {
  std::vector<long long> v{signX, signY, o->count};
  for (int i = 0; i < o->count; ++i) {
    const KOffset& e = o->entries[i];
    v.insert(v.end(), {e.x, e.y, e.weight, e.negative, (long long)e.ramp});
  }
  return v;
}

}  // namespace

TEST(KOffsetsTableTest, FoldsDirectionsIntoTheFirstQuadrant) {
  TablePtr table = MakeTable(16);
  ASSERT_NE(table, nullptr);
  struct Case {
    double angle;
    int signX, signY;
  };
  const Case cases[] = {
      {kPi / 4, 1, 1}, {-kPi / 4, 1, -1}, {3 * kPi / 4, -1, 1}, {5 * kPi / 4, -1, -1}, {7 * kPi / 4, 1, -1},
      {kPi / 4 + 4 * kPi, 1, 1}, {-7 * kPi / 4, 1, 1},
  };
  int sx = 0, sy = 0;
  const KOffsets* reference = table->GetOffsets(float(kPi / 4), 6.0f, sx, sy);
  for (const Case& c : cases) {
    const KOffsets* o = table->GetOffsets(float(c.angle), 6.0f, sx, sy);
    EXPECT_EQ(sx, c.signX) << c.angle;
    EXPECT_EQ(sy, c.signY) << c.angle;
    EXPECT_EQ(o, reference) << c.angle;
  }
  // Directions that are not numbers fold to 0.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const KOffsets* o = table->GetOffsets(bad, 6.0f, sx, sy);
    EXPECT_EQ(o, table->GetOffsets(0.0f, 6.0f, sx, sy));
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 1);
  }
}

TEST(KOffsetsTableTest, SlotsQuantiseTheQuadrant) {
  TablePtr two = MakeTable(2);
  EXPECT_EQ(two->SlotOf(0.0), 0);
  EXPECT_EQ(two->SlotOf(kPi / 2 - 1e-6), 0);
  EXPECT_EQ(two->SlotOf(kPi / 2), 1);
  TablePtr many = MakeTable(5);
  EXPECT_EQ(many->SlotOf(kPi / 8 * 0.99), 0);
  EXPECT_EQ(many->SlotOf(kPi / 8 * 1.01), 1);
  EXPECT_EQ(many->SlotOf(kPi / 2 * 0.999), 3);
  EXPECT_EQ(many->SlotOf(std::numeric_limits<double>::quiet_NaN()), 0);
  // Slot counts below 1 give one slot that covers the quadrant.
  TablePtr none = MakeTable(0);
  EXPECT_EQ(none->slots, 1);
  int sx, sy;
  EXPECT_NE(none->GetOffsets(1.0f, 4.0f, sx, sy), nullptr);
  EXPECT_EQ(none->LowerAngle(0), 0.0);
}

TEST(KOffsetsTableTest, SlotsAreBuiltFromTheirLowerAngleAndTheFirstLength) {
  for (const bool quick : {true, false}) {
    TablePtr table = MakeTable(9, 1.5f, false, quick);
    int sx, sy;
    // The first request fixes the table's length; another slot asked later with another length
    // still gets the first.
    const KOffsets* first = table->GetOffsets(0.05f, 10.0f, sx, sy);
    const KOffsets* second = table->GetOffsets(1.0f, 3.0f, sx, sy);
    for (const auto& asked : {std::pair<float, const KOffsets*>{0.05f, first}, {1.0f, second}}) {
      const int slot = table->SlotOf(asked.first);
      const KOffsets expected(float(table->LowerAngle(slot)), 10.0f, 1.5f, false, quick);
      EXPECT_EQ(Flatten(asked.second, 1, 1), Flatten(&expected, 1, 1)) << asked.first;
    }
    // Any angle of a slot gets the same list.
    EXPECT_EQ(table->GetOffsets(0.15f, 10.0f, sx, sy), first);
    EXPECT_EQ(table->LowerAngle(8), kPi / 2);
    EXPECT_EQ(table->LowerAngle(0), 0.0);
    EXPECT_DOUBLE_EQ(table->LowerAngle(3), 3 * kPi / 16);
  }
}

// A horizontal or vertical request gets a straight line, whatever the number of slots: every
// entry lies on the axis and the line ends at its full length.
TEST(KOffsetsTableTest, HorizontalAndVerticalLinesAreExact) {
  for (const int slots : {2, 8, 90})
    for (const bool quick : {false, true}) {
      SCOPED_TRACE(std::to_string(slots) + (quick ? " quick" : " exact"));
      TablePtr table = MakeTable(slots, 1.0f, true, quick);
      int sx, sy;
      const KOffsets* horizontal = table->GetOffsets(0.0f, 20.0f, sx, sy);
      ASSERT_NE(horizontal, nullptr);
      ASSERT_GT(horizontal->count, 1);
      for (int i = 0; i < horizontal->count; ++i) EXPECT_EQ(horizontal->entries[i].y, 0) << i;
      EXPECT_EQ(horizontal->entries[horizontal->count - 1].x * sx, -20);
      const KOffsets* vertical = table->GetOffsets(float(kPi / 2), 20.0f, sx, sy);
      ASSERT_NE(vertical, nullptr);
      ASSERT_GT(vertical->count, 1);
      for (int i = 0; i < vertical->count; ++i) EXPECT_EQ(vertical->entries[i].x, 0) << i;
      EXPECT_EQ(vertical->entries[vertical->count - 1].y * sy, 20);
    }
}

TEST(KOffsetsTableTest, EightThreadsGetWhatOneThreadGets) {
  std::vector<float> angles;
  for (int i = 0; i < 240; ++i) angles.push_back(float(-2 * kPi + i * 0.0791));

  // One thread, angles in ascending order.
  TablePtr serial = MakeTable(12, 1.3f, false, false);
  std::vector<std::vector<long long>> expected;
  for (const float a : angles) {
    int sx, sy;
    const KOffsets* o = serial->GetOffsets(a, 14.0f, sx, sy);
    expected.push_back(Flatten(o, sx, sy));
  }

  // Eight threads at once, each in its own order, so that slots are first asked for by other
  // angles than in the serial run.
  TablePtr shared = MakeTable(12, 1.3f, false, false);
  constexpr int kThreads = 8;
  std::vector<std::vector<std::vector<long long>>> got(kThreads, std::vector<std::vector<long long>>(angles.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const size_t n = angles.size();
      for (size_t k = 0; k < n; ++k) {
        const size_t i = (n - 1 - k + size_t(t) * 31) % n;
        int sx, sy;
        const KOffsets* o = shared->GetOffsets(angles[i], 14.0f, sx, sy);
        got[size_t(t)][i] = Flatten(o, sx, sy);
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < angles.size(); ++i)
      ASSERT_EQ(got[size_t(t)][i], expected[i]) << "thread " << t << " angle " << angles[i];
}
