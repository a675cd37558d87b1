// The morph viewer control through the headless viewer: its entry and events, clicks, drags
// (moved, turned, held to one axis), inserted points, box selection, the menu with its states and
// tips, every event, the watched subdivision count, its drawing, and what it leaves behind.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <memory>
#include <string>
#include <vector>

#include "DovadoTesting/Viewer.h"
#include "KSpecificationMorph.h"
#include "MW_Control.h"
#include "MW_Parameter.h"
#include "MW_PreviewControl.h"
#include "RegistryEntryText.h"
#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using namespace RegistryText;

namespace {

// The key held during the turn drag is kKeyT, and the key held during the size drag is kKeyS.
constexpr int kKeyS = 0x53;
constexpr int kKeyT = 0x54;
constexpr const char* kMorph = "VessikLantry.VX_Morph";

Dovado::FltPixel Grey(int, int) { return Fx(0.5f, 0.5f, 0.5f, 1.0f); }

// Three single points at (0.2, 0.2), (0.5, 0.5) and (0.8, 0.8), unmoved, and a two-point curve.
MW_Parameter* Points() {
  // The specification holds four curves in this order: three single-point curves followed by the
  // two-point line. Each point's second vector starts equal to its first.
  auto* spec = new KSpecificationMorph();
  for (const float at : {0.2f, 0.5f, 0.8f}) {
    auto* c = new MW_Control();
    c->AddLast(new MW_ControlPoint(KVector2(at, at), KVector2(at, at), 1));
    spec->AddLast(c);
  }
  auto* line = new MW_Control();
  line->AddLast(new MW_ControlPoint(KVector2(0.1f, 0.9f), KVector2(0.1f, 0.9f), 1));
  line->AddLast(new MW_ControlPoint(KVector2(0.4f, 0.9f), KVector2(0.4f, 0.9f), 1));
  spec->AddLast(line);
  return new MW_Parameter(spec, false);
}

// A morph tool holding Points(), and a viewer of 120 x 120 pixels in which the image spans
// pixels 10 to 110 (100 pixels a unit: the pick distance is 0.05).
struct ViewerScene {
  // This is the morph tool in a scene whose input image is painted by Grey.
  Scene scene{kMorph, 8, 8, Grey, false};
  std::unique_ptr<Viewer> viewer;

  ViewerScene() {
    MW_Parameter* p = Points();
    scene.In("Morph Setup").Set(p);
    // The local reference is released once the input has been set.
    p->Recycle();
    // The viewer is made after the points have been set, so it opens on the input already holding
    // them. At 100 pixels a unit from pixel 10, the point (0.5, 0.5) lands on pixel (60, 60).
    viewer = std::make_unique<Viewer>(scene.harness.Doc(), scene.In("Morph Setup").Get(), 120, 120, 10.0, 10.0, 100.0,
                                      100.0);
  }
  MW_PreviewControl* Control() const { return dynamic_cast<MW_PreviewControl*>(viewer->Control()); }
  // The input's value now.
  Held Value() { return Held(scene.In("Morph Setup")->GetValueAt(scene.harness.Doc().GetCurrentTime())); }
  // The control's own present value (it holds the selection).
  Held Current() { return Held(Control()->CurrentCopy()); }
  const std::vector<std::string>& Undo() { return scene.harness.Doc().GetUndoLog(); }
};

// Casts the held value to MW_Parameter and dereferences its specification without checking either
// for null.
const KSpecification& SpecOf(const Held& value) {
  return *dynamic_cast<MW_Parameter*>(value.Get())->specification;
}

// The curve's point at the given index, or null when the curve index is past the end.
MW_ControlPoint* PointOf(const Held& value, int curve, int point = 0) {
  auto* c = static_cast<MW_Control*>(SpecOf(value).Nth(curve));
  return c ? static_cast<MW_ControlPoint*>(c->Nth(point)) : nullptr;
}

// One entry per point across all curves, in order, so the five entries here are the three single
// points and then the line's two points.
std::vector<bool> Selection(const Held& value) {
  std::vector<bool> out;
  for (MW_Control* c = SpecOf(value).FirstCurve(); c; c = KSpecification::NextCurve(c))
    for (MW_ControlPoint* p = c->FirstPoint(); p; p = MW_Control::NextPoint(p)) out.push_back(p->Selected());
  return out;
}

}  // namespace

