// The shape tools' algorithm classes on groups handed straight to their targets: how each turns
// its parameters into the group operation, the shapes the creation tools make (the spiral's
// edge cases among them), the charts, and the Shape Render tool's fills.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "../KImageTestSupport.h"
#include "EffectsShape/KEffectShapeBoolean.h"
#include "EffectsShape/KEffectShapeChartCreate.h"
#include "EffectsShape/KEffectShapeKill.h"
#include "EffectsShape/KEffectShapeMerge.h"
#include "EffectsShape/KEffectShapePrimitiveCreate.h"
#include "EffectsShape/KEffectShapeRender.h"
#include "EffectsShape/KEffectShapeShading.h"
#include "EffectsShape/KEffectShapeSpiralCreate.h"
#include "EffectsShape/KEffectShapeTools.h"
#include "EffectsShape/KEffectShapeZigZag.h"
#include "KData.h"
#include "KDataChannel.h"
#include "KMessage.h"
#include "KShapeGroup.h"

using namespace KImageTests;

namespace {

constexpr float kPi = 3.14159265f;

// Builds a square of half-width h around c with corners in the order (-,-), (+,-), (+,+), (-,+).
// The flag on the last LineTo decides whether the contour closes, so tests can also make open
// squares. The caller owns the shape until it is handed to a group.
KShape* Square(KVector2 c, float h, bool closed = true) {
  auto* s = new KShape();
  s->MoveTo(KVector2(c.x - h, c.y - h));
  s->LineTo(KVector2(c.x + h, c.y - h));
  s->LineTo(KVector2(c.x + h, c.y + h));
  s->LineTo(KVector2(c.x - h, c.y + h), closed);
  return s;
}

// Wraps one shape in a new group. Each test deletes the input groups it builds this way once the
// tool's output has been checked.
KShapeGroup* GroupOf(KShape* shape) { return new KShapeGroup(shape, false); }

// Walks the point list from first along next and collects the positions, so two shapes' geometry
// can be compared with == as plain vectors.
std::vector<KVector2> Points(const KShape& s) {
  std::vector<KVector2> out;
  for (const KShapePoint* p = s.first; p; p = p->next) out.push_back(p->GetPosition());
  return out;
}

// Gives nullptr when the group has no list at that index. Tests that dereference the result rely
// on the list being there.
const KShape* First(const KShapeGroup& g, int list = 0) { return g.Get(list) ? g.Get(list)->GetFirst() : nullptr; }

// The channel is created with its name, type and element count and added to data before its values
// are filled. The returned pointer lets the caller write floatValues or intValues afterwards.
KDataChannel* Channel(KData& data, const char* name, KParameterType type, int count) {
  auto* c = new KDataChannel(name, type, count);
  data.AddChannel(c);
  return c;
}

}  // namespace

// The squares start at x = -0.1 and x = 0.4, so the first point of each list shows which input
// landed in which slot. The unchanged count of shape1 shows that merging builds a separate output
// and leaves the inputs as they were.
TEST(KEffectShapeTools, MergeKeepsShape1First) {
  KEffectShapeMerge merge;
  merge.shape1 = GroupOf(Square(KVector2(0, 0), 0.1f));
  merge.shape2 = GroupOf(Square(KVector2(0.5f, 0), 0.1f));
  std::unique_ptr<KShapeGroup> out(merge.FShape());
  ASSERT_EQ(out->GetCount(), 2);
  EXPECT_EQ(First(*out, 0)->first->x, -0.1f);
  EXPECT_EQ(First(*out, 1)->first->x, 0.4f);
  EXPECT_EQ(merge.shape1->GetCount(), 1);
  delete merge.shape1;
  delete merge.shape2;
}

