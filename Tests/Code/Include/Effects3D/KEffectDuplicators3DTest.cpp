// The duplicators' placement records: Retime 3D and Data Duplicate 3D.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Effects3D/KEffectDataDuplicate3D.h"
#include "Effects3D/KEffectMappedDuplicate3D.h"
#include "Effects3D/KEffectRetime3D.h"
#include "KData.h"
#include "KImage.h"
#include "KMessage.h"

namespace {

// Owns the array that F allocates into list and frees it with delete[] when the scope ends, so
// every F call needs its own Records, or the old array freed first as Grid::Run does; count holds
// F's return value.
struct Records {
  K3ObjectTransform* list = nullptr;
  int count = 0;
  ~Records() { delete[] list; }
};

// Makes a Point3D channel with one element per value and fills it through SetVector3; the caller
// passes the returned pointer on to KData::AddChannel.
KDataChannel* Vector3Channel(const char* name, const std::vector<KVector3>& values) {
  auto* c = new KDataChannel(name, KPT_Point3D, int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) c->SetVector3(int(i), values[i], 0);
  return c;
}

// Writes straight into floatValues at i times floatStride, so element i lands at the start of its
// own stride slot.
KDataChannel* FloatChannel(const char* name, const std::vector<float>& values) {
  auto* c = new KDataChannel(name, KPT_Float, int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) c->floatValues[i * size_t(c->floatStride)] = values[i];
  return c;
}

}  // namespace

// Default mode: at main time 4 the single record shows time 5. In time stretcher mode it shows
// timeSource, 10, whatever the main time.
TEST(KEffectDuplicators3DTest, RetimeShowsAnotherTimeAndIsNeverCachable) {
  KEffectRetime3D retime;
  Records r;
  r.count = retime.F(&r.list, 4.0f);
  ASSERT_EQ(r.count, 1);
  EXPECT_TRUE(r.list[0].active);
  EXPECT_EQ(r.list[0].time, 5.0f);
  EXPECT_FALSE(retime.GetCachable());
  retime.mode = KEffectRetime3D::kTimeStretcher;
  retime.timeSource = 10.0f;
  Records s;
  s.count = retime.F(&s.list, 4.0f);
  EXPECT_EQ(s.list[0].time, 10.0f);

  KParameterValue value;
  value.number = 1;
  // Answering "Type" with 1 hides TiSp and TiDe and shows TiSo, in that order.
  std::unique_ptr<KMessageList> messages(retime.AffectInputs(KId("Type"), value));
  std::vector<std::pair<uint32_t, int>> seen;
  for (const KMessage* m = messages->First(); m; m = m->Next()) seen.emplace_back(m->id, m->value.number);
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, int>>{{KId("TiSp"), 0}, {KId("TiDe"), 0}, {KId("TiSo"), 1}}));
}

// Three elements on x; the scale channel gives element 1 a y scale of 0 and element 2 a scale of
// 2, so its unit x point lands at 2 + 2 = 4.
TEST(KEffectDuplicators3DTest, DataDuplicatePlacesOneCopyPerElement) {
  KData set(0);
  set.AddChannel(Vector3Channel("position", {KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(2, 0, 0)}));
  set.AddChannel(Vector3Channel("rotation", {KVector3(0, 0, 90), KVector3(0, 0, 0), KVector3(0, 0, 0)}));
  set.AddChannel(Vector3Channel("scale", {KVector3(1, 1, 1), KVector3(1, 0, 1), KVector3(2, 2, 2)}));
  KEffectDataDuplicate3D dup;
  dup.data = &set;
  Records r;
  r.count = dup.F(&r.list, 3.0f);
  dup.data = nullptr;
  ASSERT_EQ(r.count, 3);
  // Three copies one unit apart; the second has scale 0 on y and is inactive.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.list[i].matrix.TransformPoint(KVector3(0, 0, 0)).x, float(i), 1e-6f);
  EXPECT_TRUE(r.list[0].active);
  EXPECT_FALSE(r.list[1].active);
  EXPECT_TRUE(r.list[2].active);
  // Rotation 90 on z: a quarter turn takes x to y.
  const KVector3 turned = r.list[0].matrix.TransformPoint(KVector3(1, 0, 0));
  EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
  EXPECT_NEAR(std::fabs(turned.y), 1.0f, 1e-6f);
  EXPECT_NEAR(r.list[2].matrix.TransformPoint(KVector3(1, 0, 0)).x, 4.0f, 1e-6f);
  // With no time channel each record takes the main time, 3, and the effect stays cachable.
  EXPECT_EQ(r.list[0].time, 3.0f);
  EXPECT_TRUE(dup.GetCachable());
}

