/*
 * Tests the reference-counted parameter values and the curve type LookUpTable against the host's
 * block allocator Reuser. The fixture records Reuser::LiveBlocks before each test and checks in
 * TearDown that the count is back to it. So every Copy, InterpolateWith or GetTableTagList result
 * a test takes must be recycled exactly once. The parameter tests cover counting, copying,
 * blending, saving and scoped holders. The curve tests cover cleaning control points, evaluating
 * without overshoot, sampling into 16-bit tables, reusing a sampling between copies and across
 * threads, and refusing bad table requests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Dovado/Parameter.h"

using namespace Dovado;

namespace {

// A Number that sets a caller's flag when it is destroyed, so a test can see that the final
// Recycle reaches the derived destructor through the virtual one; SizeOf reports the derived size
// rather than Number's.
struct Watched : Number {
  explicit Watched(bool* destroyed) : Number(1.0), m_Destroyed(destroyed) {}
  ~Watched() override { *m_Destroyed = true; }
  uint32_t SizeOf() override { return sizeof(Watched); }
  bool* m_Destroyed;
};

class ParameterTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks = Reuser::LiveBlocks(); }
  // Comparing block counts catches both a leaked parameter, which leaves the count above the
  // baseline, and a double recycle, which leaves it below.
  void TearDown() override { EXPECT_EQ(Reuser::LiveBlocks(), blocks) << "a parameter leaked or was freed twice"; }
  int64_t blocks = 0;
};

// A new parameter starts with one reference. Each Use adds one and each Recycle takes one, so
// after two Uses the count is 3 and only the third Recycle frees it. Until then the block is still
// live, one above the fixture's baseline.
TEST_F(ParameterTest, RecycleToZeroDestroysThroughTheVirtualDestructor) {
  bool destroyed = false;
  Parameter* p = new Watched(&destroyed);
  EXPECT_EQ(p->GetRefCount(), 1);
  p->Use();
  p->Use();
  EXPECT_EQ(p->GetRefCount(), 3);
  p->Recycle();
  p->Recycle();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks + 1);
  p->Recycle();
  EXPECT_TRUE(destroyed);
}

// Copy makes a new object with a count of 1 even though Use raised the source to 2. The copy keeps
// the source's registry, and changing a copy's value leaves the original as it was.
TEST_F(ParameterTest, CopiesAreIndependentObjectsWithOneReference) {
  Registry reg;
  Number number(3.5);
  number.SetRegistry(&reg);
  Point point(1, 2, 3);
  Text text(StringT<char>("words"));
  IDValue id(ROID_ZXY);
  number.Use();  // the original's count does not travel with the copy

  auto* n = static_cast<Number*>(number.Copy());
  auto* pt = static_cast<Point*>(point.Copy());
  auto* t = static_cast<Text*>(text.Copy());
  auto* i = static_cast<IDValue*>(id.Copy());
  ASSERT_TRUE(n && pt && t && i);
  EXPECT_EQ(n->GetRefCount(), 1);
  EXPECT_EQ(n->GetRegistry(), &reg);
  n->Value = 0;
  pt->X = 0;
  t->Value = "other";
  EXPECT_EQ(number.Value, 3.5);
  EXPECT_EQ(point.X, 1);
  EXPECT_EQ(text.GetText(), "words");
  EXPECT_EQ(i->Value, ROID_ZXY);
  EXPECT_EQ(i->GetDataType(), CLSID_DataType_ID);
  for (Parameter* p : std::vector<Parameter*>{n, pt, t, i}) p->Recycle();
  // The base Parameter has no value to copy, so its Copy returns null rather than an object.
  EXPECT_EQ(Parameter().Copy(), nullptr);
}

// InterpolateWith(weight, other, ...) gives weight * this + (1 - weight) * other. For a = 10, b =
// 20 and weight 0.25 that is 2.5 + 15 = 17.5. Points blend each coordinate the same way, so with
// pa at the origin Y is 8 * (1 - weight).
TEST_F(ParameterTest, InterpolationWeightIsTheShareOfThisValue) {
  Number a(10), b(20);
  Point pa(0, 0, 0), pb(4, 8, -2);
  struct Case {
    double weight, number;
  };
  for (const Case c : {Case{1.0, 10.0}, Case{0.0, 20.0}, Case{0.25, 17.5}, Case{0.5, 15.0}}) {
    Parameter* n = a.InterpolateWith(c.weight, &b, nullptr);
    Parameter* p = pa.InterpolateWith(c.weight, &pb, nullptr);
    ASSERT_TRUE(n && p);
    EXPECT_DOUBLE_EQ(static_cast<Number*>(n)->Value, c.number) << c.weight;
    EXPECT_DOUBLE_EQ(static_cast<Point*>(p)->Y, 8 * (1 - c.weight)) << c.weight;
    EXPECT_DOUBLE_EQ(static_cast<Point*>(p)->Z, -2 * (1 - c.weight)) << c.weight;
    // Each blend is a new parameter that the caller owns and must recycle.
    n->Recycle();
    p->Recycle();
  }
  // Values that cannot be blended hold the key.
  Number n(1);
  Text t(StringT<char>("a")), u(StringT<char>("b"));
  // Mismatched types, two texts and a null partner all return null instead of a value.
  EXPECT_EQ(n.InterpolateWith(0.5, &t, nullptr), nullptr);
  EXPECT_EQ(t.InterpolateWith(0.5, &u, nullptr), nullptr);
  EXPECT_EQ(n.InterpolateWith(0.5, nullptr, nullptr), nullptr);
}

// Save writes the value into the script table under field names: Value for numbers, X, Y and Z for
// points, and the ID's text for an IDValue.
TEST_F(ParameterTest, SaveWritesTheValue) {
  ScriptVal table;
  EXPECT_TRUE(Number(2.5).Save(table, TagList()));
  EXPECT_EQ(table.FindKey("Value").GetNumber(), 2.5);
  ScriptVal pointTable;
  EXPECT_TRUE(Point(1, 2, 3).Save(pointTable, TagList()));
  EXPECT_EQ(pointTable.FindKey("Z").GetNumber(), 3.0);
  ScriptVal idTable;
  EXPECT_TRUE(IDValue(ROID_XYZ).Save(idTable, TagList()));
  EXPECT_STREQ(idTable.FindKey("Value").GetText(), "XYZ");
}

// The Auto holders make their parameter on construction and recycle it at scope end, so the three
// live blocks inside the braces are gone again by the fixture's TearDown check.
TEST_F(ParameterTest, AutoHoldersRecycleAtScopeEnd) {
  {
    AutoNumber number(4);
    AutoPoint point(1, 2);
    AutoText text("t");
    EXPECT_EQ(number->Value, 4);
    EXPECT_EQ(point->Y, 2);
    EXPECT_EQ(Reuser::LiveBlocks(), blocks + 3);
  }
}

// ---- curves ----

const TagList kFullTable{{LUT_Kind, 2}, {LUT_Start, 0.0}, {LUT_End, 1.0}, {LUT_Count, 65536}};

// kFullTable asks for 65536 entries over the whole range 0 to 1. A curve with no points is the
// identity, so entry i is exactly i.
TEST_F(ParameterTest, CurveWithoutPointsGivesTheIdentityTable) {
  LookUpTable curve;
  LookUpTable* table = curve.GetTableTagList(kFullTable);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Count, 65536);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(table->Entries[i], i);
  // The table is a fresh parameter with one reference, and the caller must recycle it.
  EXPECT_EQ(table->GetRefCount(), 1);
  table->Recycle();
}

// For each point set, the curve must pass through every cleaned control point and its sampled
// table must never decrease from one entry to the next.
TEST_F(ParameterTest, CurveTablesAreMonotoneAndPassThroughThePoints) {
  const std::vector<std::vector<LookUpTable::ControlPoint>> rising = {
      {{0, 0}, {1, 1}},
      {{0, 0}, {0.3, 0.8}, {0.35, 0.82}, {1, 1}},
      {{0, 0.2}, {0.1, 0.2}, {0.2, 0.9}, {0.7, 0.9}, {0.9, 1}},
      {{0.5, 0.6}, {0.2, 0.4}, {0.8, 0.95}},  // given out of order
  };
  for (const auto& points : rising) {
    LookUpTable curve(points);
    // GetPoints returns the cleaned points, so the set given out of order is checked through the
    // same list the curve evaluates.
    for (const auto& p : curve.GetPoints()) EXPECT_NEAR(curve.Evaluate(p.X), p.Y, 1e-12);
    LookUpTable* table = curve.GetTableTagList(kFullTable);
    ASSERT_NE(table, nullptr);
    for (int i = 1; i < table->Count; ++i) ASSERT_LE(table->Entries[i - 1], table->Entries[i]) << i;
    // Before the first point the curve holds that point's Y, so entry 0 is that Y scaled to 65535
    // and rounded. For the set whose first point is (0.2, 0.4) that is lround(0.4 * 65535) =
    // 26214.
    EXPECT_EQ(table->Entries[0], std::lround(curve.GetPoints().front().Y * 65535));  // flat before the first point
    EXPECT_EQ(table->Entries[65535], std::lround(curve.GetPoints().back().Y * 65535));
    table->Recycle();
  }
}

// A peak of 0, 1, 0 is sampled at 1001 steps, and every sample must stay within [0, 1]. The peak
// itself is hit exactly, and the rise toward it is not flattened to zero.
TEST_F(ParameterTest, CurvesDoNotOvershootBetweenPoints) {
  LookUpTable peak({{0, 0}, {0.5, 1}, {1, 0}});
  for (int i = 0; i <= 1000; ++i) {
    const double y = peak.Evaluate(i / 1000.0);
    ASSERT_GE(y, 0.0);
    ASSERT_LE(y, 1.0);
  }
  EXPECT_EQ(peak.Evaluate(0.5), 1.0);
  EXPECT_GT(peak.Evaluate(0.25), 0.0);
}

// Cleaning drops the NaN point and pulls coordinates into [0, 1], so (-1, -3) becomes (0, 0) and
// (2, 0.9) gets X 1. Of the two points at x 0.5 it keeps the one given later. Evaluating at NaN
// gives 0.
TEST_F(ParameterTest, CurvePointsAreCleanedUp) {
  LookUpTable curve({{0.5, 0.5}, {std::nan(""), 0.1}, {0.5, 0.7}, {-1, -3}, {2, 0.9}});
  ASSERT_EQ(curve.GetPoints().size(), 3u);
  EXPECT_EQ(curve.GetPoints()[0].X, 0.0);
  EXPECT_EQ(curve.GetPoints()[0].Y, 0.0);
  EXPECT_EQ(curve.GetPoints()[1].Y, 0.7);  // the later of two points at one x
  EXPECT_EQ(curve.GetPoints()[2].X, 1.0);
  EXPECT_EQ(curve.Evaluate(std::nan("")), 0.0);
}

// A part table samples Count evenly spaced points from Start to End, here 0.25, 0.5 and 0.75. On
// the identity curve these scale to 16383.75, 32767.5 and 49151.25, which round to 16384, 32768
// and 49151.
TEST_F(ParameterTest, CurveTableRequests) {
  LookUpTable curve;
  LookUpTable* part = curve.GetTableTagList(TagList{{LUT_Start, 0.25}, {LUT_End, 0.75}, {LUT_Count, 3}});
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Entries[0], 16384);
  EXPECT_EQ(part->Entries[1], 32768);
  EXPECT_EQ(part->Entries[2], 49151);
  // The copy still has the sampled entries after the original table is recycled.
  Parameter* copy = part->Copy();
  part->Recycle();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<LookUpTable*>(copy)->Entries[2], 49151);
  copy->Recycle();
  // Each of these requests is refused with null: zero entries, a negative count, a count above 1
  // << 24, Kind 3, and a NaN start.
  const TagList refused[] = {
      TagList{{LUT_Count, 0}},
      TagList{{LUT_Count, -5}},
      TagList{{LUT_Count, (1 << 24) + 1}},
      TagList{{LUT_Kind, 3}, {LUT_Count, 16}},
      TagList{{LUT_Start, std::nan("")}, {LUT_Count, 16}},
  };
  for (const TagList& tags : refused) EXPECT_EQ(curve.GetTableTagList(tags), nullptr);
  // FailAfter(0) makes the next allocation fail, so the table request returns null. FailAfter(-1)
  // switches the failures off again for the tests that follow.
  Reuser::FailAfter(0);
  EXPECT_EQ(curve.GetTableTagList(kFullTable), nullptr);
  Reuser::FailAfter(-1);
}

// The entries of a table handed out for tags, recycled.
std::vector<uint16_t> EntriesOf(LookUpTable& curve, const TagList& tags) {
  LookUpTable* table = curve.GetTableTagList(tags);
  // A refused request gives an empty vector, so a comparison against a real table fails rather
  // than reading a null table.
  if (!table) return {};
  std::vector<uint16_t> entries(table->Entries, table->Entries + table->Count);
  table->Recycle();
  return entries;
}

// A curve and its copies sample once for the same entries, and the copies hand out exactly the
// entries the first sampling made; other entries are sampled anew.
TEST_F(ParameterTest, CopiesOfACurveKeepItsSampling) {
  const std::vector<LookUpTable::ControlPoint> points = {{0, 0.1}, {0.4, 0.7}, {1, 0.9}};
  LookUpTable curve(points);
  // SamplingCount counts how many times curves have been sampled into table entries. Its
  // difference across each step shows whether a sampling was made anew or reused.
  const int64_t before = LookUpTable::SamplingCount();
  const std::vector<uint16_t> first = EntriesOf(curve, kFullTable);
  ASSERT_EQ(first.size(), 65536u);
  EXPECT_EQ(LookUpTable::SamplingCount(), before + 1);

  // A copy made by the constructor, one made by Copy, and a copy of a handed-out table all reuse
  // the first sampling, so none of the five requests below raises the count.
  LookUpTable direct(curve);
  auto* copy = static_cast<LookUpTable*>(curve.Copy());
  LookUpTable* table = curve.GetTableTagList(kFullTable);
  ASSERT_TRUE(copy && table);
  auto* ofTable = static_cast<LookUpTable*>(table->Copy());
  ASSERT_NE(ofTable, nullptr);
  for (LookUpTable* c : {&curve, &direct, copy, table, ofTable}) EXPECT_EQ(EntriesOf(*c, kFullTable), first);
  EXPECT_EQ(LookUpTable::SamplingCount(), before + 1);
  for (LookUpTable* c : {copy, table, ofTable}) c->Recycle();

  // The same curve made afresh samples for itself, to the same entries.
  LookUpTable again(points);
  EXPECT_EQ(EntriesOf(again, kFullTable), first);
  // A new curve with equal points does not find the old sampling, so the count rises by one even
  // though the entries are the same.
  EXPECT_EQ(LookUpTable::SamplingCount(), before + 2);
  const TagList part{{LUT_Start, 0.25}, {LUT_End, 0.75}, {LUT_Count, 3}};
  // A different request, three entries over 0.25 to 0.75, is sampled anew even on the same curve.
  const std::vector<uint16_t> three = EntriesOf(curve, part);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[1], std::lround(curve.Evaluate(0.5) * 65535));
  EXPECT_EQ(LookUpTable::SamplingCount(), before + 3);
}

// Every unset curve input hands out a new curve without points: they sample once between them.
TEST_F(ParameterTest, CurvesWithoutPointsShareTheirSampling) {
  // Curves without points, including one whose only point was cleaned away, reuse one sampling.
  // After first has sampled, the two new curves add nothing to the count.
  const TagList tags{{LUT_Start, 0.0}, {LUT_End, 1.0}, {LUT_Count, 1000}};
  LookUpTable first;
  LookUpTable cleanedToNothing({{std::nan(""), 0.5}});
  EntriesOf(first, tags);
  const int64_t before = LookUpTable::SamplingCount();
  for (LookUpTable* c : {new LookUpTable(), new LookUpTable(cleanedToNothing)}) {
    const std::vector<uint16_t> entries = EntriesOf(*c, tags);
    ASSERT_EQ(entries.size(), 1000u);
    EXPECT_EQ(entries[999], 65535);
    // Both ends are sampled, so entry 500 of 1000 lies at x = 500 / 999. Scaled by 65535 that
    // gives 32800.3, which rounds to 32800.
    EXPECT_EQ(entries[500], std::lround(500.0 / 999.0 * 65535));
    c->Recycle();
  }
  EXPECT_EQ(LookUpTable::SamplingCount(), before);
}

// Threads asking one curve at once all get the entries a curve of its own samples alone.
TEST_F(ParameterTest, ThreadsAskingOneCurveGetTheSameEntries) {
  // The reference entries come from a separate curve with the same points, sampled before any
  // thread starts.
  const std::vector<LookUpTable::ControlPoint> points = {{0, 1}, {0.5, 0.2}, {1, 0.6}};
  LookUpTable alone(points);
  const std::vector<uint16_t> expected = EntriesOf(alone, kFullTable);
  LookUpTable shared(points);
  std::vector<std::vector<uint16_t>> got(8);
  std::vector<std::thread> threads;
  // Eight threads each ask the shared curve four times. Each thread writes only its own vector, so
  // the only state they share is the curve's sampling.
  for (auto& entries : got)
    threads.emplace_back([&shared, &entries] {
      for (int i = 0; i < 4; ++i) entries = EntriesOf(shared, kFullTable);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& entries : got) EXPECT_EQ(entries, expected);
}

// Curves with the same number of points blend the Y of matching points. At weight 0.5 the middle
// point is 0.5 * 0.2 + 0.5 * 0.6 = 0.4. A curve with a different number of points gives null.
TEST_F(ParameterTest, CurvesBlendPointByPoint) {
  LookUpTable a({{0, 0}, {0.5, 0.2}, {1, 1}}), b({{0, 0}, {0.5, 0.6}, {1, 1}}), c({{0, 1}});
  Parameter* mid = a.InterpolateWith(0.5, &b, nullptr);
  ASSERT_NE(mid, nullptr);
  EXPECT_NEAR(static_cast<LookUpTable*>(mid)->Evaluate(0.5), 0.4, 1e-12);
  mid->Recycle();
  EXPECT_EQ(a.InterpolateWith(0.5, &c, nullptr), nullptr);
}

}  // namespace
