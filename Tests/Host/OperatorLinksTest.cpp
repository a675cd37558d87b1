// Operators' panel model, input attributes, values and the connection rules.
#include <gtest/gtest.h>

#include "DovadoTesting/Harness.h"
#include "RecordingOperator.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Reads the Number value at a time and recycles the parameter afterwards. -12345 marks a missing
// or non-Number value, so a failing check shows it plainly.
double NumberAt(Input* input, double time) {
  Parameter* p = input->GetValueAt(time);
  auto* n = dynamic_cast<Number*>(p);
  const double v = n ? n->Value : -12345.0;
  if (p) p->Recycle();
  return v;
}

TEST(OperatorPanel, SharedIDsAreRenamedAndMainNumbersFindLinks) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  // Three outputs all ask for the ID "Output". The first keeps it, and the later ones get 2 and 3
  // appended, while each display name stays "Output".
  Output* image = op->AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}});
  Output* data = op->AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Number}, {LINK_Main, 2}});
  Output* shape = op->AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Text}, {LINK_Main, 3}});
  EXPECT_STREQ(image->GetID().Text(), "Output");
  EXPECT_STREQ(data->GetID().Text(), "Output2");
  EXPECT_STREQ(shape->GetID().Text(), "Output3");
  EXPECT_STREQ(shape->GetName(), "Output");
  EXPECT_EQ(op->FindOutput("Output2"), data);
  // "#n" looks up an output by its LINK_Main number. No output has main number 4, so that lookup
  // finds nothing.
  EXPECT_EQ(op->FindOutput("#3"), shape);
  EXPECT_EQ(op->FindOutput("#4"), nullptr);
  // Inputs share no namespace with outputs, and a second "Red" label becomes "Red2".
  Input* red = op->AddNumber("Red");
  Input* red2 = op->AddNumber("Red");
  EXPECT_STREQ(red->GetID().Text(), "Red");
  EXPECT_STREQ(red2->GetID().Text(), "Red2");
  EXPECT_EQ(op->FindInput("Red2"), red2);
}

TEST(OperatorPanel, PagesNestsAndGroupsPlaceInputs) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* first = op->AddNumber("First");  // before any page: the default page
  // The chapter list is chained to an empty list, and the page must still report the chapter ID.
  TagList chapter{{PAGE_ChapterID, ID("Shape")}};
  TagList empty;
  chapter.Chain(&empty);
  EXPECT_TRUE(op->AddControlPageTagList("Shape", chapter));
  // Inputs added between BeginControlNest and EndControlNest get the nest as their parent. The
  // group likewise gives its inputs a group index.
  Input* nest = op->BeginControlNest(ID("Border"), ID("Border"), false);
  op->BeginGroup("Material", ID("Mtl"), true, false);
  Input* inner = op->AddNumber("Inner");
  op->EndGroupTagList();
  op->EndControlNest();
  Input* after = op->AddNumber("After");
  // Adding "Controls" returns to the existing page 0 instead of making a third page, so two pages
  // remain and Back lands on page 0.
  EXPECT_TRUE(op->AddControlPageTagList("Controls", TagList()));  // the default page again
  Input* back = op->AddNumber("Back");

  ASSERT_EQ(op->GetPages().size(), 2u);
  EXPECT_EQ(op->GetPages()[1].Tags.GetID(PAGE_ChapterID), ID("Shape"));
  EXPECT_EQ(first->GetPageIndex(), 0);
  EXPECT_TRUE(nest->IsNest());
  EXPECT_EQ(inner->GetParentNest(), nest);
  EXPECT_EQ(inner->GetPageIndex(), 1);
  ASSERT_EQ(op->GetGroups().size(), 1u);
  EXPECT_EQ(inner->GetGroupIndex(), 0);
  EXPECT_EQ(after->GetParentNest(), nullptr);
  EXPECT_EQ(after->GetGroupIndex(), -1);
  EXPECT_EQ(back->GetPageIndex(), 0);
  // A nest holds no value of its own.
  Parameter* none = nest->GetValueAt(0.0);
  EXPECT_EQ(none, nullptr);
}