// The shape spans x -0.1..0.1 and the clip spans 0..0.2. So left (-0.05) lies in the shape only,
// middle (0.05) in both, and right (0.15) in the clip only. Before a clip is set, the operation
// gives an empty group.
TEST(KEffectShapeTools, BooleanCombinesWithTheSecondShapeOrGivesNothing) {
  KEffectShapeBoolean boolean;
  boolean.shape = GroupOf(Square(KVector2(0, 0), 0.1f));
  std::unique_ptr<KShapeGroup> none(boolean.FShape());
  EXPECT_EQ(none->GetCount(), 0);
  boolean.record.clip = GroupOf(Square(KVector2(0.1f, 0), 0.1f));
  const KVector2 left(-0.05f, 0), middle(0.05f, 0), right(0.15f, 0);
  struct Case {
    int type;
    bool left, middle, right;
  };
  // The expected sets read as: type 0 keeps only the overlap, type 1 keeps everything, type 2
  // keeps the shape minus the clip, and type 3 keeps both parts but not the overlap.
  for (const Case c : {Case{0, false, true, false}, Case{1, true, true, true}, Case{2, true, false, false},
                       Case{3, true, false, true}}) {
    SCOPED_TRACE(c.type);
    boolean.record.type = c.type;
    std::unique_ptr<KShapeGroup> out(boolean.FShape());
    EXPECT_EQ(out->Inside(left), c.left);
    EXPECT_EQ(out->Inside(middle), c.middle);
    EXPECT_EQ(out->Inside(right), c.right);
  }
  delete boolean.shape;
  delete boolean.record.clip;
}

TEST(KEffectShapeTools, KillTurnsTheNegatedAnglesBack) {
  KEffectShapeKill kill;
  // As the inputs write them: degrees made radians, negated.
  kill.record.angleMinimum = -0.0f;
  kill.record.angleMaximum = -kPi / 2;
  kill.record.angleOffset = -0.25f;
  std::unique_ptr<KShapeGroup> out(kill.FShape());
  EXPECT_EQ(kill.record.angleMaximum, kPi / 2);
  EXPECT_EQ(kill.record.angleOffset, 0.25f);
  EXPECT_EQ(out->GetCount(), 0);  // no input connected: an empty group
}

// With the default parameters, type 1 returns the square's points unchanged. Type 0 inserts extra
// points, so the first shape's point count grows past the square's four.
TEST(KEffectShapeTools, ZigZagByDistanceLeavesTheGeometryAndBySegmentBreaksIt) {
  KEffectShapeZigZag zigZag;
  zigZag.shape = GroupOf(Square(KVector2(0, 0), 0.1f));
  zigZag.type = 1;
  std::unique_ptr<KShapeGroup> same(zigZag.FShape());
  EXPECT_EQ(Points(*First(*same)), Points(*First(*zigZag.shape)));
  zigZag.type = 0;
  std::unique_ptr<KShapeGroup> broken(zigZag.FShape());
  EXPECT_GT(First(*broken)->GetCount(), First(*zigZag.shape)->GetCount());
  delete zigZag.shape;
}

// The group holds two lists, the second empty, so the test checks that styles reach a list with no
// shapes. The copy is taken after the first ProcessData but before the second. Comparing points
// then shows that the new fill and pen modes and the offset leave the geometry where it was.
TEST(KEffectShapeTools, ShadingGivesEveryListTheStyleAndIgnoresItsModes) {
  KEffectShapeShading shading;
  shading.shape = new KShapeGroup(Square(KVector2(0, 0), 0.1f), false);
  shading.shape->Add(new KShapeList(), false);
  shading.style.channelFill.enabled = false;
  shading.style.pen.color = KColor(0, 0, 1, 1);
  shading.ProcessData();
  shading.modeFill = 2;
  shading.modePen = 0;
  shading.offset = 0.2f;
  std::unique_ptr<KShapeGroup> first(shading.output->CopyOf());
  shading.ProcessData();
  ASSERT_EQ(shading.output->GetCount(), 2);
  for (const KShapeList* list : shading.output->lists)
    for (const KStyle& s : list->styles) {
      EXPECT_FALSE(s.channelFill.enabled);
      EXPECT_TRUE(s.channelPen.enabled);
      EXPECT_EQ(s.pen.color.b, 1.0f);
    }
  EXPECT_EQ(Points(*First(*shading.output)), Points(*First(*first)));
  delete shading.shape;
}

