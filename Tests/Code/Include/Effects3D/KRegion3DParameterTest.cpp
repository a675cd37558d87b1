/*
 * These tests check a use-counted wrapper around a KRegion3D that either copies its region or
 * takes it over, and is released through Use and Recycle. The fixture counts Reuser's live blocks
 * before each test and requires the same count afterwards, so every leak or double free fails the
 * test. The tests cover construction, deep copies, a failing allocation during Copy, Save and
 * Load, the type name, interpolation and size, and how the uses of an image inside the region
 * follow the parameter's own uses.
 */
#include "Effects3D/KRegion3DParameter.h"

#include <gtest/gtest.h>

#include <memory>

#include "KImage.h"

using Dovado::Reuser;
using Dovado::ScriptVal;

namespace {

class KRegion3DParameterTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks = Reuser::LiveBlocks(); }
  void TearDown() override {
    // FailAfter(0) makes the next allocation fail and -1 turns this off; resetting here keeps a
    // failing test from leaving it on.
    Reuser::FailAfter(-1);
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << "a parameter or image leaked or was freed twice";
  }
  int64_t blocks = 0;
};

// Two unit spheres, one moved to x = 3, merged.
KRegion3D* TwoSpheres() {
  // Both spheres are locals that die on return, and the merge is checked after that, so it must
  // not depend on them.
  KRegion3D sphere(KRT_Sphere), moved(KRT_Sphere);
  KMatrix4 m;
  m.Move(3, 0, 0);
  moved.Transform(m);
  auto* merge = new KRegion3D(KRT_Merge);
  merge->SetInputs(&sphere, &moved, KRM_Union);
  return merge;
}

void ExpectTwoSpheres(const KRegion3D* r) {
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetType(), KRT_Merge);
  // The origin is inside the first sphere and (3, 0.5, 0) is 0.5 from the moved centre. (1.5, 0,
  // 0) is 1.5 from both centres, so it is outside.
  EXPECT_EQ(r->IsIn(KVector3(0, 0, 0)), 1.0f);
  EXPECT_EQ(r->IsIn(KVector3(3, 0.5f, 0)), 1.0f);
  EXPECT_EQ(r->IsIn(KVector3(1.5f, 0, 0)), 0.0f);
}

}  // namespace

TEST_F(KRegion3DParameterTest, HoldsACopyOrTakesTheRegion) {
  KRegion3D* source = TwoSpheres();
  // true copies the region and false takes ownership of it, so recycling taken frees source while
  // the copy stays valid.
  auto* copied = new KRegion3DParameter(source, true);
  auto* taken = new KRegion3DParameter(source, false);
  EXPECT_NE(copied->region, source);
  EXPECT_EQ(taken->region, source);
  taken->Recycle();  // frees source
  ExpectTwoSpheres(copied->region);
  copied->Recycle();

  auto* none = new KRegion3DParameter(nullptr, true);
  EXPECT_EQ(none->region, nullptr);
  // Use followed by Recycle leaves the one use from construction. Copying a parameter whose region
  // is null gives another parameter with a null region.
  none->Use();
  none->Recycle();
  auto* noneCopy = static_cast<KRegion3DParameter*>(none->Copy());
  ASSERT_NE(noneCopy, nullptr);
  EXPECT_EQ(noneCopy->region, nullptr);
  none->Recycle();
  noneCopy->Recycle();
}

TEST_F(KRegion3DParameterTest, CopiesAreDeepAndOutliveEachOther) {
  auto* first = new KRegion3DParameter(TwoSpheres(), false);
  auto* second = static_cast<KRegion3DParameter*>(first->Copy());
  ASSERT_NE(second, nullptr);
  auto* third = static_cast<KRegion3DParameter*>(second->Copy());
  ASSERT_NE(third, nullptr);
  EXPECT_NE(second->region, first->region);
  first->Recycle();
  ExpectTwoSpheres(second->region);
  second->Recycle();
  ExpectTwoSpheres(third->region);
  third->Recycle();

  auto* p = new KRegion3DParameter(TwoSpheres(), false);
  // Copy's allocation fails, so it returns null, and the fixture's block count shows nothing
  // leaked from the partial copy.
  Reuser::FailAfter(0);
  EXPECT_EQ(p->Copy(), nullptr);
  Reuser::FailAfter(-1);
  p->Recycle();
}