TEST(OperatorPanel, AttributesShowHideRenameAndJournal) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  std::string label = "Colour space";
  Input* in = op->AddInputTagList(label.c_str(), "ColorSpace",
                                  TagList{{LINK_DataType, CLSID_DataType_Number}, {INP_Visible, 0}, {INP_ItemName, "RGB"}});
  label = "overwritten";  // the host copied the texts it was handed
  EXPECT_STREQ(in->GetName(), "Colour space");
  EXPECT_FALSE(in->IsVisible());
  in->Show(1);
  EXPECT_TRUE(in->IsVisible());
  in->Hide(1);
  EXPECT_FALSE(in->IsVisible());
  std::string newName = "H";
  in->SetAttrsTagList(TagList{{INP_Name, newName.c_str()}, {INP_ItemName, "HLS"}});
  newName = "gone";
  EXPECT_STREQ(in->GetName(), "H");
  EXPECT_STREQ(in->GetID().Text(), "ColorSpace");
  // INP_ItemName was given once at creation and once in SetAttrs, and both entries are kept.
  EXPECT_EQ(in->GetAttrs().GetAll(INP_ItemName).size(), 2u);  // repeatable tags add up

  // The journal keeps the label and tags as they were at creation. Three SetAttrs entries are
  // expected, and the rename is the last of them.
  const auto added = Journal::Entries(JournalEntry::AddInput);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].Name, "Colour space");
  EXPECT_EQ(added[0].Tags.GetInt(INP_Visible, 1), 0);
  const auto changes = Journal::Entries(JournalEntry::SetAttrs);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_STREQ(changes[2].Tags.GetText(INP_Name), "H");
}

TEST(InputValues, HardLimitsClampNumbersButNotTheCallersValue) {
  struct Case {
    const char* what;
    TagList limits;
    double set, expected;
  };
  // Each case adds a fresh input to the same operator, so limits from one case never carry over to
  // the next.
  const Case cases[] = {
      {"below the lowest", TagList{{INP_MinAllowed, 0.0}, {INP_MaxAllowed, 1.0}}, -0.5, 0.0},
      {"above the highest", TagList{{INP_MinAllowed, 0.0}, {INP_MaxAllowed, 1.0}}, 7.0, 1.0},
      {"inside", TagList{{INP_MinAllowed, 0.0}, {INP_MaxAllowed, 1.0}}, 0.25, 0.25},
      {"only a lowest", TagList{{INP_MinAllowed, 1.0}}, -3.0, 1.0},
      {"only a highest", TagList{{INP_MaxAllowed, 16.0}}, 99.0, 16.0},
      {"no limits", TagList(), -2.5, -2.5},  // integer inputs are not rounded by the host either
  };
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input* in = op->AddNumber("Value", c.limits);
    // IntegerOnly is set after creation. The "no limits" case shows that -2.5 still comes back
    // unrounded.
    in->SetAttrsTagList(TagList{{INP_IntegerOnly, 1}});
    AutoNumber value(c.set);
    in->SetValue(value, TIME_UNDEFINED);
    // The caller's AutoNumber keeps the unclamped value; only the stored value is clamped.
    EXPECT_EQ(value->Value, c.set);
    EXPECT_EQ(NumberAt(in, 0.0), c.expected);
  }
}