// List 0 holds a closed square and list 1 an open one. With openClose 3 each comes out in the
// other state, and the reopened contour keeps exactly its input points.
TEST(KEffectShapeTools, ToolsSwapsOpenAndClosedContours) {
  KEffectShapeTools tools;
  tools.shape = new KShapeGroup(Square(KVector2(0, 0), 0.1f, true), false);
  tools.shape->Add(new KShapeList(), false);
  tools.shape->Get(1)->AddLast(Square(KVector2(0.5f, 0), 0.1f, false));
  tools.openClose = 3;
  std::unique_ptr<KShapeGroup> out(tools.FShape());
  ASSERT_EQ(out->GetCount(), 2);
  EXPECT_FALSE(First(*out, 0)->IsClosed(false));
  EXPECT_TRUE(First(*out, 1)->IsClosed(false));
  EXPECT_EQ(Points(*First(*out, 1)), Points(*First(*tools.shape, 1)));
  delete tools.shape;
}

// ---- Spiral Create

namespace {

// Holds the points of the spiral's first shape and whether every coordinate is finite. The flag
// stays true when there are no points.
struct Spiral {
  std::vector<KVector2> points;
  bool finite = true;
};

// Start and end angles are turned from degrees to radians, while the step is passed as given. The
// counts below (720 / 20 gives 36 steps; 90..180 at 45 gives 2) read it in degrees. An output with
// no shape yields no points.
Spiral SpiralOf(float r0, float r1, float a0Degrees, float a1Degrees, float step, int endType) {
  KEffectShapeSpiralCreate spiral;
  spiral.radiusStart = r0;
  spiral.radiusEnd = r1;
  spiral.angleStart = a0Degrees * kPi / 180.0f;
  spiral.angleEnd = a1Degrees * kPi / 180.0f;
  spiral.angleStep = step;
  spiral.angleEndType = endType;
  std::unique_ptr<KShapeGroup> group(spiral.FShape());
  Spiral s;
  if (const KShape* shape = First(*group)) s.points = Points(*shape);
  for (const KVector2& p : s.points) s.finite = s.finite && std::isfinite(p.x) && std::isfinite(p.y);
  return s;
}

}  // namespace

// Point 9 lies 9 × 20 = 180 degrees along, at radius 0.1 + 0.2 × 180 / 720 = 0.15, so its x is
// -0.15. End type 0 gives exactly one point fewer than end type 1 for the same range.
TEST(KEffectShapeSpiral, DefaultsTurnTwiceFromTheStartToTheEndRadius) {
  const Spiral s = SpiralOf(0.1f, 0.3f, 0.0f, 720.0f, 20.0f, 1);
  // 1 + 36 points, one more for the end (n is 36 up to float rounding).
  ASSERT_GE(s.points.size(), 37u);
  ASSERT_LE(s.points.size(), 38u);
  EXPECT_NEAR(s.points.front().x, 0.1f, 1e-6f);
  EXPECT_NEAR(s.points.front().y, 0.0f, 1e-6f);
  EXPECT_NEAR(s.points.back().Length(), 0.3f, 1e-4f);
  EXPECT_NEAR(s.points[9].x, -0.15f, 1e-4f);  // half a turn, half way from 0.1 to 0.2
  EXPECT_LT(s.points[1].y, 0.0f);             // angles turn from +x toward -y
  EXPECT_EQ(SpiralOf(0.1f, 0.3f, 0.0f, 720.0f, 20.0f, 0).points.size(), s.points.size() - 1);
  // Running backwards turns the other way.
  const Spiral back = SpiralOf(0.1f, 0.3f, 0.0f, -720.0f, 20.0f, 1);
  EXPECT_GT(back.points[1].y, 0.0f);
}