TEST(MorphControlEntry, EntryEventsAndSubscriptions) {
  const Dovado::Registry* entry = Dovado::ClassRegistry.Find(Dovado::ID("VessikLantry.VX_MorphControl"));
  ASSERT_TRUE(entry);
  const std::string build = entry->GetBuild();
  EXPECT_EQ(Pairs(*entry),
            (std::vector<std::string>{
                PtrPair(Dovado::REG_InitFunc, "Object::RegInit"), PtrPair(Dovado::REG_CleanupFunc, "Object::RegCleanup"),
                IntPair(Dovado::REG_ClassKind, 0x1B0000), TextPair(Dovado::REG_Build, build),
                PtrPair(Dovado::REG_ParentClassID, "parent PreviewControl"),
                PtrPair(Dovado::REG_ScriptInfo, "script 1 VessikLantry.VX_MorphControl"),
                TextPair(Dovado::REG_ClassName, "MW_PreviewControl"), PtrPair(Dovado::REG_Factory, "function")}));
  // References to the events' own objects, so their IDs and names are read from the events that
  // are actually registered.
  const struct {
    const Dovado::InternalEvent& event;
    const char* id;
    const char* name;
  } events[] = {{Event_Morph_ControlAdd, "ControlAdd", "Add elements"},
                {Event_Morph_ControlDelete, "ControlDelete", "Delete elements"},
                {Event_Morph_SourceDestination, "SourceDestination", "Manipulate source or destination"},
                {Event_Morph_Linear, "Linear", "Make linear"},
                {Event_Morph_Smooth, "Smooth", "Make smooth"},
                {Event_Morph_CopySource, "CopySource", "Copy source to destination"},
                {Event_Morph_CopyDestination, "CopyDestination", "Copy destination to source"},
                {Event_Morph_Links, "ShowLinks", "Show links"}};
  for (const auto& e : events) {
    EXPECT_STREQ(e.event.GetID().Text(), e.id);
    EXPECT_STREQ(e.event.GetName(), e.name);
  }
  ViewerScene v;
  std::vector<std::string> subscribed;
  for (const Dovado::ID& id : Dovado::EventsOf(v.viewer->Control())) subscribed.push_back(id.Text());
  // The subscription order differs from the table above: Linear and Smooth come before
  // SourceDestination.
  EXPECT_EQ(subscribed, (std::vector<std::string>{"ControlAdd", "ControlDelete", "Linear", "Smooth",
                                                  "SourceDestination", "CopySource", "CopyDestination", "ShowLinks"}));
  EXPECT_EQ(v.Control()->WatchedInput(), v.scene.In("MeCu").Get());
}

TEST(MorphControl, ClicksSelectAndControlClicksAdd) {
  ViewerScene v;
  // (0.51, 0.49) lies within the 0.05 pick distance of (0.5, 0.5), so the second entry becomes
  // selected and the control reports that it took the press.
  EXPECT_TRUE(v.viewer->MouseDown(0.51, 0.49));
  v.viewer->MouseUp(0.51, 0.49);
  // The selection lives in the control's own copy, so it is read through Current and not through
  // the input's value.
  EXPECT_EQ(Selection(v.Current()), (std::vector<bool>{false, true, false, false, false}));
  v.viewer->MouseDown(0.2, 0.2, {Dovado::KEY_Control});
  v.viewer->MouseUp(0.2, 0.2, {Dovado::KEY_Control});
  EXPECT_EQ(Selection(v.Current()), (std::vector<bool>{true, true, false, false, false}));
  // A click on a selected point keeps the group; elsewhere on a point, only that point.
  v.viewer->MouseDown(0.5, 0.5);
  v.viewer->MouseUp(0.5, 0.5);
  EXPECT_EQ(Selection(v.Current()), (std::vector<bool>{true, true, false, false, false}));
  v.viewer->MouseDown(0.8, 0.8);
  v.viewer->MouseUp(0.8, 0.8);
  EXPECT_EQ(Selection(v.Current()), (std::vector<bool>{false, false, true, false, false}));
  // A click on nothing goes to the host; clicks make no undo steps and leave the value alone.
  EXPECT_FALSE(v.viewer->MouseDown(0.65, 0.3));
  v.viewer->MouseUp(0.65, 0.3);
  EXPECT_TRUE(v.Undo().empty());
  EXPECT_EQ(PointOf(v.Value(), 2)->point[1], KVector2(0.8f, 0.8f));
}

