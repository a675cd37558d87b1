// The document's own services and the host's built-in sources.
#include <gtest/gtest.h>

#include "DovadoTesting/Harness.h"
#include "RecordingOperator.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Each case pairs an ID with a fragment the error text must contain: an unregistered ID and the
// empty ID are both reported as unknown, while a registered class without a factory gets its own
// message, and every failed call returns null.
TEST(Document, CreateToolExplainsWhatCannotBeMade) {
  struct Case {
    const char* id;
    const char* message;
  };
  const Case cases[] = {
      {"No.Such.Tool", "unknown tool ID"},
      {"ThreadedOperator", "no factory"},
      {"", "unknown tool ID"},
  };
  Harness h;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(h.Doc().CreateTool(ID(c.id), nullptr, &error), nullptr) << c.id;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.id << ": " << error;
  }
  // Three failed creations must leave the document's tool list empty, so a refused CreateTool adds
  // nothing.
  EXPECT_TRUE(h.Doc().GetTools().empty());
}

TEST(Document, HostBasesAreRegistered) {
  // Each of the four host base classes must be in ClassRegistry, ready, and not offered as a menu
  // entry; the lines after the loop check that the registry also records that SourceOperator is a
  // kind of Operator, and that Background, unlike the bases, is a menu entry.
  for (const ID& id : {Operator::ClassID, ThreadedOperator::ClassID, SourceOperator::ClassID, MaskOperator::ClassID}) {
    const Registry* entry = ClassRegistry.Find(id);
    ASSERT_NE(entry, nullptr) << id.Text();
    EXPECT_TRUE(entry->IsReady());
    EXPECT_FALSE(entry->IsMenuEntry());
  }
  EXPECT_TRUE(ClassRegistry.Find(SourceOperator::ClassID)->IsKindOf(Operator::ClassID));
  EXPECT_TRUE(ClassRegistry.Find(Background::ClassID)->IsMenuEntry());
}

TEST(Document, ToolsGetUniqueNamesAndHearOfRenames) {
  Harness h;
  Tool a = h.CreateTool("Background");
  Tool b = h.CreateTool("Background");
  // Names are numbered in creation order within the document: the first Background is BG1, the
  // second BG2.
  EXPECT_STREQ(a->GetName(), "BG1");
  EXPECT_STREQ(b->GetName(), "BG2");
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "before");
  h.Doc().RenameTool(op, "after");
  // RenameTool notifies the renamed tool itself; the recording operator keeps each event as text,
  // and its last event tags carry the tool pointer and both the old and new names.
  EXPECT_EQ(op->Events.back(), std::string("event ") + EventID_Operator_Renamed.Text());
  EXPECT_EQ(op->LastEventTags.GetPtr(EVTAG_Operator), op);
  EXPECT_STREQ(op->LastEventTags.GetText(EVTAG_OldName), "before");
  EXPECT_STREQ(op->LastEventTags.GetText(EVTAG_NewName), "after");
  // After the rename the tool is found by its new name.
  EXPECT_EQ(h.Doc().FindTool("after"), op);
}

TEST(Document, DeletingAToolDisconnectsWhatItFed) {
  Harness h;
  RecordingOperator* up = RecordingOperator::Make(h.Doc(), "up");
  RecordingOperator* down = RecordingOperator::Make(h.Doc(), "down");
  up->AddOutput("Output", CLSID_DataType_Number);
  Input* in = down->AddNumber("In");
  // up's Output feeds down's In, so deleting up must clear that link on the downstream side.
  h.Connect(Tool(h.Doc(), up), "Output", Tool(h.Doc(), down), "In");
  EXPECT_TRUE(h.Doc().DeleteTool(up));
  EXPECT_EQ(in->GetConnected(), nullptr);
  // The downstream tool is told which of its inputs lost its connection, recorded as "notified
  // In".
  EXPECT_EQ(down->Events.back(), "notified In");
  // A second delete of the same tool reports false, since the document no longer holds it.
  EXPECT_FALSE(h.Doc().DeleteTool(up));
}

TEST(Document, UndoStepsAreRecordedOnlyWhenSomethingChanged) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* in = op->AddNumber("X");
  // Both SetValue calls fall inside one StartUndo/EndUndo pair, so they make a single step named
  // "Moving points".
  h.Doc().StartUndo("Moving points");
  in->SetValue(AutoNumber(1.0), TIME_UNDEFINED);
  in->SetValue(AutoNumber(2.0), TIME_UNDEFINED);
  h.Doc().EndUndo();
  // A pair with no change in between records no step at all, so the log below holds just one name.
  h.Doc().StartUndo("Insert points");  // a click without a move
  h.Doc().EndUndo();
  h.Doc().EndUndo();  // unbalanced: ignored
  EXPECT_EQ(h.Doc().GetUndoLog(), std::vector<std::string>{"Moving points"});
}

