// Curve tables taken from a host curve: 65536 entries over 0..1, normalised and float reads.
#include "KLookUpTable.h"

#include <gtest/gtest.h>

#include <Dovado/Parameter.h>

#include <limits>
#include <memory>

namespace {

// A host curve from (0, 1) down to (1, 0): entry i is about 65535 - i.
Dovado::LookUpTable* Falling() { return new Dovado::LookUpTable({{0.0, 1.0}, {1.0, 0.0}}); }

}  // namespace

// A null host curve leaves no table and a count of 0; GetValue then returns the index itself as a
// float, negative ones included.
TEST(KLookUpTableTest, WithoutACurveEveryIndexMapsToItself) {
  const KLookUpTable none(nullptr);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.table, nullptr);
  EXPECT_EQ(none.GetValue(1234), 1234.0f);
  EXPECT_EQ(none.GetValue(-7), -7.0f);
}

TEST(KLookUpTableTest, TakesAllEntriesOfTheHostCurveAndReleasesTheHostTable) {
  Dovado::LookUpTable* curve = Falling();
  // Counted after the host curve exists, so matching this count after the scope shows that
  // building and destroying the copy left no extra block alive.
  const int64_t liveBefore = Dovado::Reuser::LiveBlocks();
  {
    const KLookUpTable lut(curve);
    ASSERT_EQ(lut.GetCount(), 65536);
    EXPECT_EQ(lut.countF, 65536.0f);
    ASSERT_NE(lut.table, nullptr);
    // The falling curve gives 65535 at entry 0, 0 at entry 65535, and within 1 of 49151 at entry
    // 16384.
    EXPECT_EQ(lut.GetValue(0), 65535.0f);
    EXPECT_EQ(lut.GetValue(65535), 0.0f);
    EXPECT_NEAR(lut.GetValue(16384), 65535.0f - 16384.0f, 1.0f);
    EXPECT_FLOAT_EQ(lut.GetValueNormalised(0), 65535.0f / 65536.0f);
    // Indices outside the table read its ends.
    EXPECT_EQ(lut.GetValue(-5), lut.GetValue(0));
    EXPECT_EQ(lut.GetValue(70000), lut.GetValue(65535));
  }
  // The host's table object was recycled after the copy.
  EXPECT_EQ(Dovado::Reuser::LiveBlocks(), liveBefore);
  curve->Recycle();
}

TEST(KLookUpTableTest, GetValueFloatReadsTheWholeTableFromZeroToOne) {
  Dovado::LookUpTable* curve = Falling();
  const KLookUpTable lut(curve);
  // Recycled straight after construction, so every read below runs on the copied table alone.
  curve->Recycle();
  struct Case {
    float f;
    int index;
  };
  const Case cases[] = {
      {0.0f, 0}, {1.0f, 65535}, {0.5f, 32767}, {-3.0f, 0}, {7.0f, 65535}, {1e30f, 65535}, {-1e30f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // 0.5 x 65535 = 32767.5 reads entry 32767; values past either end, huge or not, read the end
  // entries, and NaN reads entry 0.
  for (const Case& c : cases) EXPECT_EQ(lut.GetValueFloat(c.f), lut.GetValueNormalised(c.index)) << c.f;
}

TEST(KLookUpTableTest, CopyOfAndSetCount) {
  Dovado::LookUpTable* curve = Falling();
  const KLookUpTable lut(curve);
  curve->Recycle();
  const std::unique_ptr<KLookUpTable> copy(lut.CopyOf());
  ASSERT_EQ(copy->GetCount(), 65536);
  // The copy owns a separate table whose sampled entries match the original's.
  EXPECT_NE(copy->table, lut.table);
  for (int i = 0; i < 65536; i += 997) EXPECT_EQ(copy->GetValue(i), lut.GetValue(i));

  KLookUpTable sized(nullptr);
  sized.SetCount(10);
  EXPECT_EQ(sized.GetCount(), 10);
  EXPECT_EQ(sized.countF, 10.0f);
  EXPECT_NE(sized.table, nullptr);
  // Count 0 releases the table, and a copy of it maps indices to themselves again.
  sized.SetCount(0);
  EXPECT_EQ(sized.table, nullptr);
  const std::unique_ptr<KLookUpTable> emptyCopy(sized.CopyOf());
  EXPECT_EQ(emptyCopy->GetCount(), 0);
  EXPECT_EQ(emptyCopy->GetValue(42), 42.0f);
}