TEST_F(KRegion3DParameterTest, SavesOnlyVersionAndType) {
  KRegion3DParameter p(TwoSpheres(), false);
  ScriptVal table = ScriptVal::NewTable();
  // Only Version 1 and Type "Region3D" are written; the region's contents are not saved.
  EXPECT_TRUE(p.Save(table, Dovado::TagList()));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_TRUE(table.FindKey("Version").IsNumber());
  EXPECT_EQ(table.FindKey("Version").GetInt(), 1);
  EXPECT_STREQ(table.FindKey("Type").GetText(), "Region3D");
}

TEST_F(KRegion3DParameterTest, LoadingAnyTableGivesARegionHoldingEveryPoint) {
  ScriptVal saved = ScriptVal::NewTable();
  KRegion3DParameter(nullptr, false).Save(saved, Dovado::TagList());
  ScriptVal otherKeys = ScriptVal::NewTable();
  otherKeys.FindKey("Region").FindKey("Type") = 9;
  otherKeys.FindKey("Type") = 42;
  ScriptVal missingVersion = ScriptVal::NewTable();
  missingVersion.FindKey("Type") = "Region3D";
  // These inputs are a null value, an empty table, a saved table, unrelated keys, a missing
  // version and a boolean. Each one loads as a KRT_None region that holds every point.
  const ScriptVal tables[] = {ScriptVal(), ScriptVal::NewTable(), saved, otherKeys, missingVersion, ScriptVal(true)};
  for (const ScriptVal& table : tables) {
    auto* p = new KRegion3DParameter(nullptr, table, Dovado::TagList());
    ASSERT_NE(p->region, nullptr) << Dovado::ScriptValToText(table);
    EXPECT_EQ(p->region->GetType(), KRT_None);
    EXPECT_EQ(p->region->IsIn(KVector3(1e5f, -2, 3)), 1.0f);
    p->Recycle();
  }
}

TEST_F(KRegion3DParameterTest, TypeSizeAndInterpolation) {
  KRegion3DParameter a(nullptr, false), b(TwoSpheres(), false);
  EXPECT_STREQ(a.GetDataType().Text(), "VessikLantry.VX_Region3DParameter");
  // Interpolating between two regions yields null.
  EXPECT_EQ(a.InterpolateWith(0.5, &b, nullptr), nullptr);
  auto* heap = new KRegion3DParameter(nullptr, false);
  // SizeOf must equal the block the allocator handed out.
  EXPECT_EQ(Reuser::BlockSize(heap), heap->SizeOf());
  heap->Recycle();
}

TEST_F(KRegion3DParameterTest, HostUsesOfTheParameterHoldTheRegionsImage) {
  auto image = std::make_unique<KImage>(4, 4, 1.0f, false);
  const Dovado::Image* host = image->FImage();
  // An extra use keeps the host image readable to the end of the test; it is released at the last
  // line.
  host->Use();  // observed past the end of every holder
  const int32_t base = host->GetRefCount();
  KRegion3D region(KRT_Image);
  region.SetImage(image.get(), 4, 0, KRMAP_Planar, 0, 0, 0, false);
  image.reset();
  EXPECT_EQ(host->GetRefCount(), base);  // the wrapper's use became the region's

  auto* p = new KRegion3DParameter(&region, true);
  // Each use of the parameter holds one use of the image: p's three uses give base + 3, Recycle
  // drops one, and the copy's single use brings it back to base + 3.
  EXPECT_EQ(host->GetRefCount(), base + 1);
  p->Use();
  p->Use();
  EXPECT_EQ(host->GetRefCount(), base + 3);
  p->Recycle();
  auto* copy = static_cast<KRegion3DParameter*>(p->Copy());
  EXPECT_EQ(host->GetRefCount(), base + 3);
  p->Recycle();
  p->Recycle();  // destroys p
  EXPECT_EQ(host->GetRefCount(), base + 1);
  {
    // Destroyed without its Recycle: the uses it took still go back.
    KRegion3DParameter onStack(copy->region, true);
    // Construction and Use add two image uses, and the destructor at the closing brace returns
    // both, leaving only the copy's use.
    onStack.Use();
    EXPECT_EQ(host->GetRefCount(), base + 3);
  }
  copy->Recycle();
  EXPECT_EQ(host->GetRefCount(), base);
  host->Recycle();
}
