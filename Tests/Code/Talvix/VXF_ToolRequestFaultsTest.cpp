// Request handling at its edges: a source image never smaller than 1 x 2 after proxy and field
// division, a time effect's frames held to its buffer slots with "no frame" and the frame nudge,
// a notification carrying a value of the wrong class, and a disconnected image input.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Journal.h>
#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include <vector>

#include "DovadoTesting/Harness.h"
#include "KEffectPixel.h"
#include "KEffectThreads.h"
#include "ToolBuildSupport.h"
#include "ToyEffects.h"
#include "VXF_ThreadedOperator.h"
#include "VXF_Tool.h"

using namespace Dovado;

namespace {

// Three buffer slots, five frames asked for, the second of them "no frame".
class ToyTime : public KEffectThreads {
 public:
  // Three buffer slots, so only the first three of the five times asked for below can reach the
  // main input, as slots 0 to 2.
  ToyTime() { ImagesInitialise(3); }
  int GetInputTimes(unsigned, float time, float* times) override {
    // At request time 10 these are 9, 1e10, 11, 12 and 13. The test expects 9 and 11 to reach
    // slots 0 and 2 as 9.0001 and 11.0001, and the 1e10 of slot 1 to leave that slot empty.
    const float all[5] = {time - 1.0f, 1e10f, time + 1.0f, time + 2.0f, time + 3.0f};
    // A null array asks only for the count, so the times are written only when there is somewhere
    // to put them.
    if (times)
      for (int i = 0; i < 5; ++i) times[i] = all[i];
    return 5;
  }
  void F(int, int, KImage*, KImage*) override {}
};

// Records what it is told of its notified image input.
class ToyWatcher : public KEffectPixel {
 public:
  // Declares "Extra" as image input number 2 with the notify flag, so that a change to it reaches
  // AffectInputs.
  ToyWatcher() { parameters.AddImage(reinterpret_cast<void**>(&extra), "Extra", 2, KPFL_Notify); }
  KMessageList* AffectInputs(unsigned, KParameterValue& value) override {
    ++calls;
    // Starts true, so that one call with no image shows up as false.
    sawImage = value.image != nullptr;
    return nullptr;
  }
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }
  KImage* extra = nullptr;
  int calls = 0;
  bool sawImage = true;
};

using ToolBuild::Built;
using ToolBuild::SourceTool;

}  // namespace

TEST(ToolRequestFaults, SourceImageIsAtLeastOneByTwoAfterProxyAndField) {
  DovadoDoc doc;
  SourceTool tool(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
  ASSERT_NE(tool.sourceWidthInput, nullptr);
  ASSERT_NE(tool.sourceHeightInput, nullptr);
  // The request carries the width and height inputs set to 3 below; ProcessSetData then builds the
  // destination image from them.
  Request request(&doc, &tool, 0.0, 0, 4, 1);
  request.SetInputData(tool.sourceWidthInput, new Number(3.0), 0);
  request.SetInputData(tool.sourceHeightInput, new Number(3.0), 0);
  // With a 3 x 3 source and these arguments, the test expects the image held at 1 wide and 2 high
  // rather than anything smaller.
  tool.ProcessSetData(&tool, &request, 4, true, 1, 1.0f, 1.0f);
  ASSERT_NE(tool.destinationImage, nullptr);
  EXPECT_EQ(tool.destinationImage->width, 1);
  EXPECT_EQ(tool.destinationImage->height, 2);
  tool.ProcessCleanUp();
}

TEST(ToolRequestFaults, TimeToolAsksOnlyItsSlotsNudgedAndSkipsNoFrame) {
  ToyTime effect;
  Built b(&effect);
  ASSERT_TRUE(b.tool.timeFlag);
  ASSERT_NE(b.tool.mainInput, nullptr);
  // The journal is switched on only around PreProcess, so that every entry read below comes from
  // this one request.
  Journal::Enable(true);
  Journal::Clear();
  {
    // The request lives in a block of its own, so it is gone before the journal is read.
    Request request(&b.harness.Doc(), b.op, 10.0, 0, 1, 0);
    b.tool.PreProcess(&request);
  }
  const std::vector<JournalEntry> times = Journal::Entries(JournalEntry::SetInputTime);
  std::vector<JournalEntry> empties;
  // Only SetInputData entries on the main input count; an empty one marks a slot given no frame.
  for (const JournalEntry& e : Journal::Entries(JournalEntry::SetInputData))
    if (e.Object == b.tool.mainInput) empties.push_back(e);
  Journal::Enable(false);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0].Object, b.tool.mainInput);
  EXPECT_EQ(times[0].Slot, 0);
  EXPECT_NEAR(times[0].Time, 9.0001, 1e-5);
  EXPECT_EQ(times[1].Slot, 2);
  EXPECT_NEAR(times[1].Time, 11.0001, 1e-5);
  ASSERT_EQ(empties.size(), 1u);
  EXPECT_EQ(empties[0].Slot, 1);
  EXPECT_EQ(empties[0].Value, nullptr);
  b.tool.ProcessCleanUp();
}

TEST(ToolRequestFaults, NotifyWithTextWhereNumberExpectedIsIgnored) {
  ToyEffects::ToyThreads effect;
  Built b(&effect);
  Input* space = b.op->FindInput("Colorspace");
  ASSERT_NE(space, nullptr);
  Text* text = new Text(StringT<char>("not a number"));
  // "Colorspace" is a number choice, and here it gets a Text. The test passes if the call returns
  // at all.
  b.tool.Notify(space, text, 0.0f);
  text->Recycle();
  SUCCEED();
}

TEST(ToolRequestFaults, DisconnectedImageReachesEffectAsNoImage) {
  ToyWatcher effect;
  Built b(&effect);
  Input* extra = nullptr;
  // The host input for "Extra" is found through its record: the image record whose target is the
  // address of the effect's own field.
  for (KInput* k = b.tool.inputs.First(); k; k = k->Next())
    if (k->parameter && k->parameter->type == KPT_Image && k->parameter->target == reinterpret_cast<void**>(&effect.extra))
      extra = k->input;
  ASSERT_NE(extra, nullptr);
  // A null value is what a disconnected input hands on; the effect must still be called once and
  // see no image.
  b.tool.Notify(extra, nullptr, 0.0f);
  EXPECT_EQ(effect.calls, 1);
  EXPECT_FALSE(effect.sawImage);
}