TEST(KEffectShapeSpiral, EdgeCasesGiveFinitePointsAndEnd) {
  // Equal angles: no step at all, the end point at the end radius.
  const Spiral equal = SpiralOf(0.1f, 0.3f, 45.0f, 45.0f, 20.0f, 2);
  ASSERT_EQ(equal.points.size(), 2u);
  EXPECT_TRUE(equal.finite);
  EXPECT_NEAR(equal.points[1].Length(), 0.1f, 1e-6f);
  EXPECT_TRUE(SpiralOf(0.1f, 0.3f, 45.0f, 45.0f, 20.0f, 1).finite);
  // A start radius of 0 keeps the start angle: the second point lies a step past it.
  const Spiral fromCentre = SpiralOf(0.0f, 0.2f, 90.0f, 180.0f, 45.0f, 0);
  ASSERT_EQ(fromCentre.points.size(), 3u);
  EXPECT_NEAR(fromCentre.points[1].x, -0.1f * std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(fromCentre.points[1].y, -0.1f * std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(fromCentre.points[2].x, -0.2f, 1e-5f);
  // A step of 0 counts as 0.001 radians: a turn of 1 radian in 1000 steps (up to float rounding).
  EXPECT_NEAR(double(SpiralOf(0.1f, 0.3f, 0.0f, 57.2957795f, 0.0f, 0).points.size()), 1001.0, 1.0);
  // A range too long for its step is made in a bounded number of points, and ends.
  const Spiral huge = SpiralOf(0.1f, 0.3f, 0.0f, 1e12f, 0.5f, 1);
  EXPECT_LE(huge.points.size(), size_t(KEffectShapeSpiralCreate::kMaxPoints) + 2);
  EXPECT_TRUE(huge.finite);
  // A NaN end angle gives no points at all.
  EXPECT_TRUE(SpiralOf(0.1f, 0.3f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 20.0f, 1).points.empty());
}

// ---- Primitive Create

TEST(KEffectShapePrimitive, ParametersMakeOneListAndTypeShowsItsInputs) {
  // Type 2 with the default parameters gives one list with one four-point shape whose bounds
  // measure 0.5 by 0.25.
  KEffectShapePrimitiveCreate prim;
  prim.type = 2;
  std::unique_ptr<KShapeGroup> out(prim.FShape());
  ASSERT_EQ(out->GetCount(), 1);
  EXPECT_EQ(First(*out)->GetCount(), 4);
  KVector2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
  First(*out)->Boundary(low, high);
  EXPECT_NEAR(high.x - low.x, 0.5f, 1e-6f);
  EXPECT_NEAR(high.y - low.y, 0.25f, 1e-6f);
  // Data enabled but without data: still the one primitive of the parameters.
  KData empty(0);
  prim.data = &empty;
  std::unique_ptr<KShapeGroup> again(prim.FShape());
  EXPECT_EQ(again->GetCount(), 1);
  KParameterValue value;
  // Sends a Type value through AffectInputs and looks for the message about one input. The input
  // counts as shown when that message's value is positive, and also when no message names it. Step
  // is hidden for types 0 and 2; Angl is hidden for type 2 but shown for type 0.
  const auto shown = [&](int type, uint32_t id) {
    value.number = type;
    std::unique_ptr<KMessageList> messages(prim.AffectInputs(KId("Type"), value));
    for (KMessage* m = messages->First(); m; m = m->Next())
      if (m->id == id) return m->value.number > 0;
    return true;
  };
  EXPECT_TRUE(shown(1, KId("Step")));
  EXPECT_TRUE(shown(3, KId("Step")));
  EXPECT_FALSE(shown(2, KId("Step")));
  EXPECT_FALSE(shown(0, KId("Step")));
  EXPECT_FALSE(shown(2, KId("Angl")));
  EXPECT_TRUE(shown(0, KId("Angl")));
}

// Two data elements give two lists. The angle channel is read in degrees: the first element's 90
// matches kPi / 2 passed straight to FShapeOne. A fill colour channel sets fillOverride, while no
// pen channel leaves penOverride off.
TEST(KEffectShapePrimitive, EveryDataElementGetsItsOwnPlacedPrimitive) {
  KEffectShapePrimitiveCreate prim;
  prim.namePosition = "position";
  prim.nameType = "type";
  prim.nameAngle = "angle";
  prim.nameFill = "color";
  KData data(0);
  KDataChannel* position = Channel(data, "position", KPT_Point, 2);
  position->floatValues = {0.2f, 0.0f, -0.2f, 0.0f};
  Channel(data, "type", KPT_Int, 2)->intValues = {7, -2};
  Channel(data, "angle", KPT_Float, 2)->floatValues = {90.0f, 0.0f};
  Channel(data, "color", KPT_Color, 2)->floatValues = {1, 0, 0, 1, 0, 1, 0, 1};
  prim.data = &data;
  std::unique_ptr<KShapeGroup> out(prim.FShape());
  ASSERT_EQ(out->GetCount(), 2);
  // 7 is clamped to a star, -2 to a cross; each moved to its position and filled in its colour.
  std::unique_ptr<KShapeList> star(prim.FShapeOne({3, prim.steps, prim.sizeX, prim.sizeY, kPi / 2}, false, false,
                                                  KColor(), KColor()));
  std::unique_ptr<KShapeList> cross(
      prim.FShapeOne({0, prim.steps, prim.sizeX, prim.sizeY, 0.0f}, false, false, KColor(), KColor()));
  // Compares two point lists element by element, with the first shifted by dx in x, to within
  // 1e-5. Lists of different length never match.
  const auto near = [](const std::vector<KVector2>& a, const std::vector<KVector2>& b, float dx) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i].x - (b[i].x + dx)) > 1e-5f || std::fabs(a[i].y - b[i].y) > 1e-5f) return false;
    return true;
  };
  EXPECT_TRUE(near(Points(*First(*out, 0)), Points(*star->GetFirst()), 0.2f));
  EXPECT_TRUE(near(Points(*First(*out, 1)), Points(*cross->GetFirst()), -0.2f));
  EXPECT_TRUE(First(*out, 0)->fillOverride);
  EXPECT_EQ(First(*out, 1)->fillColor.g, 1.0f);
  EXPECT_FALSE(First(*out, 1)->penOverride);
}

