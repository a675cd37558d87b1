// The test plug-in through the whole host: loader, registry, factory, document, worker pool.
#include <gtest/gtest.h>

#include "DovadoTesting/Harness.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// The ID the test plug-in registers its invert tool under; each test finds the entry and makes
// tools by this text.
const ID kInvertID("HostTest.InvertTool");

// A picture with varied colour and partial alpha, premultiplied.
Pixel Pattern(int x, int y) {
  // Each colour channel is kept no greater than alpha, as premultiplied pixels need, and
  // zero-alpha pixels are black. This keeps the inverted value A - C in range.
  Pixel p;
  p.A = uint32_t((x * 2311 + y * 977) % 65536);
  p.R = p.A ? uint32_t((x * 131 + y * 17) % (p.A + 1)) : 0;
  p.G = p.A ? uint32_t((x * 7 + y * 313) % (p.A + 1)) : 0;
  p.B = p.A / 2;
  return p;
}

// Loads the plug-in before each test and stops at once if the loader reported problems. TearDown
// unloads the module unless a test already did, and restores the worker count a test may have
// changed.
class PluginEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Workers = GetWorkerCount();
    std::string error;
    m_Module = LoadPlugin(PluginPath("InvertTestPlugin").c_str(), &error);
    ASSERT_NE(m_Module, nullptr) << error;
    ASSERT_TRUE(m_Module->Problems.empty()) << m_Module->Problems.front();
  }
  void TearDown() override {
    if (m_Module) UnloadPlugin(m_Module);
    SetWorkerCount(m_Workers);
  }

  PluginModule* m_Module = nullptr;
  int m_Workers = 1;
};

// The module lists exactly one entry, and the global registry returns that same object, with the
// module handle, parent class, names and kind it was given.
TEST_F(PluginEndToEnd, ListsTheEntryTheModuleRegistered) {
  ASSERT_EQ(m_Module->Entries.size(), 1u);
  const Registry* entry = ClassRegistry.Find(kInvertID);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, m_Module->Entries.front());
  EXPECT_TRUE(entry->IsMenuEntry());
  EXPECT_TRUE(entry->IsReady());
  EXPECT_EQ(entry->GetModule(), m_Module->Handle);
  EXPECT_EQ(entry->GetParentID(), ThreadedOperator::ClassID);
  EXPECT_STREQ(entry->GetShortName(), "Inv");
  EXPECT_STREQ(entry->GetCategory(), "Tests\\Image");
  EXPECT_EQ(entry->GetKind(), CK_Tool);
}

TEST_F(PluginEndToEnd, BuildsThroughItsFactoryWithItsPanel) {
  Harness h;
  Tool inv = h.CreateTool(kInvertID.Text());
  EXPECT_EQ(inv->GetRegistry(), ClassRegistry.Find(kInvertID));
  // The document names the new tool from the entry's short name plus a counter, here Inv1.
  EXPECT_STREQ(inv->GetName(), "Inv1");
  ASSERT_EQ(inv->GetPages().size(), 1u);
  EXPECT_EQ(inv->GetPages()[0].Name, "Controls");
  EXPECT_EQ(inv->GetPages()[0].Tags.GetID(PAGE_ChapterID), ID("Controls"));
  EXPECT_EQ(inv.Input("Image")->GetDataType(), CLSID_DataType_Image);
  EXPECT_EQ(inv->FindMainInput(1), inv.Input("Image").Get());
  // The output answers both to its index text #1 and to its ID.
  EXPECT_EQ(inv.Output("#1"), inv.Output("Output"));
  EXPECT_TRUE(h.Doc().GetWarnings().empty()) << h.Doc().GetWarnings().front();  // SizeOf agrees with the factory
}