TEST(InputValues, DefaultsComeFromTheAttributesAndAreClamped) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* number = op->AddNumber("N", TagList{{INP_Default, 12.0}, {INP_MaxAllowed, 10.0}});
  // The default of 12 lies above the limit of 10, so the value read back is 10.
  EXPECT_EQ(NumberAt(number, 3.0), 10.0);
  Input* point = op->AddInputTagList("P", "P", TagList{{LINK_DataType, CLSID_DataType_Point}, {INP_DefaultX, 0.25}, {INP_DefaultY, 0.75}});
  Parameter* p = point->GetValueAt(0.0);
  ASSERT_NE(dynamic_cast<Point*>(p), nullptr);
  EXPECT_EQ(static_cast<Point*>(p)->X, 0.25);
  EXPECT_EQ(static_cast<Point*>(p)->Y, 0.75);
  p->Recycle();
  Input* order = op->AddInputTagList("O", "O", TagList{{LINK_DataType, CLSID_DataType_ID}, {INP_DefaultID, ROID_XYZ}});
  p = order->GetValueAt(0.0);
  ASSERT_NE(dynamic_cast<IDValue*>(p), nullptr);
  EXPECT_EQ(static_cast<IDValue*>(p)->Value, ROID_XYZ);
  p->Recycle();
  // An image input with nothing connected has no value.
  EXPECT_EQ(op->AddImage("Image")->GetValueAt(0.0), nullptr);
}

TEST(InputValues, StaticValueAndKeyframes) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* in = op->AddNumber("Fade");
  // With no keys, the time is ignored and the value is stored as the static value.
  in->SetValue(AutoNumber(0.5), 10.0);  // no keys yet: the static value
  EXPECT_FALSE(in->IsAnimated());
  EXPECT_EQ(NumberAt(in, 99.0), 0.5);

  in->SetKey(AutoNumber(0.0), 1.0);
  in->SetKey(AutoNumber(1.0), 11.0);
  EXPECT_EQ(NumberAt(in, 1.0), 0.0);
  // Between key 0 at time 1 and key 1 at time 11, interpolation is linear: at 3.5 the value is
  // (3.5 - 1) / 10 = 0.25.
  EXPECT_NEAR(NumberAt(in, 3.5), 0.25, 1e-12);
  EXPECT_EQ(NumberAt(in, -5.0), 0.0);  // held before the first key
  EXPECT_EQ(NumberAt(in, 50.0), 1.0);  // and after the last

  in->SetValue(AutoNumber(0.2), 11.0);  // with keys, a time replaces that key
  EXPECT_EQ(in->GetKeyCount(), 2);
  // The key at 11 is now 0.2, so at time 6 the value is (6 - 1) / 10 * 0.2 = 0.1.
  EXPECT_NEAR(NumberAt(in, 6.0), 0.1, 1e-12);
  in->SetValue(AutoNumber(0.9), TIME_UNDEFINED);  // the static value under the keys
  // While keys exist, the static value does not change the animated result.
  EXPECT_NEAR(NumberAt(in, 6.0), 0.1, 1e-12);
  in->RemoveKeys();
  // Once the keys are removed, the static value 0.9 shows through.
  EXPECT_EQ(NumberAt(in, 6.0), 0.9);
}

TEST(InputValues, ValuesOfAnotherTypeAreRefused) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* in = op->AddNumber("N", TagList{{INP_Default, 2.0}});
  // Setting a Text on the input itself is ignored silently and the default stays. The document's
  // SetValue reports the mismatch instead, and the harness Tool throws HarnessError.
  in->SetValue(AutoText("three"), TIME_UNDEFINED);
  EXPECT_EQ(NumberAt(in, 0.0), 2.0);
  std::string error;
  AutoText text("three");
  EXPECT_FALSE(h.Doc().SetValue(in, text, TIME_UNDEFINED, &error));
  EXPECT_NE(error.find("takes Number"), std::string::npos) << error;
  EXPECT_THROW(Tool(h.Doc(), op).Input("N").Set("three"), HarnessError);
}