// ---- Chart Create

namespace {

// Names the value inputs "value1", "value2", and so on. Only channels added under those names
// through Series feed the chart.
struct ChartScene {
  KEffectShapeChartCreate chart;
  KData data{0};
  ChartScene() {
    for (int i = 0; i < KEffectShapeChartCreate::kValueNames; ++i)
      chart.valueNames[i] = ("value" + std::to_string(i + 1)).c_str();
    chart.data = &data;
  }
  void Series(const char* name, std::vector<float> values) {
    Channel(data, name, KPT_Float, int(values.size()))->floatValues = values;
  }
  // Runs the chart and gathers the bounding box of each shape in list 0, in list order. The result
  // is empty when the output has no list.
  std::vector<std::pair<KVector2, KVector2>> Boxes() {
    std::unique_ptr<KShapeGroup> out(chart.FShape());
    std::vector<std::pair<KVector2, KVector2>> boxes;
    if (!out->Get(0)) return boxes;
    for (const KListItem* i = out->Get(0)->first; i; i = i->next) {
      KVector2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
      static_cast<const KShape*>(i)->Boundary(low, high);
      boxes.push_back({low, high});
    }
    return boxes;
  }
};

}  // namespace

// Three values put slots of width 1/3 centred at -1/3, 0 and 1/3. Each bar is 0.95 × 0.95 / 3 wide
// and rises from 0 to 0.9 × its value, so the heights are 0.9, 1.8 and 2.7.
TEST(KEffectShapeChart, BarsStandOnZeroInTheirSlots) {
  ChartScene scene;
  scene.Series("value1", {1, 2, 3});
  const auto boxes = scene.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  const float barW = 0.95f * 0.95f / 3.0f;
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR((boxes[j].first.x + boxes[j].second.x) / 2.0f, (j - 1) / 3.0f, 1e-5f);
    EXPECT_NEAR(boxes[j].second.x - boxes[j].first.x, barW, 1e-5f);
    EXPECT_NEAR(boxes[j].first.y, 0.0f, 1e-5f);
    EXPECT_NEAR(boxes[j].second.y, 0.9f * (j + 1), 1e-4f);
  }
  // A second series puts two bars in every slot, centred on it.
  scene.Series("value2", {1, 1, 1});
  // Series 1's three bars come first and then series 2's, so boxes 0 and 3 are the two bars of the
  // first slot. The midpoint of their outer edges is the slot centre.
  const auto pairs = scene.Boxes();
  ASSERT_EQ(pairs.size(), 6u);
  EXPECT_NEAR((pairs[0].first.x + pairs[3].second.x) / 2.0f, -1.0f / 3.0f, 1e-5f);
  // Without data enabled, or without matching series: nothing.
  scene.chart.dataEnable = false;
  EXPECT_TRUE(scene.Boxes().empty());
}