TEST(MorphControl, DragsMoveTurnAndHoldToAnAxisInOneUndoStep) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    double toX, toY;
    KVector2 expected;  // the destination of the point at (0.8, 0.8)
  } const cases[] = {
      {"move", {}, 0.9, 0.7, KVector2(0.9f, 0.7f)},
      {"alt", {Dovado::KEY_Alt}, 1.1, 0.9, KVector2(1.1f, 0.8f)},
      {"turn", {kKeyT}, 1.5, 0.5, KVector2(0.2f, 0.2f)},
      {"size", {kKeyS}, 0.6, 0.5, KVector2(0.83f, 0.83f)},
  };
  for (const Case& c : cases) {
    ViewerScene v;
    v.viewer->MouseDown(0.8, 0.8);  // select it
    v.viewer->MouseUp(0.8, 0.8);
    // Move and alt presses start on the selected point. Turn and size presses start on the
    // unselected point (0.5, 0.5), and that point must still stay where it is.
    const double fromX = c.name == std::string("move") || c.name == std::string("alt") ? 0.8 : 0.5;
    const double fromY = fromX;
    ASSERT_TRUE(v.viewer->MouseDown(fromX, fromY, c.keys)) << c.name;
    // The drag passes through a midpoint so that it has more than one move, yet the log must still
    // show a single undo entry.
    v.viewer->MouseMove((fromX + c.toX) / 2, (fromY + c.toY) / 2, c.keys);
    v.viewer->MouseMove(c.toX, c.toY, c.keys);
    v.viewer->MouseUp(c.toX, c.toY, c.keys);
    const Held value = v.Value();
    EXPECT_NEAR(PointOf(value, 2)->point[1].x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(PointOf(value, 2)->point[1].y, c.expected.y, 1e-5f) << c.name;
    EXPECT_EQ(PointOf(value, 2)->point[0], KVector2(0.8f, 0.8f)) << c.name;  // mode 3: the source stays
    EXPECT_EQ(PointOf(value, 1)->point[1], KVector2(0.5f, 0.5f)) << c.name;
    EXPECT_EQ(v.Undo(), (std::vector<std::string>{"Moving points"})) << c.name;
  }
}

TEST(MorphControl, InsertedPointsAndBoxSelection) {
  ViewerScene v;
  // With Insert held, a click on empty space adds a fifth curve whose first point is the click
  // position.
  EXPECT_TRUE(v.viewer->MouseDown(0.3, 0.7, {Dovado::KEY_Insert}));
  v.viewer->MouseUp(0.3, 0.7, {Dovado::KEY_Insert});
  EXPECT_EQ(SpecOf(v.Value()).Count(), 5);
  EXPECT_EQ(PointOf(v.Value(), 4)->point[0], KVector2(0.3f, 0.7f));
  EXPECT_EQ(v.Undo(), (std::vector<std::string>{"Insert points"}));
  // The insert switch does the same without the key.
  EXPECT_GE(v.viewer->Event(Dovado::ID("ControlAdd"), 0, 1), 1);
  v.viewer->MouseDown(0.7, 0.3);
  v.viewer->MouseUp(0.7, 0.3);
  EXPECT_EQ(SpecOf(v.Value()).Count(), 6);
  v.viewer->Event(Dovado::ID("ControlAdd"), 0, 0);

  // A fresh scene is used so that the box tests start from five points and no selection.
  ViewerScene box;
  // The corners are given in reverse order and still cover (0.2, 0.2) and (0.5, 0.5).
  EXPECT_TRUE(box.viewer->BoxSelect(0.6, 0.6, 0.1, 0.1));
  EXPECT_EQ(Selection(box.Current()), (std::vector<bool>{true, true, false, false, false}));
  // With Control held, the box adds the line's first point at (0.1, 0.9). Its second point at
  // (0.4, 0.9) lies outside the box.
  box.viewer->BoxSelect(0.0, 0.85, 0.3, 0.95, {Dovado::KEY_Control});
  EXPECT_EQ(Selection(box.Current()), (std::vector<bool>{true, true, false, true, false}));
  // A box without Control replaces the whole selection.
  box.viewer->BoxSelect(0.7, 0.7, 0.9, 0.9);
  EXPECT_EQ(Selection(box.Current()), (std::vector<bool>{false, false, true, false, false}));
}