// Forty elements at probability 0.5 with seed 9. The active flags match at main times 1 and 7, so
// the draw does not depend on the frame, and the loose bounds only require a mixed outcome.
TEST(KEffectDuplicators3DTest, DataDuplicateProbabilityTimeAndMissingData) {
  KData set(0);
  set.AddChannel(FloatChannel("probability", std::vector<float>(40, 0.5f)));
  set.AddChannel(FloatChannel("time", std::vector<float>(40, 2.0f)));
  KEffectDataDuplicate3D dup;
  dup.data = &set;
  dup.seed = 9;
  Records a, b;
  a.count = dup.F(&a.list, 1.0f);
  b.count = dup.F(&b.list, 7.0f);
  ASSERT_EQ(a.count, 40);
  int active = 0;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(a.list[i].active, b.list[i].active) << i;
    active += a.list[i].active;
    // A Float channel named for the time is not found: the time stays the main time.
    EXPECT_EQ(a.list[i].time, 1.0f);
  }
  EXPECT_GT(active, 5);
  EXPECT_LT(active, 35);

  // A Point3D "time" channel with x 2 adds 2 to main time 1, giving 3, and a time read from the
  // data makes the effect uncachable.
  set.AddChannel(Vector3Channel("time", std::vector<KVector3>(40, KVector3(2, 0, 0))));
  Records timed;
  timed.count = dup.F(&timed.list, 1.0f);
  EXPECT_EQ(timed.list[0].time, 3.0f);
  EXPECT_FALSE(dup.GetCachable());

  // A set with no elements gives count 0 and leaves list null; a null data pointer also gives 0.
  KData empty(0);
  dup.data = &empty;
  Records none;
  none.count = dup.F(&none.list, 1.0f);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.list, nullptr);
  dup.data = nullptr;
  EXPECT_EQ(dup.F(&none.list, 1.0f), 0);
}

namespace {

// Builds a mapped duplicate with the given copy count on each axis. Run frees the previous array
// before each F call, so one Grid can run again, and Place gives where a record's matrix moves the
// origin.
struct Grid {
  KEffectMappedDuplicate3D dup;
  Records r;
  Grid(int x, int y, int z) {
    dup.dupX = x;
    dup.dupY = y;
    dup.dupZ = z;
  }
  int Run(float time = 1.0f) {
    delete[] r.list;
    r.list = nullptr;
    r.count = dup.F(&r.list, time);
    return r.count;
  }
  KVector3 Place(int i) const { return r.list[i].matrix.TransformPoint(KVector3(0, 0, 0)); }
};

}  // namespace

