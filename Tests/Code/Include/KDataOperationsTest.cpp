// The data tools' operations on channels and sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KData.h"
#include "KDataRecords.h"

namespace {

// Builds a Float channel of v.size() zeroed elements, then replaces its values with v.
std::unique_ptr<KDataChannel> Floats(const char* name, const std::vector<float>& v) {
  auto c = std::make_unique<KDataChannel>(name, KPT_Float, int(v.size()));
  c->floatValues = v;
  return c;
}

std::unique_ptr<KDataChannel> Ints(const char* name, const std::vector<int>& v) {
  auto c = std::make_unique<KDataChannel>(name, KPT_Int, int(v.size()));
  c->intValues = v;
  return c;
}

// AddChannel takes each released raw pointer, so the returned set owns every channel passed in.
std::unique_ptr<KData> SetOf(std::vector<std::unique_ptr<KDataChannel>> channels) {
  auto d = std::make_unique<KData>(0);
  for (auto& c : channels) d->AddChannel(c.release());
  return d;
}

// Three manual values 10, 20, 30 are written from start into six zeros, and the mode decides what
// the other elements get. Keep leaves them 0, and Extend copies the nearest end. With start 2,
// Repeat uses offset (i-2) mod 3, so element 0 gets 20, element 1 gets 30 and element 5 gets 10.
// PingPong mirrors with the edge repeated, so element 1 gets 10, element 0 gets 20 and element 5
// gets 30.
TEST(KDataOperations, SetManualOutOfRangeModes) {
  struct Case {
    int mode;
    int start;
    std::vector<int> expected;
  } cases[] = {
      {KDataEffectSetManualData::kKeep, 2, {0, 0, 10, 20, 30, 0}},
      {KDataEffectSetManualData::kExtend, 2, {10, 10, 10, 20, 30, 30}},
      {KDataEffectSetManualData::kRepeat, 2, {20, 30, 10, 20, 30, 10}},
      {KDataEffectSetManualData::kPingPong, 2, {20, 10, 10, 20, 30, 30}},
      {KDataEffectSetManualData::kRepeat, 3, {10, 20, 30, 10, 20, 30}},
  };
  const auto zeros = Ints("n", {0, 0, 0, 0, 0, 0});
  for (const Case& c : cases) {
    auto r = std::make_unique<KDataEffectSetManualData>();
    r->count = 3;
    r->start = c.start;
    r->outOfRange = c.mode;
    r->ints[0] = 10, r->ints[1] = 20, r->ints[2] = 30;
    // SetManualOf returns a new channel, owned here by out.
    std::unique_ptr<KDataChannel> out(zeros->SetManualOf(*r));
    EXPECT_EQ(out->intValues, c.expected) << "mode " << c.mode << " start " << c.start;
  }
  // Count 0 leaves the channel as it is.
  auto r = std::make_unique<KDataEffectSetManualData>();
  std::unique_ptr<KDataChannel> same(Ints("n", {4, 5})->SetManualOf(*r));
  EXPECT_EQ(same->intValues, (std::vector<int>{4, 5}));
}

TEST(KDataOperations, RampConstantAndRandom) {
  KDataEffectSetRampData ramp;
  // The default ramp runs from 0 to 1 across the elements, so five elements step by 1/4; a single
  // element gets the top end, 1.
  std::unique_ptr<KDataChannel> f(Floats("f", {9, 9, 9, 9, 9})->SetRampOf(ramp));
  EXPECT_EQ(f->floatValues, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  std::unique_ptr<KDataChannel> one(Floats("f", {9})->SetRampOf(ramp));
  EXPECT_EQ(one->floatValues[0], 1.0f);
  ramp.intMin = 0, ramp.intMax = 3;
  // An integer ramp from 0 to 3 over three elements puts 1.5 in the middle, and it is expected as
  // 1.
  std::unique_ptr<KDataChannel> n(Ints("n", {0, 0, 0})->SetRampOf(ramp));
  EXPECT_EQ(n->intValues, (std::vector<int>{0, 1, 3}));

  KDataEffectSetConstantData constant;
  constant.mode = 2;
  constant.color = KColor(0.5f, 2, 0, 1);
  auto colour = std::make_unique<KDataChannel>("c", KPT_Color, 1);
  colour->floatValues = {1, 1, 1, 0.5f};
  // With mode 2 the expected result is the componentwise product: 1×0.5, 1×2, 1×0, 0.5×1.
  std::unique_ptr<KDataChannel> scaled(colour->SetConstantOf(constant));
  EXPECT_EQ(scaled->floatValues, (std::vector<float>{0.5f, 2, 0, 0.5f}));
  // No input sets the Bool value: Bool channels get 0.
  auto flags = std::make_unique<KDataChannel>("b", KPT_Bool, 2);
  flags->intValues = {1, 1};
  std::unique_ptr<KDataChannel> cleared(flags->SetConstantOf(KDataEffectSetConstantData()));
  EXPECT_EQ(cleared->intValues, (std::vector<int>{0, 0}));

  KDataEffectSetRandomData random;
  random.seed = 7;
  const auto zeros = Ints("n", std::vector<int>(200, 0));
  // Two runs with seed 7 must agree value for value, and with the other settings at their defaults
  // every value lies in 0..9.
  std::unique_ptr<KDataChannel> a(zeros->SetRandomOf(random));
  std::unique_ptr<KDataChannel> b(zeros->SetRandomOf(random));
  EXPECT_EQ(a->intValues, b->intValues);
  for (const int v : a->intValues) EXPECT_TRUE(v >= 0 && v < 10) << v;
}

TEST(KDataOperations, CopyChangesTypes) {
  KDataEffectCopy copy;
  copy.typeOut = 2;
  std::unique_ptr<KDataChannel> n(Floats("f", {0.4f, 0.6f, -0.7f})->ChangeTypeOf(copy));
  EXPECT_EQ(n->type, KPT_Int);
  EXPECT_EQ(n->intValues, (std::vector<int>{0, 1, 0}));
  auto v3 = std::make_unique<KDataChannel>("v", KPT_Point3D, 1);
  v3->floatValues = {1, 2, 3};
  copy.typeOut = 6;
  std::unique_ptr<KDataChannel> c(v3->ChangeTypeOf(copy));
  // Converting a Vector3 with typeOut 6 keeps x, y and z and appends a fourth component of 1.
  EXPECT_EQ(c->floatValues, (std::vector<float>{1, 2, 3, 1}));
  copy.typeIn = 3;  // Float only: the Vector3 channel stays as it is
  std::unique_ptr<KDataChannel> kept(v3->ChangeTypeOf(copy));
  EXPECT_EQ(kept->type, KPT_Point3D);
}

TEST(KDataOperations, RemapRanges) {
  KDataEffectRemapData r;
  // With default settings, 2 and 4 come out as 2/4 and 4/4.
  std::unique_ptr<KDataChannel> out(Floats("f", {2, 4})->RemapOf(r));
  EXPECT_EQ(out->floatValues, (std::vector<float>{0.5f, 1}));
  r.sourceMinMode = 1;
  // With sourceMinMode 1 and all values equal, the source span is empty, and the expected result
  // is 0 for every element.
  std::unique_ptr<KDataChannel> flat(Floats("f", {3, 3})->RemapOf(r));
  EXPECT_EQ(flat->floatValues, (std::vector<float>{0, 0}));
}

TEST(KDataOperations, MathChainsOperations) {
  struct Case {
    int operation;
    std::vector<float> value2;
    std::vector<float> expected;
  } cases[] = {
      {1, {10, 20}, {11, 22}},
      {4, {0, 4}, {1, 0.5f}},     // Div by 0 divides by 1
      {6, {0, 0}, {0, 0}},        // Mod by 0 takes the divisor 1
      {6, {3, 3}, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<KDataChannel>> chans;
    chans.push_back(Floats("value1", {1, 2}));
    chans.push_back(Floats("value2", c.value2));
    const auto in = SetOf(std::move(chans));
    auto r = std::make_unique<KDataEffectMathData>();
    r->resultName = "result";
    r->valueNames[0] = "value1", r->valueNames[1] = "value2";
    r->operations[0] = c.operation;
    std::unique_ptr<KData> out(KData::MathOf(in.get(), *r));
    // The result channel is appended after the two inputs, so it sits at index 2.
    ASSERT_EQ(out->channels.size(), 3u);
    EXPECT_EQ(out->channels[2]->floatValues, c.expected) << "operation " << c.operation;
  }
  // A result name starting with "#" adds nothing; shorter channels limit the count.
  std::vector<std::unique_ptr<KDataChannel>> chans;
  chans.push_back(Floats("value1", {1, 2, 3}));
  chans.push_back(Floats("value2", {1}));
  const auto in = SetOf(std::move(chans));
  auto r = std::make_unique<KDataEffectMathData>();
  r->resultName = "#result";
  std::unique_ptr<KData> none(KData::MathOf(in.get(), *r));
  EXPECT_EQ(none->channels.size(), 2u);
  r->resultName = "result";
  r->valueNames[0] = "value1";
  std::unique_ptr<KData> shortest(KData::MathOf(in.get(), *r));
  EXPECT_EQ(shortest->channels[2]->count, 1);
}

TEST(KDataOperations, SortIndividuallyAndByKey) {
  KDataEffectSortData r;
  r.channels = "*";
  // The first argument picks the direction: 0 sorts ascending and 1 descending.
  std::unique_ptr<KDataChannel> up(Floats("f", {3, 1, 2})->SortOf(0, 0, r.point));
  EXPECT_EQ(up->floatValues, (std::vector<float>{1, 2, 3}));
  std::unique_ptr<KDataChannel> down(Floats("f", {3, 1, 2})->SortOf(1, 0, r.point));
  EXPECT_EQ(down->floatValues, (std::vector<float>{3, 2, 1}));
  // Values that are no number go last and keep the sort a strict order.
  std::vector<float> many(200);
  // Indices 0, 3, …, 198 are NaN, 67 of the 200, which leaves 133 numbers to precede them.
  for (size_t i = 0; i < many.size(); ++i) many[i] = i % 3 == 0 ? NAN : float((i * 37) % 101);
  std::unique_ptr<KDataChannel> mixed(Floats("f", many)->SortOf(0, 0, r.point));
  for (size_t i = 0; i < 133; ++i) EXPECT_FALSE(std::isnan(mixed->floatValues[i])) << i;
  for (size_t i = 133; i < 200; ++i) EXPECT_TRUE(std::isnan(mixed->floatValues[i])) << i;
  EXPECT_TRUE(std::is_sorted(mixed->floatValues.begin(), mixed->floatValues.begin() + 133));

  // By key: the key has 3 elements, the other channel 5; only its first 3 move.
  std::vector<std::unique_ptr<KDataChannel>> chans;
  chans.push_back(Floats("value1", {30, 10, 20}));
  chans.push_back(Ints("other", {0, 1, 2, 3, 4}));
  const auto in = SetOf(std::move(chans));
  r.type = KDataEffectSortData::kFollowKey;
  r.keys[0] = "value1";
  std::unique_ptr<KData> out(KData::SortOf(in.get(), r));
  EXPECT_EQ(out->channels[0]->floatValues, (std::vector<float>{10, 20, 30}));
  // The key order 10, 20, 30 comes from old indices 1, 2, 0, so other's first three become 1, 2,
  // 0, and elements 3 and 4 stay in place.
  EXPECT_EQ(out->channels[1]->intValues, (std::vector<int>{1, 2, 0, 3, 4}));
  r.keys[0] = "missing";
  // An unknown key name leaves the set in its original order.
  std::unique_ptr<KData> same(KData::SortOf(in.get(), r));
  EXPECT_EQ(same->channels[1]->intValues, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(KDataOperations, TransformPastShortMultiplier) {
  std::vector<std::unique_ptr<KDataChannel>> chans;
  auto points = std::make_unique<KDataChannel>("p", KPT_Point3D, 3);
  points->floatValues = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  chans.push_back(std::move(points));
  chans.push_back(Floats("multiplier", {0}));
  const auto in = SetOf(std::move(chans));
  KDataEffectTransformData r;
  r.channels = "p";
  r.multiplierName = "multiplier";
  r.transformation.position = KVector2(0, 0);
  r.transformation.scale = KVector3(2, 2, 2);
  std::unique_ptr<KData> out(KData::TransformOf(in.get(), r));
  const std::vector<float>& f = out->channels[0]->floatValues;
  // Weight 0 leaves element 0 alone; elements beyond the multiplier take the whole transformation.
  EXPECT_NEAR(f[0], 1.0f, 1e-5f);
  EXPECT_NEAR(f[3], r.transformation.GetMatrix().TransformPoint(KVector3(1, 0, 0)).x, 1e-5f);
  EXPECT_NEAR(f[6], f[3], 1e-5f);
}

TEST(KDataOperations, GrowFadesFloatElementsByTheirProgressAtBothEnds) {
  // Five elements, one seed, length 1, overlap 0. Forward: windows 0..1 up to 4..5 (span 5);
  // "Range Min" 0.26 is t 1.3 and "Range Max" 0.66 is t 3.3, so element 1 is at f = 0.3 at the
  // low end and element 3 at f = 0.3 at the high end: factors (1 - low) x high are
  // 0, 1 - E(0.3), 1, E(0.3), 0 with E the curve. Outside In: ranks 0, 1, 2, 2, 1 (span 3),
  // t 0.78 and 1.98: factors 1 - 0.78, 0.98, 0, 0, 0.98.
  const double e03[4] = {0.3, 0.09, 1.0 - 0.49, 0.09 * (3.0 - 0.6)};
  // The e03 entries are the curves at 0.3 as written in the test: linear 0.3, ease-in 0.3² = 0.09,
  // ease-out 1 − 0.7² = 0.51, and ease-in-out 0.09 × 2.4 = 0.216, which equals 3t² − 2t³.
  struct Case {
    int type, curve;
    double factors[5];
  } cases[] = {
      {KGrowData::kForward, KGrowData::kLinear, {0, 1 - e03[0], 1, e03[0], 0}},
      {KGrowData::kForward, KGrowData::kEaseIn, {0, 1 - e03[1], 1, e03[1], 0}},
      {KGrowData::kForward, KGrowData::kEaseOut, {0, 1 - e03[2], 1, e03[2], 0}},
      {KGrowData::kForward, KGrowData::kEaseInOut, {0, 1 - e03[3], 1, e03[3], 0}},
      {KGrowData::kOutsideIn, KGrowData::kLinear, {0.22, 0.98, 0, 0, 0.98}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<KDataChannel>> chans;
    chans.push_back(Floats("value", {10, 20, 30, 40, 50}));
    chans.push_back(Ints("index", {1, 2, 3, 4, 5}));
    const auto in = SetOf(std::move(chans));
    KDataEffectGrowData r;
    r.channels = "*";
    r.grow.type = c.type;
    r.grow.curve = c.curve;
    r.grow.range = KRange(0.26f, 0.66f);
    std::unique_ptr<KData> out(KData::GrowOf(in.get(), r));
    ASSERT_EQ(out->channels.size(), 2u);
    const std::vector<float>& f = out->channels[0]->floatValues;
    ASSERT_EQ(f.size(), 5u);
    // Each expected value is the original 10(i+1) times its factor, and 2e-5 allows for float
    // rounding.
    for (size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(f[i], 10.0 * double(i + 1) * c.factors[i], 2e-5) << "type " << c.type << " curve " << c.curve
                                                                     << " element " << i;
    // Only Float channels fade.
    EXPECT_EQ(out->channels[1]->intValues, (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

TEST(KDataOperations, DeleteAndNullInputs) {
  std::vector<std::unique_ptr<KDataChannel>> chans;
  chans.push_back(Floats("a", {1}));
  chans.push_back(Floats("#channel", {2}));
  const auto in = SetOf(std::move(chans));
  KDataEffectDeleteData r;
  r.channels = "#channel";
  // A pattern naming "#channel" selects that channel, even though KDataNameIsOk rejects such a
  // name.
  std::unique_ptr<KData> out(KData::DeleteOf(in.get(), r));
  ASSERT_EQ(out->channels.size(), 1u);
  EXPECT_EQ(out->channels[0]->name.str(), "a");
  // A null input set gives back an empty set, not a null pointer.
  std::unique_ptr<KData> empty(KData::SetRampOf(nullptr, KDataEffectSetRampData()));
  EXPECT_TRUE(empty->channels.empty());
}

}  // namespace
