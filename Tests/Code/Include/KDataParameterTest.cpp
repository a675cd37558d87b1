/*
 * Exercises KDataParameter, which holds a KData either as its own copy or by taking the caller's
 * pointer. Copy must give a deep, independent copy with a reference count of 1, and must return
 * null when allocation fails. Save writes only a version and a type, and loading from any value
 * gives an empty data set. The fixture compares Reuser's live block count before and after each
 * test. Every parameter made on the heap must therefore be recycled as many times as it is used,
 * and any taken data set freed exactly once.
 */
#include "KDataParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Dovado::Reuser;
using Dovado::ScriptVal;

namespace {

class KDataParameterTest : public ::testing::Test {
 protected:
  // Snapshot taken per test, so blocks left over from earlier tests do not count against this one.
  void SetUp() override { blocks = Reuser::LiveBlocks(); }
  void TearDown() override {
    // Clears any failure point a test set with FailAfter before the count is compared.
    Reuser::FailAfter(-1);
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << "a parameter leaked or was freed twice";
  }
  int64_t blocks = 0;
};

// Channel counts 2, 3 and 1, so the set's minCount is 1 and maxCount is 3; channel c keeps its
// default values.
KData* ThreeChannels() {
  KData* d = new KData(0);
  d->AddChannel(new KDataChannel("a", KPT_Float, 2));
  d->AddChannel(new KDataChannel("b", KPT_Int, 3));
  d->AddChannel(new KDataChannel("c", KPT_Color, 1));
  d->channels[0]->floatValues = {1.5f, -2.0f};
  d->channels[1]->intValues = {7, 8, 9};
  return d;
}

void ExpectThreeChannels(const KData* d) {
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->channels.size(), 3u);
  EXPECT_EQ(d->channels[0]->floatValues, (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(d->channels[1]->intValues, (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(d->channels[2]->name, "c");
  EXPECT_EQ(d->minCount, 1);
  EXPECT_EQ(d->maxCount, 3);
}

}  // namespace

TEST_F(KDataParameterTest, HoldsACopyOrTakesTheDataSet) {
  KData* source = ThreeChannels();
  auto* copied = new KDataParameter(source, true);
  EXPECT_NE(copied->data, source);
  // Changed after the copy was made, so ExpectThreeChannels on the copy still seeing 7 shows the
  // copy does not share storage with source.
  source->channels[1]->intValues[0] = 0;
  auto* taken = new KDataParameter(source, false);
  EXPECT_EQ(taken->data, source);
  ExpectThreeChannels(copied->data);
  EXPECT_EQ(copied->GetRefCount(), 1);
  copied->Recycle();
  taken->Recycle();  // frees source

  // A null set stays null whether or not copying is asked for, and Copy of it still returns a
  // parameter.
  auto* none = new KDataParameter(nullptr, true);
  EXPECT_EQ(none->data, nullptr);
  Dovado::Parameter* noneCopy = none->Copy();
  ASSERT_NE(noneCopy, nullptr);
  EXPECT_EQ(static_cast<KDataParameter*>(noneCopy)->data, nullptr);
  none->Recycle();
  noneCopy->Recycle();
}

TEST_F(KDataParameterTest, CopiesAreDeepAndOutliveTheirSource) {
  KData* source = ThreeChannels();
  auto* first = new KDataParameter(source, true);
  // The parameter must own its own copy, since it goes on being used after the source is gone.
  delete source;
  // The count goes to 2, which is why first is recycled twice below; the copy still starts at 1.
  first->Use();  // shared by two holders
  auto* second = static_cast<KDataParameter*>(first->Copy());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetRefCount(), 1);
  auto* third = static_cast<KDataParameter*>(second->Copy());
  ASSERT_NE(third, nullptr);
  EXPECT_NE(second->data, first->data);
  EXPECT_NE(second->data->channels[0], first->data->channels[0]);
  first->Recycle();
  first->Recycle();
  second->Recycle();
  // third was copied from second, which is already recycled, so its data must not depend on
  // second's.
  ExpectThreeChannels(third->data);
  third->Recycle();
}

TEST_F(KDataParameterTest, CopyFailsCleanlyWhenTheHostIsOutOfMemory) {
  auto* p = new KDataParameter(ThreeChannels(), false);
  // The next allocation fails, so Copy must return null and release anything it had already taken;
  // TearDown's block count checks that.
  Reuser::FailAfter(0);
  EXPECT_EQ(p->Copy(), nullptr);
  p->Recycle();
}

TEST_F(KDataParameterTest, SavesOnlyVersionAndType) {
  KDataParameter p(ThreeChannels(), false);
  ScriptVal table = ScriptVal::NewTable();
  EXPECT_TRUE(p.Save(table, Dovado::TagList()));
  // Exactly two keys: no channel data is written.
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.FindKey("Version").GetInt(), 1);
  EXPECT_TRUE(table.FindKey("Version").IsNumber());
  EXPECT_STREQ(table.FindKey("Type").GetText(), "Data");
}

TEST_F(KDataParameterTest, LoadingAnyTableGivesAnEmptyDataSet) {
  ScriptVal saved = ScriptVal::NewTable();
  KDataParameter(nullptr, false).Save(saved, Dovado::TagList());
  ScriptVal otherKeys = ScriptVal::NewTable();
  otherKeys.FindKey("Channels").FindKey(int64_t(1)) = "x";
  otherKeys.FindKey("Version") = "not a number";
  ScriptVal missingType = ScriptVal::NewTable();
  missingType.FindKey("Version") = 1;
  // A null value, an empty table, a saved table, keys of the wrong type, a missing type, a number
  // and a string must each load as an empty set, never as null.
  const ScriptVal tables[] = {ScriptVal(), ScriptVal::NewTable(), saved, otherKeys, missingType, ScriptVal(3.0),
                              ScriptVal("Data")};
  for (const ScriptVal& table : tables) {
    auto* p = new KDataParameter(nullptr, table, Dovado::TagList());
    ASSERT_NE(p->data, nullptr) << Dovado::ScriptValToText(table);
    EXPECT_TRUE(p->data->channels.empty());
    EXPECT_EQ(p->data->kind, 0);
    EXPECT_EQ(p->data->minCount, 0);
    EXPECT_EQ(p->data->maxCount, 0);
    p->Recycle();
  }
}

TEST_F(KDataParameterTest, TypeSizeAndInterpolation) {
  KDataParameter a(nullptr, false), b(ThreeChannels(), false);
  EXPECT_STREQ(a.GetDataType().Text(), "VessikLantry.VX_DataParameter");
  EXPECT_EQ(a.SizeOf(), sizeof(KDataParameter));
  EXPECT_EQ(a.InterpolateWith(0.5, &b, nullptr), nullptr);
  auto* heap = new KDataParameter(nullptr, false);
  // SizeOf must agree with the size Reuser gave the heap block.
  EXPECT_EQ(Reuser::BlockSize(heap), heap->SizeOf());
  heap->Recycle();
}