TEST(KEffectDuplicators3DTest, MappedDuplicateGridPlaces) {
  Grid one(1, 1, 1);
  ASSERT_EQ(one.Run(), 1);
  EXPECT_TRUE(one.r.list[0].active);
  EXPECT_EQ(one.Place(0).x, 0.0f);
  EXPECT_EQ(one.r.list[0].time, 1.0f);
  EXPECT_TRUE(one.dup.GetCachable());

  Grid row(3, 1, 1);
  ASSERT_EQ(row.Run(), 3);
  // Three copies are spread evenly and centred on the origin, 5 apart on x.
  EXPECT_NEAR(row.Place(0).x, -5.0f, 1e-6f);
  EXPECT_NEAR(row.Place(1).x, 0.0f, 1e-6f);
  EXPECT_NEAR(row.Place(2).x, 5.0f, 1e-6f);
  EXPECT_EQ(row.Place(2).y, 0.0f);

  // The lock takes the x scale for all axes: no copy is active.
  Grid flat(2, 2, 2);
  flat.dup.scale.base = KVector3(0, 1, 1);
  ASSERT_EQ(flat.Run(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(flat.r.list[i].active) << i;
}

TEST(KEffectDuplicators3DTest, MappedDuplicateCountsFromConnectedNumbersAreBounded) {
  // Counts of 0 or below are one place; a grid past the bound gives no copy rather than a huge
  // array.
  Grid none(0, -3, 1);
  ASSERT_EQ(none.Run(), 1);
  EXPECT_TRUE(none.r.list[0].active);
  Grid huge(100000, 100000, 100000);
  EXPECT_EQ(huge.Run(), 0);
  EXPECT_EQ(huge.r.list, nullptr);
}

// Sixty-four copies at probability 0.5 with seed 11: each copy's active flag is the same at times
// 1 and 9, and the bounds only require a mixed outcome.
TEST(KEffectDuplicators3DTest, MappedDuplicateProbabilityIsTheSameEveryFrame) {
  Grid grid(4, 4, 4);
  grid.dup.probability.base = 0.5f;
  grid.dup.seed = 11;
  ASSERT_EQ(grid.Run(1.0f), 64);
  std::vector<bool> first;
  for (int i = 0; i < 64; ++i) first.push_back(grid.r.list[i].active);
  grid.Run(9.0f);
  int active = 0;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(grid.r.list[i].active, first[size_t(i)]) << i;
    active += first[size_t(i)];
  }
  EXPECT_GT(active, 10);
  EXPECT_LT(active, 54);
}

TEST(KEffectDuplicators3DTest, MappedDuplicateLocksShowAndHideTheirChannels) {
  KEffectMappedDuplicate3D dup;
  KParameterValue off;
  off.number = 0;
  // Answering "RCYL" with 0 shows RCY1 and RCY2, each with value 1; answering "SLoc" with 1 hides
  // six inputs.
  std::unique_ptr<KMessageList> plane(dup.AffectInputs(KId("RCYL"), off));
  std::vector<uint32_t> ids;
  for (const KMessage* m = plane->First(); m; m = m->Next()) {
    EXPECT_EQ(m->value.number, 1);
    ids.push_back(m->id);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{KId("RCY1"), KId("RCY2")}));
  KParameterValue on;
  on.number = 1;
  std::unique_ptr<KMessageList> lock(dup.AffectInputs(KId("SLoc"), on));
  int hidden = 0;
  for (const KMessage* m = lock->First(); m; m = m->Next()) hidden += m->value.number == 0;
  EXPECT_EQ(hidden, 6);
}

TEST(KEffectDuplicators3DTest, MappedDuplicateImagesDriveTimeAndScale) {
  KImage white(4, 4, 0.0f, false);
  white.Fill(KColor(1, 1, 1, 1), true);
  KImage black(4, 4, 0.0f, false);
  black.Fill(KColor(0, 0, 0, 1), true);

  // A white XY time image with "Time White" 25 and "Add": every copy 25 frames on, not cachable.
  Grid timed(2, 2, 1);
  timed.dup.time.planes[0].map = &white;
  // Main time 3 plus 25 from the white time image gives 28 for each of the four copies.
  ASSERT_EQ(timed.Run(3.0f), 4);
  timed.dup.time.planes[0].map = nullptr;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(timed.r.list[i].time, 28.0f, 1e-4f) << i;
    EXPECT_TRUE(timed.r.list[i].active) << i;
  }
  EXPECT_FALSE(timed.dup.GetCachable());

  // A black XY scale image with "Multiply" and "Scale Black" 0: every place at scale 0, none active.
  Grid scaled(2, 2, 2);
  scaled.dup.scale.planes[0].map = &black;
  ASSERT_EQ(scaled.Run(), 8);
  scaled.dup.scale.planes[0].map = nullptr;
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(scaled.r.list[i].active) << i;
}