// The values 1, 2, 0 and 3 give three slices, since the zero has no share. All slices together
// reach out to x close to, but within 2e-3 of, 0.39.
TEST(KEffectShapeChart, RingsSliceBySharesLeavingOutEmptyOnes) {
  ChartScene scene;
  scene.chart.chartType = 1;
  scene.chart.radiusInner = 0.2f;
  scene.chart.radiusOuter = 0.4f;
  scene.Series("value1", {1, 2, 0, 3});
  std::unique_ptr<KShapeGroup> out(scene.chart.FShape());
  ASSERT_EQ(out->GetCount(), 1);
  ASSERT_EQ(out->Get(0)->Count(), 3);  // the 0 leaves no slice
  KVector2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
  for (const KListItem* i = out->Get(0)->first; i; i = i->next) static_cast<const KShape*>(i)->Boundary(low, high);
  EXPECT_NEAR(high.x, 0.39f, 2e-3f);
  // Two names that match one channel bring it in twice: two rings.
  scene.chart.valueNames[1] = "value1";
  std::unique_ptr<KShapeGroup> twice(scene.chart.FShape());
  EXPECT_EQ(twice->Get(0)->Count(), 6);
}

// ---- Shape Render

TEST(KEffectShapeRender, FillsByTheWindingRuleAndOpenShapesOnlyWhenForced) {
  // The outer square (half-width 0.2) and inner square (half-width 0.05) are built alike, so both
  // contours wind the same way. Winding 0 then leaves the centre empty, while winding 1 fills it.
  // Open contours fill only when forceFillOpen is set. The pen channel is off, so only the fill
  // reaches the image, and pixel (2, 2) outside both squares must stay clear. Init must succeed
  // before F draws.
  auto out = MakeImage(40, 20, Depth::Int16);
  const auto alphaAt = [&](int x, int y) { return ReadInt(*out, x, y).A; };
  struct Case {
    bool open;
    bool force;
    int winding;
    bool centreFilled;  // (20, 10), inside both squares
    bool ringFilled;    // (20, 4), inside the large square only
  };
  const Case cases[] = {{false, false, 0, false, true}, {false, false, 1, true, true},
                        {true, false, 0, false, false}, {true, true, 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open) + std::to_string(c.force) + std::to_string(c.winding));
    KEffectShapeRender render;
    EXPECT_TRUE(render.GetFlag(KPF_Source));
    EXPECT_FALSE(render.GetFlag(KPF_Resize));
    KShape* shape = Square(KVector2(0, 0), 0.2f, !c.open);
    std::unique_ptr<KShape> inner(Square(KVector2(0, 0), 0.05f, !c.open));
    shape->AddShape(inner.get(), false, SWM_Keep, false);
    render.group = GroupOf(shape);
    KStyle style;
    style.fill.color = KColor(1, 1, 1, 1);
    style.channelPen.enabled = false;
    render.group->SetStyle(style);
    render.data.forceFillOpen = c.force;
    render.data.winding = c.winding;
    ASSERT_TRUE(render.Init(out.get()));
    render.F(0, 0, nullptr, out.get());
    EXPECT_EQ(alphaAt(20, 10) > 0, c.centreFilled);
    EXPECT_EQ(alphaAt(20, 4) > 0, c.ringFilled);
    EXPECT_EQ(alphaAt(2, 2), 0u);
    delete render.group;
  }
}