TEST_F(PluginEndToEnd, InvertsIdenticallyWithOneAndEightWorkers) {
  // For each depth the same graph renders twice, once with one worker and once with eight, and the
  // two results must match pixel for pixel.
  for (int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    SCOPED_TRACE(depth);
    Image* picture = MakeImage(37, 23, Pattern, depth);
    Harness h;
    Tool src = h.Source(picture);
    Tool inv = h.CreateTool(kInvertID.Text());
    h.Connect(src, "Output", inv, "Image");

    SetWorkerCount(1);
    Held one = h.Render(inv);
    // Without clearing the cache, the second Render could return the first result object and the
    // comparison would prove nothing.
    h.Doc().ClearCache();
    SetWorkerCount(8);
    Held eight = h.Render(inv);
    ASSERT_TRUE(one.AsImage() && eight.AsImage());
    EXPECT_NE(one.Get(), eight.Get());  // rendered twice, not served from the cache
    EXPECT_EQ(CompareImages(one.AsImage(), eight.AsImage()), "");

    // Integer pixels must match exactly, and float pixels within 1e-6.
    const double tolerance = depth == DEPTH_Float32 ? 1e-6 : 0.0;
    // Inverting a premultiplied pixel subtracts each colour from alpha and keeps alpha unchanged.
    Image* expected = MakeImage(37, 23, [](int x, int y) {
      Pixel p = Pattern(x, y);
      p.R = p.A - p.R;
      p.G = p.A - p.G;
      p.B = p.A - p.B;
      return p;
    }, depth);
    EXPECT_EQ(CompareImages(eight.AsImage(), expected, tolerance), "");
    expected->Recycle();
    picture->Recycle();
  }
}

// A new tool's live bytes equal its SizeOf, and rendering raises the block count. Releasing the
// result and deleting the tool must bring both counts back to their values after the source was
// made.
TEST_F(PluginEndToEnd, AllocatorCountsReturnToBaselineAfterTheToolIsGone) {
  Image* picture = MakeImage(16, 9, Pattern);
  Harness h;
  Tool src = h.Source(picture);
  const int64_t blocks = Reuser::LiveBlocks(), bytes = Reuser::LiveBytes();
  {
    Tool inv = h.CreateTool(kInvertID.Text());
    EXPECT_EQ(Reuser::LiveBytes() - bytes, int64_t(inv->SizeOf()));
    h.Connect(src, "Output", inv, "Image");
    Held result = h.Render(inv);
    ASSERT_TRUE(result.AsImage());
    EXPECT_GT(Reuser::LiveBlocks(), blocks);
    result.Reset();
    ASSERT_TRUE(h.Doc().DeleteTool(inv.Get()));
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Reuser::LiveBytes(), bytes);
  picture->Recycle();
}

// Two factory failures are checked. In the first, the first allocation runs out of memory, and the
// document reports it with the tool ID in the message. In the second, the factory throws because
// the table sets Throw. Neither may leave a block live or a tool in the document.
TEST_F(PluginEndToEnd, FactoryFailuresLeaveNothingBehind) {
  const Registry* entry = ClassRegistry.Find(kInvertID);
  ASSERT_NE(entry, nullptr);
  Harness h;
  const int64_t blocks = Reuser::LiveBlocks();

  Reuser::FailAfter(0);
  std::string error;
  EXPECT_EQ(h.Doc().CreateTool(kInvertID, nullptr, &error), nullptr);
  Reuser::FailAfter(-1);
  EXPECT_EQ(error, "not enough memory to create a \"HostTest.InvertTool\" tool");
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);

  ScriptVal table = ScriptVal::NewTable();
  table.FindKey("Throw") = ScriptVal(true);
  EXPECT_THROW(entry->GetFactory()(entry, table, TagList()), std::runtime_error);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  EXPECT_TRUE(h.Doc().GetTools().empty());
}

// Unloading the module removes the tools built from it and disconnects them from their sources. It
// also removes the module's entry, so the ID is unknown afterwards.
TEST_F(PluginEndToEnd, UnloadDeletesLiveToolsAndTheEntry) {
  Image* picture = MakeImage(8, 8, Pattern);
  Harness h;
  Tool src = h.Source(picture);
  Tool inv = h.CreateTool(kInvertID.Text());
  h.Connect(src, "Output", inv, "Image");
  Held result = h.Render(inv);
  result.Reset();  // results of the module's tools must not outlive its code

  UnloadPlugin(m_Module);
  // Nulling the member stops TearDown from unloading the module a second time.
  m_Module = nullptr;
  ASSERT_EQ(h.Doc().GetTools().size(), 1u);
  EXPECT_EQ(h.Doc().GetTools().front(), src.Get());
  EXPECT_TRUE(src.Output()->GetTargets().empty());
  EXPECT_EQ(ClassRegistry.Find(kInvertID), nullptr);
  std::string error;
  EXPECT_EQ(h.Doc().CreateTool(kInvertID, nullptr, &error), nullptr);
  EXPECT_NE(error.find("unknown tool ID"), std::string::npos) << error;
  picture->Recycle();
}

}  // namespace