TEST(Document, GrabDistancePreference) {
  // The default is 5; the test restores it at the end so later tests read the default again.
  EXPECT_EQ(GetPrefLong(PREF_GrabDistance), 5);
  SetPrefLong(PREF_GrabDistance, 8);
  EXPECT_EQ(GetPrefLong(PREF_GrabDistance), 8);
  SetPrefLong(PREF_GrabDistance, 5);
}

TEST(Background, FillsTheFormatWithPremultipliedColour) {
  Harness h(12, 8);
  Tool bg = h.CreateTool("Background");
  // Colour is stored premultiplied in 16-bit channels: red 1.0 under alpha 0.5 gives 0.5 × 65535 =
  // 32767.5, stored as 32768, and green 0.5 × 0.5 = 0.25 gives 16383.75, stored as 16384; blue is
  // never set and stays 0.
  bg.Input("ColorRed").Set(1.0);
  bg.Input("ColorGreen").Set(0.5);
  bg.Input("ColorAlpha").Set(0.5);
  // The input with ID ColorRed is shown under the name "Color".
  EXPECT_STREQ(bg.Input("ColorRed")->GetName(), "Color");
  Held full = h.Render(bg);
  ASSERT_TRUE(full.AsImage());
  EXPECT_EQ(full.AsImage()->Width, 12);
  EXPECT_EQ(full.AsImage()->Height, 8);
  // (11, 7) is the last pixel of the 12×8 format, so the fill is checked out to the far corner.
  const Pixel p = ReadPixel(full.AsImage(), 11, 7);
  EXPECT_EQ(p.R, 32768u);
  EXPECT_EQ(p.G, 16384u);
  EXPECT_EQ(p.B, 0u);
  EXPECT_EQ(p.A, 32768u);

  // Proxy 2 halves both sides and Field 1 halves the height once more: 12/2 = 6 wide and 8/2/2 = 2
  // high, while the image attributes still record the full 12×8.
  RenderOptions proxy;
  proxy.Proxy = 2;
  proxy.Field = 1;
  Held half = h.Render(bg, "Output", 1.0, proxy);
  ASSERT_TRUE(half.AsImage());
  EXPECT_EQ(half.AsImage()->Width, 6);
  EXPECT_EQ(half.AsImage()->Height, 2);
  EXPECT_EQ(half.AsImage()->GetAttrs().GetInt(IMG_FullWidth), 12);
  EXPECT_EQ(half.AsImage()->GetAttrs().GetInt(IMG_FullHeight), 8);
}

TEST(ImageSource, ServesOneImageOrOneImagePerFrame) {
  Harness h;
  Image* a = MakeImage(2, 2, [](int, int) { Pixel p; p.A = 1; return p; });
  Image* b = MakeImage(2, 2, [](int, int) { Pixel p; p.A = 2; return p; });
  Tool src = h.Source(a);
  // With one image set, the source serves it at any time, even at -40.
  EXPECT_EQ(h.Render(src, "Output", -40.0).Get(), a);
  auto* source = static_cast<ImageSource*>(src.Get());
  source->SetFrame(1, a);
  source->SetFrame(2, b);
  // Once frames are set, a time a little past or a little short of frame 2 (2.0001, 1.9995) gives
  // frame 2's image, while 1.5 still gives frame 1's image; times past the last set frame, 3 or
  // 1e10, give nothing.
  EXPECT_EQ(h.Render(src, "Output", 2.0001).Get(), b);  // the frame a time tool asks for
  EXPECT_EQ(h.Render(src, "Output", 1.9995).Get(), b);
  EXPECT_EQ(h.Render(src, "Output", 1.5).Get(), a);
  EXPECT_FALSE(h.Render(src, "Output", 3.0));
  EXPECT_FALSE(h.Render(src, "Output", 1e10));
  // The test made both images, so it recycles them itself.
  a->Recycle();
  b->Recycle();
}

TEST(Journal, RecordsWhatToolsHandOver) {
  Harness h;
  Image* picture = MakeImage(4, 4, [](int, int) { return Pixel(); });
  Tool src = h.Source(picture);
  Held result = h.Render(src);
  // Rendering the source records exactly one handover, whose object is the source's output and
  // whose value is the very image given to the source, and exactly one added output, of the image
  // data type.
  const auto outputs = Journal::Entries(JournalEntry::SetOutputData);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].Object, src.Output());
  EXPECT_EQ(outputs[0].Value, picture);
  const auto added = Journal::Entries(JournalEntry::AddOutput);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].Tags.GetID(LINK_DataType), CLSID_DataType_Image);
  picture->Recycle();
}

}  // namespace
