// Building a tool's host inputs from its effect's declarations, checked through what the host
// recorded: the operator's inputs, outputs, pages and nests, each link's attributes, and the
// journal of values set.
#include <DovadoTesting/Harness.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KEffect.h"
#include "ToolBuildSupport.h"
#include "ToyEffects.h"
#include "VXF_Tool.h"

using namespace Dovado;
using namespace ToyEffects;

namespace {

// Tag numbers compared as they stand in the host's attribute lists; Describe prints any tag in
// this same hex form.
constexpr uint32_t kConnection = 0x10030004;
constexpr uint32_t kNotifyRefresh = 0x1003000E;
constexpr uint32_t kPassive = 0x10030000;
constexpr uint32_t kMultiButton = 0x1005000C;
constexpr uint32_t kLines = 0x10050000;
constexpr uint32_t kOption1 = 0x10050002;
constexpr uint32_t kAngleSteps = 0x10040003;
constexpr uint32_t kColumnWidth = 0x20040007;
// The data types that the "Table", "Outline" and "Zone" inputs and the data output carry below.
const ID kDataType{"VessikLantry.VX_DataParameter"};
const ID kShapeType{"VessikLantry.VX_ShapeParameter"};
const ID kRegionType{"VessikLantry.VX_Region3DParameter"};

// A stand-in operator in a harness document with a tool built on it.
struct Built : ToolBuild::Built {
  explicit Built(KEffect* effect) : ToolBuild::Built(effect) {}
  // A missing ID is reported with the ID itself, and null is returned for the caller to handle.
  Input* In(const char* id) const {
    Input* input = op->FindInput(id);
    EXPECT_NE(input, nullptr) << id;
    return input;
  }
  // IDs in the operator's order. Tests compare whole lists, so an input moved, added or lost fails
  // them.
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const Input* input : op->GetInputs()) ids.push_back(input->GetID().Text());
    return ids;
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> pages;
    for (const ControlPage& page : op->GetPages()) pages.push_back(page.Name);
    return pages;
  }
  // The input's page index is used directly as an index into the operator's pages.
  std::string PageOf(const char* id) const { return op->GetPages()[size_t(In(id)->GetPageIndex())].Name; }
};

// Tags whose value is a char pointer: text and ID kinds, plus the two icon name tags. SameValue
// compares these by content.
bool IsTextKind(uint64_t tag) {
  return TagKindOf(uint32_t(tag)) == TAGKIND_Text || TagKindOf(uint32_t(tag)) == TAGKIND_ID || tag == INP_IconName1 ||
         tag == INP_IconName3;
}

// Text values are compared with strcmp; two nulls are equal, and one null is never equal to a
// string. Doubles match within 1e-6 after TagToDouble, so a stored 0.95 meets an expected 0.95.
// Everything else must be the same raw value.
bool SameValue(const TagItem& a, const TagItem& b) {
  if (a.Tag != b.Tag) return false;
  if (IsTextKind(a.Tag)) {
    const char* x = reinterpret_cast<const char*>(uintptr_t(a.Value));
    const char* y = reinterpret_cast<const char*>(uintptr_t(b.Value));
    return x && y ? std::strcmp(x, y) == 0 : x == y;
  }
  if (TagKindOf(uint32_t(a.Tag)) == TAGKIND_Double)
    return std::fabs(TagToDouble(a.Value) - TagToDouble(b.Value)) < 1e-6;
  return a.Value == b.Value;
}

// Text values are printed quoted (or as "(null)"), doubles through TagToDouble, and anything else
// as a signed integer.
std::string Describe(const TagItem& item) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%08llx = ", static_cast<unsigned long long>(item.Tag));
  std::string out = text;
  if (IsTextKind(item.Tag)) {
    const char* s = reinterpret_cast<const char*>(uintptr_t(item.Value));
    return out + "\"" + (s ? s : "(null)") + "\"";
  }
  if (TagKindOf(uint32_t(item.Tag)) == TAGKIND_Double) return out + std::to_string(TagToDouble(item.Value));
  return out + std::to_string(static_cast<long long>(item.Value));
}

// The link carries exactly these attributes: each expected pair once, nothing else.
void ExpectAttrs(const Link* link, const std::vector<TagItem>& expected) {
  ASSERT_NE(link, nullptr);
  SCOPED_TRACE(link->GetID().Text());
  // A flattened copy, so that matched pairs can be removed from it.
  std::vector<TagItem> actual = link->GetAttrs().Flatten();
  for (const TagItem& want : expected) {
    bool found = false;
    // Each match is erased before the next expected pair is looked for. An expected pair listed
    // twice therefore needs two copies on the link; the three INP_ItemName entries of "Mode" each
    // use up a different one.
    for (size_t i = 0; i < actual.size() && !found; ++i)
      if (SameValue(actual[i], want)) {
        actual.erase(actual.begin() + long(i));
        found = true;
      }
    EXPECT_TRUE(found) << "missing " << Describe(want);
  }
  // Whatever was not matched is an attribute the expectations did not list.
  for (const TagItem& extra : actual) ADD_FAILURE() << "unexpected " << Describe(extra);
}

// The two attributes that every typed input starts with: its data type and its control.
std::vector<TagItem> Typed(const ID& type, const ID& control) {
  return {{LINK_DataType, type}, {INP_InputControl, control}};
}

