// Declaring parameters: what each declaration records and writes into its target at once.
#include "KParameterList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KLookUpTable.h"

namespace {

// Follows the name list from First through KNameList::Next and collects each name's text in order.
std::vector<std::string> NamesOf(const KParameter& p) {
  std::vector<std::string> names;
  for (const KName* n = p.names.First(); n; n = KNameList::Next(n)) names.push_back(n->name.Get());
  return names;
}

// Each field starts at a value no declaration below writes as its default (-1, false, "untouched",
// or pointers to this or 0x1, which are only compared), so the checks after the declarations show
// which declarations wrote their target.
struct Targets {
  int standard = -1, buttons = -1, list = -1, sliderInt = -1, screwInt = -1, seed = -1;
  float angle = -1, slider = -1, screw = -1;
  bool checkbox = false;
  KColor color;
  KLookUpTable* curve = reinterpret_cast<KLookUpTable*>(0x1);
  void *data = this, *image = this, *matte = this, *region = this, *shape = this;
  Dovado::StringT<char> filename{"untouched"}, text{"untouched"};
  KVector2 point;
  KVector3 point3D;
  KRange range;
  KTransformation transformation;
};

}  // namespace

TEST(KParameterListTest, EveryDeclarationRecordsItsKindsAndWritesItsDefault) {
  KParameterList list;
  Targets t;
  // A default transformation moved to (1, 2, 3), so the later check of its y passes only if
  // AddTransformation writes it into the target.
  KTransformation moved;
  moved.position3D = KVector3(1, 2, 3);
  struct Row {
    KParameter* p;
    KParameterType type;
    KControlType control;
  };
  // Each row pairs a declaration's returned parameter with the type and control it must record;
  // braced initialisers run in order, so rows follow the order of appending.
  const std::vector<Row> rows = {
      {list.AddChapter("Page"), KPT_None, KCT_Chapter},
      {list.GroupStart("Nest", KId("Nest"), 0x2), KPT_None, KCT_GroupStart},
      {list.AddStandard(&t.standard, 0, KPS_MultiThreading, 0), KPT_Standard, KCT_Standard},
      {list.AddAngle(&t.angle, 45.0f, "Angle", KId("Angl"), 0x4, KAT_Radians), KPT_Float, KCT_Angle},
      {list.AddButton("Press", KId("Pres"), 0x1), KPT_None, KCT_Button},
      {list.AddButtons(&t.buttons, 1, "Mode", KId("Mode"), 0, "A", "B", "[end]"), KPT_Int, KCT_Buttons},
      {list.AddCheckbox(&t.checkbox, true, "Check", KId("Chck"), 0, 2), KPT_Bool, KCT_Checkbox},
      {list.AddColor(&t.color, KColor(0.1f, 0.2f, 0.3f, 0.4f), "Tint", KId("TinR"), 0), KPT_Color, KCT_Color},
      {list.AddCurve(&t.curve, "Curve", KId("Crve"), 0, KColor(1, 0, 0, 1)), KPT_Curve, KCT_Curve},
      {list.AddData(&t.data, "Data", KId("Data"), 0), KPT_Data, KCT_Data},
      {list.AddFilename(&t.filename, "a.csv", "File", KId("File"), 0, "*.csv"), KPT_Text, KCT_Filename},
      {list.AddImage(&t.image, "Image", KId("Imag"), 0), KPT_Image, KCT_Image},
      {list.AddLabel("Label", KId("Labl"), 0), KPT_None, KCT_Label},
      {list.AddList(&t.list, 2, "List", KId("List"), 0, "X", "Y", "Z", "[end]"), KPT_Int, KCT_List},
      {list.AddMatte(&t.matte, "Matte", KId("Matt"), 0), KPT_Image, KCT_Matte},
      {list.AddPoint(&t.point, KVector2(0.25f, 0.75f), "Point", KId("Pnt0"), 0, KPOT_Pixels), KPT_Point, KCT_Point},
      {list.AddPoint3D(&t.point3D, KVector3(1, 2, 3), "Spot", KId("Spot"), 0), KPT_Point3D, KCT_Point3D},
      {list.AddRange(&t.range, KRange(0.2f, 0.8f), "Low", "High", KId("RgLo"), KId("RgHi"), 0, -1.0, 2.0), KPT_Range,
       KCT_Range},
      {list.AddRegion3D(&t.region, "Region", KId("Regn"), 0), KPT_Region3D, KCT_Region3D},
      {list.AddShape(&t.shape, "Shape", KId("Shap"), 0), KPT_Shape, KCT_Shape},
      {list.AddSlider(&t.slider, 0.5f, "Slide", KId("Sld "), 0x800, 0.0, 1.0), KPT_Float, KCT_Slider},
      {list.AddSliderInt(&t.sliderInt, 3, "Count", KId("Cnt "), 0, 1, 9), KPT_Int, KCT_Slider},
      {list.AddSliderSeed(&t.seed, "Seed", KId("Seed"), 0), KPT_Int, KCT_Slider},
      {list.AddScrew(&t.screw, 2.5f, "Wheel", KId("Whl "), 0, -5.0, 5.0), KPT_Float, KCT_Screw},
      {list.AddScrewInt(&t.screwInt, -4, "Steps", KId("Stp "), 0, -10, 10), KPT_Int, KCT_Screw},
      {list.AddText(&t.text, "hello", "Text", KId("Text"), 0x40, 3), KPT_Text, KCT_Text},
      {list.AddTransformation(&t.transformation, moved, "Move", KId("Move"), 0x4, KTT_Scale), KPT_Transformation,
       KCT_Transformation},
      {list.GroupEnd(), KPT_None, KCT_GroupEnd},
  };
  // The count must match first, so the walk below covers exactly the declared parameters.
  ASSERT_EQ(list.Count(), int(rows.size()));
  const KParameter* walk = list.First();
  // The list's own Next chain runs alongside the rows, so each returned pointer must be the next
  // parameter appended.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.p->label.Get() ? row.p->label.Get() : "(no label)");
    EXPECT_EQ(row.p, walk) << "appended in order";
    EXPECT_EQ(row.p->type, row.type);
    EXPECT_EQ(row.p->control, row.control);
    walk = walk->Next();
  }

  // Every non-text target now holds its default: the curve pointer and the data, image, matte,
  // region and shape pointers were set to null, and the seed to 0.
  EXPECT_EQ(t.standard, 0);
  EXPECT_EQ(t.angle, 45.0f);
  EXPECT_EQ(t.buttons, 1);
  EXPECT_TRUE(t.checkbox);
  EXPECT_EQ(t.color.b, 0.3f);
  EXPECT_EQ(t.curve, nullptr);
  EXPECT_TRUE(!t.data && !t.image && !t.matte && !t.region && !t.shape);
  // Texts keep their target: their default only reaches the host input.
  EXPECT_EQ(std::string(t.filename.c_str()), "untouched");
  EXPECT_EQ(std::string(t.text.c_str()), "untouched");
  EXPECT_EQ(t.list, 2);
  EXPECT_EQ(t.point.y, 0.75f);
  EXPECT_EQ(t.point3D.z, 3.0f);
  EXPECT_EQ(t.range.high, 0.8f);
  EXPECT_EQ(t.slider, 0.5f);
  EXPECT_EQ(t.sliderInt, 3);
  EXPECT_EQ(t.seed, 0);
  EXPECT_EQ(t.screw, 2.5f);
  EXPECT_EQ(t.screwInt, -4);
  EXPECT_EQ(t.transformation.position3D.y, 2.0f);

  // The standard parameter has no label and Id 0, and keeps the KPS value it was declared with.
  const KParameter& standard = *rows[2].p;
  EXPECT_EQ(standard.label.Get(), nullptr);
  EXPECT_EQ(standard.Id(), 0u);
  EXPECT_EQ(standard.standard, KPS_MultiThreading);
  EXPECT_EQ(rows[3].p->angleType, KAT_Radians);
  // The checkbox stores its last argument, 2, as its column count and its true default as 1.
  EXPECT_EQ(rows[6].p->columns, 2.0f);
  EXPECT_EQ(rows[6].p->defaultValue, 1.0f);
  // A filename keeps its pattern as its only name and its default in defaultText rather than in
  // the target.
  EXPECT_EQ(NamesOf(*rows[10].p), std::vector<std::string>{"*.csv"});
  EXPECT_EQ(std::string(rows[10].p->defaultText.c_str()), "a.csv");
  EXPECT_EQ(rows[15].p->pointType, KPOT_Pixels);
  EXPECT_EQ(rows[25].p->controlGroup, 3) << "a text's control group is its line count";
  EXPECT_EQ(rows[26].p->transformationType, KTT_Scale);
  EXPECT_EQ(rows[26].p->flags, 0x4u);
}