TEST(Connections, FollowTheDataTypeRules) {
  struct Case {
    ID output, input;
    bool connects;
  };
  // An Image output may feed a Mask input but not the other way round, and plug-in types connect
  // only to the very same ID.
  const Case cases[] = {
      {CLSID_DataType_Image, CLSID_DataType_Image, true},  {CLSID_DataType_Image, CLSID_DataType_Mask, true},
      {CLSID_DataType_Mask, CLSID_DataType_Image, false},  {CLSID_DataType_Number, CLSID_DataType_Number, true},
      {CLSID_DataType_Text, CLSID_DataType_Number, false}, {ID("Plug.VX_Data"), ID("Plug.VX_Data"), true},
      {ID("Plug.VX_Data"), ID("Plug.VX_Shape"), false},
  };
  Harness h;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output.Text()) + " -> " + c.input.Text());
    RecordingOperator* from = RecordingOperator::Make(h.Doc(), nullptr);
    RecordingOperator* to = RecordingOperator::Make(h.Doc(), nullptr);
    Output* out = from->AddOutput("Output", c.output);
    Input* in = to->AddInputTagList("In", "In", TagList{{LINK_DataType, c.input}});
    std::string error;
    EXPECT_EQ(h.Doc().Connect(out, in, &error), c.connects) << error;
    // A refused connection leaves the input unconnected.
    EXPECT_EQ(in->GetConnected(), c.connects ? out : nullptr);
    if (!c.connects) {
      EXPECT_NE(error.find("does not accept"), std::string::npos) << error;
    }
  }
}

TEST(Connections, SelfFeedingAndRefusalsAreRejected) {
  Harness h;
  RecordingOperator* a = RecordingOperator::Make(h.Doc(), "a");
  RecordingOperator* b = RecordingOperator::Make(h.Doc(), "b");
  Output* out = a->AddOutput("Output", CLSID_DataType_Number);
  Input* own = a->AddNumber("Own");
  Input* in = b->AddNumber("In");
  std::string error;
  // An operator's output may not feed one of its own inputs.
  EXPECT_FALSE(h.Doc().Connect(out, own, &error));
  EXPECT_NE(error.find("cannot feed itself"), std::string::npos) << error;
  // RefuseConnections makes b turn the link down, and the error says "refused".
  b->RefuseConnections = true;
  EXPECT_FALSE(h.Doc().Connect(out, in, &error));
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
  EXPECT_EQ(in->GetConnected(), nullptr);
  // Connecting by name fails on an unknown input name and quotes that name in the error.
  EXPECT_FALSE(h.Doc().Connect(a, "Output", b, "Missing", &error));
  EXPECT_NE(error.find("unknown input \"Missing\""), std::string::npos) << error;
}

TEST(Connections, ConnectAndDisconnectCallBackAndNotify) {
  Harness h;
  RecordingOperator* a = RecordingOperator::Make(h.Doc(), "a");
  RecordingOperator* b = RecordingOperator::Make(h.Doc(), "b");
  Output* out = a->AddOutput("Output", CLSID_DataType_Number);
  // The upstream tool always produces 4.
  a->OnProcess = [&](Request* req) { req->SetOutputData(out, new Number(4.0)); };
  b->AddNumber("In");
  double received = -1.0;
  b->OnNotify = [&](Input*, Parameter* p) { received = p ? static_cast<Number*>(p)->Value : -99.0; };
  h.Connect(Tool(h.Doc(), a), "Output", Tool(h.Doc(), b), "In");
  EXPECT_EQ(received, 4.0);  // told the upstream value at the current time
  h.Disconnect(Tool(h.Doc(), b), "In");
  EXPECT_EQ(received, -99.0);  // and no value once disconnected
  // Connecting and disconnecting each send a callback pair followed by a notification. After the
  // disconnect, that notification carries a null parameter, logged as "null".
  const std::vector<std::string> expected{"connect In", "connected In", "notify In", "notified In",
                                          "disconnect In", "disconnected In", "notify In null", "notified In"};
  EXPECT_EQ(b->Events, expected);
}

}  // namespace