TEST(MorphControl, MenuItemsWithTheirStatesAndTips) {
  ViewerScene v;
  // This sets mode 1, turns links off and turns insert mode on. The checked tags below must
  // reflect each of these three states.
  v.viewer->Event(Dovado::ID("SourceDestination"), 1, 0);
  v.viewer->Event(Dovado::ID("ShowLinks"), 0, 0);
  v.viewer->Event(Dovado::ID("ControlAdd"), 0, 1);
  const auto items = v.viewer->Menu();
  struct Item {
    const char* event;
    const char* name;
    intptr_t data;
    const char* tip;
    int checked;  // -1: not a toggle
  } const expected[] = {
      {"SourceDestination", "Source only", 0, "Manipulate source", 0},
      {"SourceDestination", "Source", 1, "Manipulate source (but also see destination)", 1},
      {"SourceDestination", "Source and Destination", 2, "Manipulate source and destination together", 0},
      {"SourceDestination", "Destination", 3, "Manipulate destination (but also see source)", 0},
      {"SourceDestination", "Destination only", 4, "Manipulate destination", 0},
      {"Linear", "Linear", 0, "Make linear", -1},
      {"Smooth", "Smooth", 0, "Make smooth", -1},
      {"ControlAdd", "Add", 0, "Add elements while clicking (or hold [Insert])", 1},
      {"ControlDelete", "Delete", 0, "Delete selected elements", -1},
      {"CopySource", "Copy source", 0, "Copy source (to destination)", -1},
      {"CopyDestination", "Copy destination", 0, "Copy destination (to source)", -1},
      {"ShowLinks", "Show links", 0, "Show links between source and destination", 0},
  };
  // The five modes appear as flat items with data 0 to 4, and exactly the current mode, 1, is
  // checked.
  ASSERT_EQ(items.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_STREQ(items[i].Event.Text(), expected[i].event) << i;
    EXPECT_EQ(items[i].Name, expected[i].name) << i;
    EXPECT_EQ(items[i].Data, expected[i].data) << i;
    EXPECT_STREQ(items[i].Tags.GetText(Dovado::EVTAG_Help, ""), expected[i].tip) << i;
    // Only the toggles (the modes, Add and Show links) carry a checked tag. The one-shot actions
    // carry none.
    EXPECT_EQ(items[i].Tags.Has(Dovado::EVTAG_Checked), expected[i].checked >= 0) << i;
    if (expected[i].checked >= 0) {
      EXPECT_EQ(items[i].Tags.GetInt(Dovado::EVTAG_Checked), expected[i].checked) << i;
    }
  }
  Dovado::EventList sub;
  // No submenu exists for SourceDestination, which confirms the modes are listed flat.
  v.Control()->GetAvailableEvents(&sub, Dovado::ID("SourceDestination"));
  EXPECT_EQ(sub.Count(), 0);
}