// Each choice declaration here writes its default into the shared target, so the last one, 4, is
// what remains.
TEST(KParameterListTest, ChoicesStopAtEnd) {
  KParameterList list;
  int target = -1;
  EXPECT_EQ(NamesOf(*list.AddButtons(&target, 0, "B", 1, 0, "A", "B", "[end]")),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(NamesOf(*list.AddList(&target, 0, "L", 2, 0, "[end]")).empty());
  // Names after "[end]" are not part of the choice, and a missing "[end]" stops at the last name.
  EXPECT_EQ(NamesOf(*list.AddList(&target, 0, "L", 3, 0, "P", "[end]", "Q")), std::vector<std::string>{"P"});
  EXPECT_EQ(NamesOf(*list.AddButtons(&target, 0, "B", 4, 0, "P", "Q")), (std::vector<std::string>{"P", "Q"}));
  // The channel buttons bring their own five names, with no "[end]" passed.
  EXPECT_EQ(NamesOf(*list.AddButtonsChannel(&target, 4, "Channel", 5, 0)),
            (std::vector<std::string>{"Red", "Green", "Blue", "Alpha", "Lumin."}));
  EXPECT_EQ(target, 4);
}

// Colours, curves, ranges, 3D points and transformations take control groups 11, 12 and so on in
// declaration order, while the plain slider keeps -1 and takes no number, so the curve after it
// still gets 13.
TEST(KParameterListTest, ColoursCurvesRangesPointsAndTransformationsNumberTheirControlGroups) {
  KParameterList list;
  KColor c;
  KVector3 v;
  KRange r;
  KTransformation t;
  KLookUpTable* lut = nullptr;
  const KParameter* colour = list.AddColor(&c, KColor(), "Colour", KId("ColR"), 0);
  const KParameter* second = list.AddColor(&c, KColor(), "Second", KId("SecR"), 0);
  list.AddSlider(nullptr, 0.0f, "Plain", KId("Plan"), 0, 0.0, 1.0);
  const KParameter* curve = list.AddCurve(&lut, "Curve", KId("Curv"), 0, KColor());
  const KParameter* range = list.AddRange(&r, KRange(), "Lo", "Hi", KId("RLow"), KId("RHig"), 0, 0.0, 1.0);
  const KParameter* point = list.AddPoint3D(&v, KVector3(), "P", KId("P3D "), 0);
  const KParameter* move = list.AddTransformation(&t, t, "T", KId("Trns"), 0, KTT_All);
  EXPECT_EQ(colour->controlGroup, 11);
  EXPECT_EQ(second->controlGroup, 12);
  EXPECT_EQ(list.First()->Next()->Next()->controlGroup, -1);
  EXPECT_EQ(curve->controlGroup, 13);
  EXPECT_EQ(range->controlGroup, 14);
  EXPECT_EQ(point->controlGroup, 15);
  EXPECT_EQ(move->controlGroup, 16);

  // The colour's four ids hold the ids of "ColR", "ColG", "ColB" and "ColA", though only the first
  // was declared.
  const uint32_t ids[4] = {KId("ColR"), KId("ColG"), KId("ColB"), KId("ColA")};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colour->ids[i], ids[i]);
  // A range keeps the high id second, lists the high label "Hi" as its first name, and takes its
  // minimum from the declared bounds.
  EXPECT_EQ(range->ids[1], KId("RHig"));
  EXPECT_EQ(std::string(range->names.First()->name.Get()), "Hi");
  EXPECT_EQ(range->minimum, 0.0f);
}