// Takes the left list by value and appends to that copy, so the constants it is used on stay as
// they are.
std::vector<TagItem> operator+(std::vector<TagItem> a, const std::vector<TagItem>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The pair of attributes an input declared with notification gets.
const std::vector<TagItem> kNotify{{INP_DoNotifyChanged, 1}, {kNotifyRefresh, 1}};

// A checkbox holds 0 to 1 with the given default.
std::vector<TagItem> Checkbox(double value) {
  return Typed(CLSID_DataType_Number, CLSID_InputControl_Checkbox) +
         std::vector<TagItem>{{INP_MinAllowed, 0.0}, {INP_MaxAllowed, 1.0}, {INP_Default, value}};
}

// Item names in order, then a maximum of one less than the number of items: "X", "Y", "Z" give
// 2.0.
std::vector<TagItem> Choice(double value, const std::vector<const char*>& items) {
  std::vector<TagItem> tags = Typed(CLSID_DataType_Number, CLSID_InputControl_MultiButton) +
                              std::vector<TagItem>{{kMultiButton, 1}, {INP_Default, value}, {INP_MinAllowed, 0.0}};
  for (const char* item : items) tags.push_back({INP_ItemName, item});
  tags.push_back({INP_MaxAllowed, double(items.size()) - 1.0});
  return tags;
}

// A colour channel is a checkbox on by default, plus a column width; Red to Alpha each get 0.25.
std::vector<TagItem> Channel(double width) { return Checkbox(1.0) + std::vector<TagItem>{{kColumnWidth, width}}; }

// The standard inputs every image effect below gets after its declared ones, before the main image
// input.
const std::vector<std::string> kStandardTail{"Red",    "Green", "Blue",  "Alpha",
                                             "Trails", "Fade",  "Reset", "Domultithreading"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// NaN when the value is not a Number, so that any comparison with a number fails. The value is
// recycled because GetValueAt hands it over.
double NumberValue(Input* input) {
  Parameter* p = input->GetValueAt(TIME_UNDEFINED);
  auto* number = dynamic_cast<Number*>(p);
  const double v = number ? number->Value : std::nan("");
  if (p) p->Recycle();
  return v;
}

}  // namespace

// ---------------------------------------------------------------- the inputs each kind gets

TEST(KToolInputsTest, PixelEffectGetsItsDeclaredInputsThenTheStandardPage) {
  ToyPixel effect;
  Built b(&effect);
  // Declared inputs come first, in declaration order, then the standard tail, with the main
  // "Image" input last.
  EXPECT_EQ(b.Ids(),
            Join({"Center",   "Radius",  "BoxWidth",  "BoxHeight", "Box2Width", "Box2Height", "Angle",   "Offset",
                  "Detail",   "Count",   "Flip",      "SpotX",     "SpotY",     "SpotZ",      "Caption", "Title",
                  "Subtitle", "TintRed", "TintGreen", "TintBlue",  "TintAlpha", "ExtraImage", "Table"},
                 Join(kStandardTail, {"Image"})));
  // The declared inputs' page comes first and the standard "VX" page second.
  EXPECT_EQ(b.Pages(), (std::vector<std::string>{"Shape Page", "VX"}));
  EXPECT_EQ(b.PageOf("Table"), "Shape Page");
  for (const char* id : {"Red", "Trails", "Domultithreading", "Image"}) EXPECT_EQ(b.PageOf(id), "VX") << id;
  ASSERT_EQ(b.op->GetOutputs().size(), 1u);
  // A single image output, marked as main output 1.
  ExpectAttrs(b.op->GetOutputs()[0], {{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}});
  EXPECT_EQ(b.tool.mainOutput, b.op->GetOutputs()[0]);
  EXPECT_EQ(b.tool.mainInput, b.In("Image"));
  // A pixel effect is not a time effect.
  EXPECT_FALSE(b.tool.timeFlag);
}

TEST(KToolInputsTest, StandardPageAndInputsCarryTheirTags) {
  ToyPixel effect;
  Built b(&effect);
  // Index 1: the standard page follows the declared chapter.
  const ControlPage& page = b.op->GetPages()[1];
  EXPECT_EQ(page.Name, "VX");
  EXPECT_STREQ(page.Tags.GetText(PAGE_Title), "Talvix Controls");
  EXPECT_STREQ(page.Tags.GetText(PAGE_ID), "VX");
  EXPECT_EQ(page.Tags.GetInt(PAGE_Priority), 1);
  EXPECT_EQ(page.Tags.GetID(PAGE_ChapterID), ID("VX"));
  const ControlPage& chapter = b.op->GetPages()[0];
  EXPECT_EQ(chapter.Tags.GetID(PAGE_ChapterID), ID("Shape Page"));

  for (const char* id : {"Red", "Green", "Blue", "Alpha"}) ExpectAttrs(b.In(id), Channel(0.25));
  // The ID is short; the name shown on the host is longer.
  EXPECT_STREQ(b.In("Trails")->GetName(), "Trails (Experimental)");
  ExpectAttrs(b.In("Trails"), Checkbox(0.0) + kNotify);
  ExpectAttrs(b.In("Fade"),
              Typed(CLSID_DataType_Number, CLSID_InputControl_Slider) +
                  std::vector<TagItem>{{INP_Default, 0.95}, {INP_MinAllowed, 0.0}, {INP_MaxAllowed, 1.0}});
  ExpectAttrs(b.In("Reset"), Typed(CLSID_DataType_Number, CLSID_InputControl_Button) + kNotify);
  ExpectAttrs(b.In("Domultithreading"), Checkbox(1.0));
  // The main image input is number 1 and carries no INP_Required tag.
  ExpectAttrs(b.In("Image"), {{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}, {kConnection, -1}});
}

TEST(KToolInputsTest, DeclaredInputsCarryTheirKindsDefaultsLimitsAndViewerControls) {
  ToyPixel effect;
  Built b(&effect);
  // The "Center" input's address is the value that ties other inputs' viewer controls to that
  // centre through INP_CenterInput.
  const void* center = b.In("Center");
  ExpectAttrs(b.In("Center"),
              Typed(CLSID_DataType_Point, CLSID_InputControl_Offset) +
                  std::vector<TagItem>{
                      {INP_DefaultX, 0.5}, {INP_DefaultY, 0.5}, {INP_PreviewControl, CLSID_PreviewControl_Crosshair}});
  ExpectAttrs(b.In("Radius"), Typed(CLSID_DataType_Number, CLSID_InputControl_Slider) +
                                  std::vector<TagItem>{{INP_Default, 0.25},
                                                       {INP_MinAllowed, 0.0},
                                                       {INP_MaxAllowed, 1.0},
                                                       {INP_PreviewControl, CLSID_PreviewControl_Ellipse},
                                                       {INP_CenterInput, center}});
  // The two boxes share everything but their default, their limits, their group and their role.
  // Role 0 is a width and role 1 a height within a group.
  const auto rectangle = [&](double def, TagItem low, TagItem high, int group, int role) {
    return Typed(CLSID_DataType_Number, CLSID_InputControl_Screw) +
           std::vector<TagItem>{{INP_Default, def},
                                low,
                                high,
                                {INP_PreviewControl, CLSID_PreviewControl_Rectangle},
                                {INP_CenterInput, center},
                                {INP_PreviewGroup, group},
                                {INP_PreviewRole, role}};
  };
  // The first box's width has a maximum scale rather than a maximum allowed value, and its height
  // a minimum scale of -1; the second box keeps plain limits on both.
  ExpectAttrs(b.In("BoxWidth"), rectangle(0.3, {INP_MinAllowed, 0.0}, {INP_MaxScale, 2.0}, 1, 0));
  ExpectAttrs(b.In("BoxHeight"), rectangle(0.2, {INP_MinScale, -1.0}, {INP_MaxAllowed, 2.0}, 1, 1));
  ExpectAttrs(b.In("Box2Width"), rectangle(0.3, {INP_MinAllowed, 0.0}, {INP_MaxAllowed, 2.0}, 2, 0));
  ExpectAttrs(b.In("Box2Height"), rectangle(0.2, {INP_MinAllowed, 0.0}, {INP_MaxAllowed, 2.0}, 2, 1));
  // Angles get both step and line counts: 3601 steps across 0 to 360.
  ExpectAttrs(b.In("Angle"), Typed(CLSID_DataType_Number, CLSID_InputControl_Screw) +
                                 std::vector<TagItem>{{INP_Default, 30.0},
                                                      {INP_MinScale, 0.0},
                                                      {INP_MaxScale, 360.0},
                                                      {kAngleSteps, 3601},
                                                      {kLines, 451},
                                                      {INP_PreviewControl, CLSID_PreviewControl_Angle},
                                                      {INP_CenterInput, center}});
  ExpectAttrs(b.In("Offset"), Typed(CLSID_DataType_Point, CLSID_InputControl_Offset) +
                                  std::vector<TagItem>{{INP_DefaultX, 0.1},
                                                       {INP_DefaultY, 0.0},
                                                       {INP_PreviewControl, CLSID_PreviewControl_Point},
                                                       {INP_CenterInput, center}});
  // A whole-number slider from 1 to 10 that notifies on change.
  ExpectAttrs(b.In("Count"),
              Typed(CLSID_DataType_Number, CLSID_InputControl_Slider) +
                  std::vector<TagItem>{
                      {INP_Default, 3.0}, {INP_MinAllowed, 1.0}, {INP_MaxAllowed, 10.0}, {INP_IntegerOnly, 1}} +
                  kNotify);
  // The checkbox takes a column width of 0.5 and the kPassive tag at 0.
  ExpectAttrs(b.In("Flip"), Checkbox(0.0) + std::vector<TagItem>{{kColumnWidth, 0.5}, {kPassive, 0}});
  // SpotX, SpotY and SpotZ share viewer group 11. They take defaults 1, 2, 3 and roles 2, 3, 4,
  // and each notifies on change.
  const int spotGroup = 11;
  for (int c = 0; c < 3; ++c) {
    const char* ids[3] = {"SpotX", "SpotY", "SpotZ"};
    ExpectAttrs(b.In(ids[c]), Typed(CLSID_DataType_Number, CLSID_InputControl_Screw) +
                                  std::vector<TagItem>{{INP_MinScale, -10.0},
                                                       {INP_MaxScale, 10.0},
                                                       {INP_Default, 1.0 + c},
                                                       {INP_PreviewControl, CLSID_PreviewControl_Transform},
                                                       {INP_PreviewGroup, spotGroup},
                                                       {INP_PreviewRole, 2 + c},
                                                       {INP_DoNotifyChanged, 1}});
  }
  ExpectAttrs(b.In("Caption"), Typed(CLSID_DataType_Text, CLSID_InputControl_TextEdit) +
                                   std::vector<TagItem>{{kLines, 4}, {INP_DefaultText, "hi"}, {kOption1, 1}});
  // Four channels of one colour control, group 12, indexed 0 to 3.
  const double tint[4] = {0.1, 0.2, 0.3, 0.4};
  const char* tintIds[4] = {"TintRed", "TintGreen", "TintBlue", "TintAlpha"};
  for (int c = 0; c < 4; ++c) {
    std::vector<TagItem> tags =
        Typed(CLSID_DataType_Number, CLSID_InputControl_Color) + std::vector<TagItem>{{INP_ControlGroup, 12},
                                                                                      {INP_ControlIndex, c},
                                                                                      {INP_MinAllowed, 0.0},
                                                                                      {INP_MaxAllowed, 1.0},
                                                                                      {INP_Default, tint[c]}};
    // Only the first channel carries the name, so only "TintRed" is shown as "Tint"; the others
    // keep their IDs as names.
    if (c == 0) tags.push_back({INP_Name, "Tint"});
    ExpectAttrs(b.In(tintIds[c]), tags);  // the notify flag does not reach colours
  }
  EXPECT_STREQ(b.In("TintRed")->GetName(), "Tint");
  EXPECT_STREQ(b.In("TintGreen")->GetName(), "TintGreen");
  // Optional image inputs are numbered after the main one: "ExtraImage" is 2 and "Table" 3.
  ExpectAttrs(b.In("ExtraImage"), Typed(CLSID_DataType_Image, CLSID_InputControl_Image) +
                                      std::vector<TagItem>{{INP_Required, 0}, {kConnection, -1}, {LINK_Main, 2}});
  ExpectAttrs(b.In("Table"), {{LINK_DataType, kDataType}, {INP_Required, 0}, {kConnection, -1}, {LINK_Main, 3}});
}

TEST(KToolInputsTest, GroupsBecomeNestsThatHoldTheirInputs) {
  ToyPixel effect;
  Built b(&effect);
  // The declared group becomes a nest input with its own ID. The nest is hidden (INP_Visible 0),
  // and the inputs declared in it name it as their parent.
  Input* nest = b.In("Detail");
  EXPECT_TRUE(nest->IsNest());
  EXPECT_STREQ(nest->GetName(), "Detail (More)");
  ExpectAttrs(nest, {{INP_Visible, 0}});
  EXPECT_EQ(b.In("Count")->GetParentNest(), nest);
  EXPECT_EQ(b.In("Flip")->GetParentNest(), nest);
  EXPECT_EQ(b.In("Offset")->GetParentNest(), nullptr);
  EXPECT_EQ(b.In("SpotX")->GetParentNest(), nullptr);
  // The group also has a record of its own, found by its declared ID.
  EXPECT_EQ(b.tool.inputs.FindInput(KId("Detl"))->input, nest);
}

TEST(KToolInputsTest, ColourEffectGetsSuperSamplingFilterSizeAndPreDivide) {
  ToyColor effect;
  Built b(&effect);
  // A colour effect's channels are followed by supersampling, its filter size and pre-divide.
  // Trails, fade, reset, multi-threading and the image come after those.
  EXPECT_EQ(b.Ids(), (std::vector<std::string>{"Blend", "Mode", "Axis", "Red", "Green", "Blue", "Alpha",
                                               "Supersampling", "Supersamplingfiltersize", "PreDividePostMultiply",
                                               "Trails", "Fade", "Reset", "Domultithreading", "Image"}));
  EXPECT_EQ(b.Pages(), (std::vector<std::string>{"Controls", "VX"}));
  EXPECT_STREQ(b.In("Blend")->GetName(), "Blend (Amount)");
  ExpectAttrs(b.In("Blend"),
              Typed(CLSID_DataType_Number, CLSID_InputControl_Slider) +
                  std::vector<TagItem>{{INP_Default, 0.5}, {INP_MinAllowed, 0.0}, {INP_MaxAllowed, 1.0}} + kNotify);
  // A combo gets its items in order, with a maximum of 2.0 for three items.
  ExpectAttrs(b.In("Mode"),
              Typed(CLSID_DataType_Number, CLSID_InputControl_Combo) + std::vector<TagItem>{{INP_Default, 1.0},
                                                                                            {INP_MinAllowed, 0.0},
                                                                                            {INP_ItemName, "Add"},
                                                                                            {INP_ItemName, "Multiply"},
                                                                                            {INP_ItemName, "Screen"},
                                                                                            {INP_MaxAllowed, 2.0}});
  // A choice that also takes a connection and is not required.
  ExpectAttrs(b.In("Axis"), Choice(2.0, {"X", "Y", "Z"}) + std::vector<TagItem>{{kConnection, -1}, {INP_Required, 0}});
  EXPECT_TRUE(b.tool.timeFlag) << "flag 0x20";
  // Seven sampling sizes, so the maximum is 6.0.
  ExpectAttrs(b.In("Supersampling"), Choice(0.0, {"1x1", "2x2", "3x3", "4x4", "5x5", "8x8", "16x16"}));
  ExpectAttrs(b.In("Supersamplingfiltersize"),
              Typed(CLSID_DataType_Number, CLSID_InputControl_Slider) +
                  std::vector<TagItem>{{INP_Default, 1.0}, {INP_MinAllowed, 0.1}, {INP_MaxAllowed, 5.0}});
  ExpectAttrs(b.In("PreDividePostMultiply"), Checkbox(0.0));
  // The declared RGB finds the channel inputs made before; its input is recorded.
  const KInput* channels = b.tool.inputs.First();
  while (channels && channels->parameter->control != KCT_Standard) channels = channels->Next();
  // The first standard record must exist, and its input must be the "Red" made earlier rather than
  // a second set of channels.
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(channels->input, b.In("Red"));
}

TEST(KToolInputsTest, PositionEffectGetsSuperSamplingAndPreDivide) {
  ToyPosition effect;
  Built b(&effect);
  // A position effect gets channels, supersampling and pre-divide, but no filter size. Its seven
  // placement inputs follow the declared transformation.
  EXPECT_EQ(b.Ids(), Join({"BandStart",
                           "BandEnd",
                           "Falloff",
                           "PlacePositionX",
                           "PlacePositionY",
                           "PlacePositionZ",
                           "PlaceRotationOrder",
                           "PlaceRotationX",
                           "PlaceRotationY",
                           "PlaceRotationZ",
                           "Note",
                           "ResetView",
                           "Matte",
                           "SourceFile",
                           "Outline",
                           "Zone",
                           "Red",
                           "Green",
                           "Blue",
                           "Alpha",
                           "Supersampling",
                           "PreDividePostMultiply"},
                          {"Trails", "Fade", "Reset", "Domultithreading", "Image"}));
  // "BandStart" and "BandEnd" are the two ends of one range control, group 11, with defaults 0.2
  // and 0.6.
  for (int c = 0; c < 2; ++c)
    ExpectAttrs(b.In(c ? "BandEnd" : "BandStart"), Typed(CLSID_DataType_Number, CLSID_InputControl_Range) +
                                                       std::vector<TagItem>{{INP_ControlGroup, 11},
                                                                            {INP_ControlIndex, c},
                                                                            {INP_MinAllowed, 0.0},
                                                                            {INP_MaxAllowed, 1.0},
                                                                            {INP_Default, c ? 0.6 : 0.2}});
  // A Bezier look-up table whose values and scale both span 0 to 255.
  ExpectAttrs(b.In("Falloff"), Typed(CLSID_DataType_LookUpTable, CLSID_InputControl_Spline) +
                                   std::vector<TagItem>{{INP_CurveClass, CLSID_LUT_Bezier},
                                                        {INP_ControlGroup, 12},
                                                        {INP_ControlIndex, 0},
                                                        {kOption1, 1},
                                                        {INP_MinAllowed, 0.0},
                                                        {INP_MaxAllowed, 255.0},
                                                        {INP_MinScale, 0.0},
                                                        {INP_MaxScale, 255.0}});
  // Every placement input shares the transform viewer control of group 13.
  const std::vector<TagItem> transform{{INP_PreviewControl, CLSID_PreviewControl_Transform}, {INP_PreviewGroup, 13}};
  // The Y position is role 1 with default -1, and it notifies on change.
  ExpectAttrs(
      b.In("PlacePositionY"),
      Typed(CLSID_DataType_Number, CLSID_InputControl_Screw) +
          std::vector<TagItem>{{INP_MinScale, -10.0}, {INP_MaxScale, 10.0}, {INP_Default, -1.0}, {INP_PreviewRole, 1}} +
          transform + kNotify);
  // The rotation order is an ID choice with the XYZ order as default and role 15. Each of its six
  // items brings two icon names.
  std::vector<TagItem> order =
      Typed(CLSID_DataType_ID, CLSID_InputControl_MultiButtonID) + transform +
      std::vector<TagItem>{{INP_PreviewRole, 15}, {INP_DoNotifyChanged, 1}, {INP_DefaultID, ROID_XYZ}};
  std::vector<std::string> icons;
  // The icon tags hold pointers into these strings. Reserving all 12 (six orders, two icons each)
  // keeps the vector from growing and moving the strings while pointers to them are held.
  icons.reserve(12);  // the expected pairs point into it
  for (const char* item : {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"}) {
    order.push_back({INP_ItemName, item});
    icons.push_back(std::string("Icons.Rotation.") + item + ".1");
    // The expected tag holds only the pointer; SameValue compares it by text.
    order.push_back(TagItem(INP_IconName1, static_cast<const void*>(icons.back().c_str())));
    icons.push_back(std::string("Icons.Rotation.") + item + ".2");
    order.push_back(TagItem(INP_IconName3, static_cast<const void*>(icons.back().c_str())));
  }
  ExpectAttrs(b.In("PlaceRotationOrder"), order);
  // The Z rotation spans -180 to 180 in 360 steps, as role 6. "PlaceRotationX" keeps 3601 steps.
  ExpectAttrs(b.In("PlaceRotationZ"), Typed(CLSID_DataType_Number, CLSID_InputControl_Screw) + transform +
                                          std::vector<TagItem>{{INP_Default, 0.3},
                                                               {INP_MinScale, -180.0},
                                                               {INP_MaxScale, 180.0},
                                                               {kAngleSteps, 360},
                                                               {kLines, 450},
                                                               {INP_DoNotifyChanged, 1},
                                                               {INP_PreviewRole, 6}});
  EXPECT_EQ(b.In("PlaceRotationX")->GetAttrs().GetInt(kAngleSteps), 3601);
  ExpectAttrs(b.In("Note"),
              Typed(CLSID_DataType_Number, CLSID_InputControl_Label) + std::vector<TagItem>{{kPassive, 0}});
  ExpectAttrs(b.In("ResetView"), Typed(CLSID_DataType_Number, CLSID_InputControl_Button) + kNotify);
  // A mask input takes a connection value of -1000 instead of -1.
  ExpectAttrs(b.In("Matte"), {{LINK_DataType, CLSID_DataType_Mask}, {kConnection, -1000}, {INP_Required, 0}});
  ExpectAttrs(b.In("SourceFile"),
              Typed(CLSID_DataType_Text, CLSID_InputControl_File) + std::vector<TagItem>{{INP_DefaultText, "in.csv"}});
  ExpectAttrs(b.In("Outline"),
              Typed(kShapeType, CLSID_InputControl_Label) + std::vector<TagItem>{{INP_Required, 0}, {kConnection, -1}});
  ExpectAttrs(b.In("Zone"), {{LINK_DataType, kRegionType}, {INP_Required, 0}, {kConnection, -1}});

  // One record a transformation part, by part number.
  int parts = 0;
  // Each transformation record carries its part number in order. Type 2 gives seven records, for
  // the seven inputs from "PlacePositionX" to "PlaceRotationZ".
  for (const KInput* k = b.tool.inputs.First(); k; k = k->Next())
    if (k->parameter->control == KCT_Transformation) {
      EXPECT_EQ(k->component, parts) << "type 2 makes parts 0 to 6";
      ++parts;
    }
  EXPECT_EQ(parts, 7);
}

// Each transformation type makes its parts in a fixed order. Both "all" types make eleven inputs,
// position and rotation make seven, and scale alone or rotation alone make four.
TEST(KToolInputsTest, TransformationTypesChooseTheirParts) {
  struct Row {
    KTransformationType type;
    std::vector<std::string> suffixes;
  };
  const std::vector<std::string> position{"PositionX", "PositionY", "PositionZ"};
  const std::vector<std::string> rotation{"RotationOrder", "RotationX", "RotationY", "RotationZ"};
  const std::vector<std::string> scale{"ScaleLock", "ScaleX", "ScaleY", "ScaleZ"};
  for (const Row& row :
       {Row{KTT_All, Join(Join(position, rotation), scale)}, Row{KTT_AllToo, Join(Join(position, rotation), scale)},
        Row{KTT_PositionRotation, Join(position, rotation)}, Row{KTT_Scale, scale}, Row{KTT_Rotation, rotation}}) {
    // An effect that declares only one transformation, named "T", of the row's type.
    class One : public KEffectThreads {
     public:
      explicit One(KTransformationType type) {
        parameters.AddTransformation(&t, KParameterValue::DefaultTransformation(), "T", KId("Trns"), 0, type);
      }
      void F(int, int, KImage*, KImage*) override {}
      KTransformation t;
    } effect(row.type);
    Built b(&effect);
    std::vector<std::string> made;
    // The transformation's inputs are "T" followed by the part, so every ID starting with T other
    // than "Trails" is one of them.
    for (const std::string& id : b.Ids())
      if (id[0] == 'T' && id != "Trails") made.push_back(id.substr(1));
    EXPECT_EQ(made, row.suffixes) << row.type;
    if (row.type == KTT_Scale) {
      // The scale lock is a checkbox on by default that notifies, without the 0 to 1 limits of
      // Checkbox.
      ExpectAttrs(b.In("TScaleLock"), Typed(CLSID_DataType_Number, CLSID_InputControl_Checkbox) +
                                          std::vector<TagItem>{{INP_Default, 1.0}, {INP_DoNotifyChanged, 1}});
    }
  }
}

TEST(KToolInputsTest, WarpEffectGetsUnderSamplingFilteringEdgesAndMask) {
  ToyWarp effect;
  Built b(&effect);
  // A warp effect gets channels, under-sampling, filtering, edges and a mask, but no supersampling
  // or pre-divide.
  EXPECT_EQ(b.Ids(),
            (std::vector<std::string>{"Red", "Green", "Blue", "Alpha", "Undersampleresolution", "Filtering", "Edges",
                                      "WarpMask", "Trails", "Fade", "Reset", "Domultithreading", "Image"}));
  // A whole-number slider from 1, with a scale up to 16.
  ExpectAttrs(
      b.In("Undersampleresolution"),
      Typed(CLSID_DataType_Number, CLSID_InputControl_Slider) +
          std::vector<TagItem>{{INP_Default, 1.0}, {INP_MinAllowed, 1.0}, {INP_MaxScale, 16.0}, {INP_IntegerOnly, 1}});
  ExpectAttrs(b.In("Filtering"), Choice(1.0, {"None", "Pixel", "Area"}));
  ExpectAttrs(b.In("Edges"), Choice(0.0, {"Black", "Wrap", "Duplicate"}));
  ExpectAttrs(b.In("WarpMask"), {{LINK_DataType, CLSID_DataType_Mask}, {kConnection, -1000}, {INP_Required, 0}});
  // The declared sub-pixel sampling is answered by the filtering input of the warp kind.
  const KInput* last = static_cast<const KInput*>(b.tool.inputs.Last());
  ASSERT_NE(last, nullptr);
  // The last record is the warp's filtering input.
  EXPECT_EQ(last->input, b.In("Filtering"));
}

TEST(KToolInputsTest, TimeEffectGetsAnInputOfFramesAndItsDeclaredStandardInputs) {
  ToyThreads effect;
  Built b(&effect);
  // A time effect gets the standard tail first, then its declared standard inputs, and last an
  // image input named "Input".
  EXPECT_EQ(b.Ids(), Join(kStandardTail, {"Subpixelsampling", "Colorspace", "Input"}));
  // The frames input asks the host for three frames and is not required.
  ExpectAttrs(b.In("Input"), {{LINK_DataType, CLSID_DataType_Image},
                              {LINK_Main, 1},
                              {kConnection, -1},
                              {INP_Required, 0},
                              {INP_FrameCount, 3}});
  EXPECT_TRUE(b.tool.timeFlag);
  ExpectAttrs(b.In("Subpixelsampling"), Checkbox(0.0));
  // Eight colour spaces, default the first, notifying on change.
  ExpectAttrs(b.In("Colorspace"), Choice(0.0, {"RGB", "HLS", "YUV", "YIQ", "CMY", "HSV", "XYZ", "LAB"}) + kNotify);
  // The declared default 0 switches multi-threading off, through the input's value.
  EXPECT_EQ(NumberValue(b.In("Domultithreading")), 0.0);
  // Each SetValue entry on "Domultithreading" overwrites the flag, so the last such entry decides.
  bool setUnset = false;
  for (const JournalEntry& e : Journal::Entries(JournalEntry::SetValue))
    if (e.Object == b.In("Domultithreading")) setUnset = e.Time == -2000000000.0;
  EXPECT_TRUE(setUnset);
  // Filtering found the sub-pixel input; the unknown code 14 got no input and no record.
  int standard = 0;
  // Every record of this effect is standard; there are four, though "Colorspace" and
  // "Subpixelsampling" are the only declared inputs that appear.
  for (const KInput* k = b.tool.inputs.First(); k; k = k->Next()) {
    ASSERT_EQ(k->parameter->control, KCT_Standard);
    ++standard;
  }
  EXPECT_EQ(standard, 4);
  // The second record answers the declared filtering with the sub-pixel input.
  EXPECT_EQ(static_cast<const KInput*>(b.tool.inputs.First()->next)->input, b.In("Subpixelsampling"));
}

TEST(KToolInputsTest, SourceResizeAndOptionalImagesChangeTheStandardSet) {
  {
    ToySource effect;
    Built b(&effect);
    // A source effect gets only the channels and multi-threading: no trails, no image input.
    EXPECT_EQ(b.Ids(), (std::vector<std::string>{"Red", "Green", "Blue", "Alpha", "Domultithreading"}));
    ASSERT_EQ(b.op->GetOutputs().size(), 1u);
    // The source operator's own image output is number 1, so the declared number is 2.
    ExpectAttrs(b.op->GetOutputs()[0], {{LINK_DataType, CLSID_DataType_Number}, {LINK_Main, 2}});
    EXPECT_STREQ(b.op->GetOutputs()[0]->GetID().Text(), "Level");
    EXPECT_STREQ(b.op->GetOutputs()[0]->GetName(), "Level (dB)");
    // The second output record of the effect points at the host output.
    EXPECT_EQ(effect.outputs.First()->Next()->output, b.op->GetOutputs()[0]);
  }
  {
    ToyResize effect;
    Built b(&effect);
    // A resize effect gets supersampling, filter size and pre-divide, but no channels and no
    // trails.
    EXPECT_EQ(b.Ids(), (std::vector<std::string>{"Supersampling", "Supersamplingfiltersize", "PreDividePostMultiply",
                                                 "Domultithreading", "Image"}));
  }
  {
    ToyOptional effect;
    Built b(&effect);
    // An optional image makes the main input not required.
    ExpectAttrs(b.In("Image"),
                {{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}, {kConnection, -1}, {INP_Required, 0}});
  }
}

TEST(KToolInputsTest, NumberTextAndDataEffectsGetTheirOutputs) {
  struct Row {
    KEffect* effect;
    const char* name;
    ID type;
  };
  ToyNumber number;
  ToyText text;
  ToyData data;
  // Each of these effects has one output, named and identified as in the row, and, with no image
  // output, no image input.
  for (const Row& row : {Row{&number, "Number", CLSID_DataType_Number}, Row{&text, "Output", CLSID_DataType_Text},
                         Row{&data, "Output", kDataType}}) {
    Built b(row.effect);
    SCOPED_TRACE(row.name);
    ASSERT_EQ(b.op->GetOutputs().size(), 1u);
    const Output* out = b.op->GetOutputs()[0];
    EXPECT_STREQ(out->GetName(), row.name);
    EXPECT_STREQ(out->GetID().Text(), row.name);
    ExpectAttrs(out, {{LINK_DataType, row.type}, {LINK_Main, 1}});
    // The effect's first output record points at the host's output.
    EXPECT_EQ(row.effect->FirstOutput()->output, out);
    EXPECT_EQ(b.op->FindInput("Image"), nullptr) << "no image output, no image input";
  }
  Built b(&data);
  ExpectAttrs(b.In("Data"), {{LINK_DataType, kDataType}, {INP_Required, 0}, {kConnection, -1}, {LINK_Main, 1}});
  // The temporary Built lives to the end of this full statement, so the input it returns stays
  // valid while its attributes are checked.
  ExpectAttrs(
      Built(&number).In("Steps"),
      Typed(CLSID_DataType_Number, CLSID_InputControl_Screw) +
          std::vector<TagItem>{{INP_Default, 4.0}, {INP_MinAllowed, 0.0}, {INP_MaxScale, 100.0}, {INP_IntegerOnly, 1}});
}

// ---------------------------------------------------------------- finding, showing, setting

TEST(KToolInputsTest, RecordsFindInputsByTheirDeclaredIds) {
  ToyPixel pixel;
  Built b(&pixel);
  const KInputList& list = b.tool.inputs;
  // Records are found by declared ID; each tint channel carries its index as component, so "TinG"
  // is 1 and "TinA" is 3.
  EXPECT_EQ(list.FindInput(KId("Cntr"))->input, b.In("Center"));
  EXPECT_EQ(list.FindInput(KId("TinG"))->input, b.In("TintGreen"));
  EXPECT_EQ(list.FindInput(KId("TinG"))->component, 1);
  EXPECT_EQ(list.FindInput(KId("TinA"))->component, 3);
  // The coordinates of a 3D point answer to one ID, which finds the first of them.
  EXPECT_EQ(list.FindInput(KId("Spot"))->input, b.In("SpotX")) << "further coordinates answer to the main id";
  // A number finds the numbered main input; 0 finds nothing.
  EXPECT_EQ(list.FindInput(2)->input, b.In("ExtraImage")) << "a numbered main input by its number";
  EXPECT_EQ(list.FindInput(KId("Nope")), nullptr);
  EXPECT_EQ(list.FindInput(0), nullptr);

  ToyPosition position;
  Built p(&position);
  // The transformation's ID finds its first part, "PlacePositionX".
  EXPECT_EQ(p.tool.inputs.FindInput(KId("BdEn"))->input, p.In("BandEnd"));
  EXPECT_EQ(p.tool.inputs.FindInput(KId("Plce"))->input, p.In("PlacePositionX"));
}

TEST(KToolInputsTest, HidingA3DPointHidesItsThreeCoordinatesAndNothingElse) {
  ToyPixel effect;
  Built b(&effect);
  // Hiding the point hides all three inputs. The viewer control is hidden only through "SpotX", so
  // "SpotY" has no INP_PreviewVisible tag and reads the default -1.
  b.tool.inputs.SetVisibility(KId("Spot"), false);
  for (const char* id : {"SpotX", "SpotY", "SpotZ"}) EXPECT_FALSE(b.In(id)->IsVisible()) << id;
  EXPECT_EQ(b.In("SpotX")->GetAttrs().GetInt(INP_PreviewVisible, -1), 0) << "its viewer control too";
  EXPECT_EQ(b.In("SpotY")->GetAttrs().GetInt(INP_PreviewVisible, -1), -1);
  b.tool.inputs.SetVisibility(KId("Spot"), true);
  for (const char* id : {"SpotX", "SpotY", "SpotZ"}) EXPECT_TRUE(b.In(id)->IsVisible()) << id;
}

// Texts keep their line count and colours their control number in the same field; hiding one
// of them must not reach other parameters that happen to share the number.
TEST(KToolInputsTest, HidingATextOrAColourTouchesOnlyThatInput) {
  ToyPixel effect;
  Built b(&effect);
  // "Title" and "Subtitle" must stay apart even though each keeps its line count in the field that
  // colours use for their control number.
  b.tool.inputs.SetVisibility(KId("Titl"), false);
  EXPECT_FALSE(b.In("Title")->IsVisible());
  EXPECT_TRUE(b.In("Subtitle")->IsVisible());
  b.tool.inputs.SetVisibility(KId("TinR"), false);
  EXPECT_FALSE(b.In("TintRed")->IsVisible());
  EXPECT_TRUE(b.In("TintGreen")->IsVisible());
  EXPECT_TRUE(b.In("Caption")->IsVisible());
  // An unknown ID must not fail; nothing is checked afterwards.
  b.tool.inputs.SetVisibility(KId("Nope"), false);
}

TEST(KToolInputsTest, ValuesAndNamesReachTheInputs) {
  ToyPixel effect;
  Built b(&effect);
  KParameterValue value;
  // One value holds all kinds at once. Each input takes the field of its own kind: "Count" the
  // number, "Center" the point, "Caption" the text.
  value.value = 7.0f;
  value.point = KVector2(0.3f, 0.4f);
  value.text.Set("fresh");
  b.tool.inputs.SetValue(KId("Cont"), value, 12.0f);
  b.tool.inputs.SetValue(KId("Cntr"), value, 12.0f);
  b.tool.inputs.SetValue(KId("Capt"), value, 12.0f);
  // Counted here, so the two calls below must add no SetValue entry.
  const size_t before = Journal::Entries(JournalEntry::SetValue).size();
  b.tool.inputs.SetValue(2, value, 12.0f);            // an image parameter: nothing
  b.tool.inputs.SetValue(KId("Flip"), value, 12.0f);  // a checkbox: nothing
  EXPECT_EQ(Journal::Entries(JournalEntry::SetValue).size(), before);

  EXPECT_EQ(NumberValue(b.In("Count")), 7.0);
  Parameter* point = b.In("Center")->GetValueAt(TIME_UNDEFINED);
  ASSERT_NE(dynamic_cast<Point*>(point), nullptr);
  EXPECT_NEAR(static_cast<Point*>(point)->X, 0.3, 1e-6);
  EXPECT_NEAR(static_cast<Point*>(point)->Y, 0.4, 1e-6);
  point->Recycle();
  Parameter* text = b.In("Caption")->GetValueAt(TIME_UNDEFINED);
  ASSERT_NE(dynamic_cast<Text*>(text), nullptr);
  EXPECT_STREQ(static_cast<Text*>(text)->Value.c_str(), "fresh");
  text->Recycle();

  value.text.Set("Size");
  // Renaming changes only the shown name; the ID stays.
  b.tool.inputs.SetName(KId("Rads"), value);
  EXPECT_STREQ(b.In("Radius")->GetName(), "Size");
  EXPECT_STREQ(b.In("Radius")->GetID().Text(), "Radius");
}

TEST(KToolInputsTest, ShowInputsShowsAndHidesEveryRecordedInput) {
  ToyPosition effect;
  Built b(&effect);
  b.tool.ShowInputs(false);
  for (const KInput* k = b.tool.inputs.First(); k; k = k->Next()) EXPECT_FALSE(k->input->IsVisible());
  // Standard inputs have no records, so ShowInputs leaves them as they are.
  EXPECT_TRUE(b.In("Red")->IsVisible()) << "standard inputs are not recorded";
  b.tool.ShowInputs(true);
  for (const KInput* k = b.tool.inputs.First(); k; k = k->Next()) EXPECT_TRUE(k->input->IsVisible());
}

// ---------------------------------------------------------------- without a host, and in parallel

TEST(KToolInputsTest, WithoutAHostNothingIsMadeOrRecorded) {
  ToyPixel effect;
  KTool alone;
  // Without a host operator, no input or output is made and no record is kept. The control page is
  // still marked as added.
  alone.AddEffectInputs(&effect);
  EXPECT_TRUE(alone.inputs.Empty());
  EXPECT_EQ(alone.mainOutput, nullptr);
  EXPECT_TRUE(alone.controlPageAdded);
  EXPECT_EQ(alone.AddInputVX(KPS_Image, 1.0f), nullptr);

  // On a bare input set, the set is kept as the host but still no record is made.
  Inputs3D set(nullptr, ScriptVal(), TagList());
  KTool onSet;
  onSet.AddEffectInputs(&set, &effect);
  EXPECT_EQ(onSet.hostInputs, &set);
  EXPECT_TRUE(onSet.inputs.Empty());

  KTool none;
  // A null effect leaves the tool without an effect, and no control page is marked.
  none.AddEffectInputs(static_cast<KEffect*>(nullptr));
  EXPECT_EQ(none.effect, nullptr);
  EXPECT_FALSE(none.controlPageAdded);
}

TEST(KToolInputsTest, StandardCodesOutsideTheTableGiveNoInput) {
  ToyPixel effect;
  Built b(&effect);
  const size_t count = b.op->GetInputs().size();
  // Standard codes outside the table, 14 and -1, make nothing.
  EXPECT_EQ(b.tool.AddInputVX(KParameterStandard(14), 0.0f), nullptr);
  EXPECT_EQ(b.tool.AddInputVX(KParameterStandard(-1), 0.0f), nullptr);
  // A code whose inputs already exist returns the first of them instead of adding more.
  EXPECT_EQ(b.tool.AddInputVX(KPS_RGBA, 0.0f), b.In("Red")) << "an existing slot answers";
  EXPECT_EQ(b.op->GetInputs().size(), count);
}

// Tools are built wherever the host creates them; two threads building at once must each get
// the IDs of their own labels.
TEST(KToolInputsTest, ToolsBuiltOnTwoThreadsAtOnceGetTheirOwnIds) {
  ToyPixel reference;
  Built expected(&reference);
  // The IDs of one build on this thread are what every build on either thread must give.
  const std::vector<std::string> ids = expected.Ids();
  auto build = [&ids](int rounds, int* mismatches) {
    for (int i = 0; i < rounds; ++i) {
      ToyPixel effect;
      // Each round builds on its own operator without a document, and each thread counts only into
      // its own integer.
      ThreadedOperator op(nullptr, ScriptVal(), TagList());
      KTool tool;
      tool.AddEffectInputs(&op, &effect);
      std::vector<std::string> got;
      for (const Input* input : op.GetInputs()) got.push_back(input->GetID().Text());
      if (got != ids) ++*mismatches;
    }
  };
  int first = 0, second = 0;
  // Two threads of 300 rounds each build at the same time; any round with different IDs counts as
  // a mismatch.
  std::thread a(build, 300, &first), c(build, 300, &second);
  a.join();
  c.join();
  EXPECT_EQ(first + second, 0);
}