TEST(MorphControl, EditingEventsMakeNewValues) {
  ViewerScene v;
  // This box takes both points of the line (curve 3) and nothing else, so Linear changes only that
  // curve.
  v.viewer->BoxSelect(0.0, 0.85, 0.45, 0.95);  // the two-point curve
  ASSERT_GE(v.viewer->Event(Dovado::ID("Linear"), 0, 0), 1);
  EXPECT_FALSE(static_cast<MW_Control*>(SpecOf(v.Value()).Nth(3))->curved);
  EXPECT_TRUE(static_cast<MW_Control*>(SpecOf(v.Value()).Nth(0))->curved);
  v.viewer->Event(Dovado::ID("Smooth"), 0, 0);
  EXPECT_TRUE(static_cast<MW_Control*>(SpecOf(v.Value()).Nth(3))->curved);
  // Move the destination, then copy the source over it and back the other way; mode 4 too.
  v.viewer->MouseDown(0.1, 0.9);
  v.viewer->MouseMove(0.15, 0.8);
  v.viewer->MouseUp(0.15, 0.8);
  EXPECT_NEAR(PointOf(v.Value(), 3)->point[1].y, 0.8f, 1e-6f);
  // Mode 4 and then CopySource makes the line's second vector equal to its first again.
  v.viewer->Event(Dovado::ID("SourceDestination"), 4, 0);
  v.viewer->Event(Dovado::ID("CopySource"), 0, 0);
  EXPECT_EQ(PointOf(v.Value(), 3)->point[1], PointOf(v.Value(), 3)->point[0]);
  // In mode 1 the drag moves the first vector of (0.4, 0.9). CopyDestination then copies the
  // untouched second vector back over it, restoring (0.4, 0.9).
  v.viewer->Event(Dovado::ID("SourceDestination"), 1, 0);
  v.viewer->MouseDown(0.4, 0.9);
  v.viewer->MouseMove(0.4, 0.7);
  v.viewer->MouseUp(0.4, 0.7);
  v.viewer->Event(Dovado::ID("CopyDestination"), 0, 0);
  EXPECT_EQ(PointOf(v.Value(), 3, 1)->point[0], KVector2(0.4f, 0.9f));
  // Copying does not change the mode.
  EXPECT_EQ(v.Control()->Context().mode, 1);
  // Delete the selection (the whole curve): one step of its own. Then one point of a curve.
  ASSERT_GE(v.viewer->Event(Dovado::ID("ControlDelete"), 0, 0), 1);
  EXPECT_EQ(SpecOf(v.Value()).Count(), 3);
  EXPECT_EQ(v.Undo().back(), "Delete points");
  // Selecting (0.5, 0.5) and deleting it removes that one-point curve, so the curve that held
  // (0.8, 0.8) shifts to index 1.
  v.viewer->MouseDown(0.5, 0.5);
  v.viewer->MouseUp(0.5, 0.5);
  v.viewer->Event(Dovado::ID("ControlDelete"), 0, 0);
  ASSERT_EQ(SpecOf(v.Value()).Count(), 2);
  EXPECT_EQ(PointOf(v.Value(), 1)->point[0], KVector2(0.8f, 0.8f));
  // Events nobody subscribed to are nobody's.
  EXPECT_EQ(v.viewer->Event(Dovado::ID("NoSuchEvent"), 0, 0), 0);
}

TEST(MorphControl, WatchesTheSubdivisionCount) {
  ViewerScene v;
  EXPECT_EQ(v.Control()->Context().samples, 4);
  // No event is sent here. The control picks up the new count through its watched input.
  v.scene.In("Curve subdivisions").Set(9.0);
  EXPECT_EQ(v.Control()->Context().samples, 9);
}

TEST(MorphControl, DrawsItsPointsAndTheFrame) {
  ViewerScene v;
  v.viewer->MouseDown(0.5, 0.5);
  v.viewer->MouseUp(0.5, 0.5);
  const Held drawn(v.viewer->Draw());
  ASSERT_TRUE(drawn.AsImage());
  // The selected point at pixel (60, 60): the destination square in colour 9, size 2 and 3.
  const Dovado::Pixel selected = ReadPixel(drawn.AsImage(), 57, 60);
  EXPECT_EQ(selected.G, 65535u);
  EXPECT_EQ(selected.B, 128u * 257u);
  EXPECT_EQ(selected.A, 65535u);
  EXPECT_EQ(ReadPixel(drawn.AsImage(), 60, 60).A, 0u);
  // An unselected point at (30, 30): colour 10, half alpha.
  EXPECT_EQ(ReadPixel(drawn.AsImage(), 28, 30).A, 128u * 257u);
  // The frame in white, 5 pixels outside the image.
  const Dovado::Pixel frame = ReadPixel(drawn.AsImage(), 5, 60);
  EXPECT_EQ(frame.R, 65535u);
  EXPECT_EQ(frame.A, 65535u);
}

TEST(MorphControl, ADragLeavesNothingBehind) {
  // The live block count is taken before the scene is built and compared after its scope closes. A
  // press, move and release drag, followed by a second click, must leave no blocks alive.
  const int64_t blocks = Dovado::Reuser::LiveBlocks();
  {
    ViewerScene v;
    v.viewer->MouseDown(0.5, 0.5);
    v.viewer->MouseMove(0.6, 0.6);
    v.viewer->MouseUp(0.6, 0.6);
    v.viewer->MouseDown(0.6, 0.6);
    v.viewer->MouseUp(0.6, 0.6);
  }
  EXPECT_EQ(Dovado::Reuser::LiveBlocks(), blocks);
}