TEST(KParameterListTest, FreshParametersCarryTheDocumentedDefaults) {
  // A parameter built with no arguments starts as "Dummy", ungrouped at -1, with a 0..1 default
  // range and a default transformation of type 1.
  const KParameter p;
  EXPECT_EQ(std::string(p.label.Get()), "Dummy");
  EXPECT_EQ(p.controlGroup, -1);
  EXPECT_EQ(p.defaultRange.low, 0.0f);
  EXPECT_EQ(p.defaultRange.high, 1.0f);
  const KTransformation& t = p.defaultTransformation;
  EXPECT_EQ(t.type, 1);
  EXPECT_EQ(t.position.x, 0.0f);
  EXPECT_EQ(t.aspect, 0.5625f);
  EXPECT_TRUE(t.scaleLock);
  EXPECT_EQ(t.scale.z, 1.0f);
  EXPECT_EQ(t.rotationOrder, 0);
}

// A seed slider overwrites its target, here 99, with 0 and runs from 0 to 32768 with default 0.
TEST(KParameterListTest, SeedSliderRunsFromZeroTo32768) {
  KParameterList list;
  int seed = 99;
  const KParameter* p = list.AddSliderSeed(&seed, "Seed", KId("Seed"), 0);
  EXPECT_EQ(seed, 0);
  EXPECT_EQ(p->minimum, 0.0f);
  EXPECT_EQ(p->maximum, 32768.0f);
  EXPECT_EQ(p->defaultValue, 0.0f);
}
