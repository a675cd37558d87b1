// Input values from text by what the input takes, and values printed as text.
#include <gtest/gtest.h>

#include "Dovado/Dovado.h"
#include "ValueText.h"

using namespace Dovado;

namespace {

TagList Takes(std::initializer_list<ID> types) {
  TagList tags;
  for (const ID& type : types) tags.Add(LINK_DataType, type);
  return tags;
}

struct ValueCase {
  const char* Text;
  bool Quoted;
  const char* Printed;  // null: refused
};

void Check(Input& input, const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    std::string error;
    Parameter* p = ValueFromText(input, c.Text, c.Quoted, error);
    if (!c.Printed) {
      EXPECT_EQ(p, nullptr) << input.GetID().Text() << " took " << c.Text;
      EXPECT_NE(error.find(input.GetID().Text()), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(p, nullptr) << input.GetID().Text() << ": " << error;
    EXPECT_TRUE(input.Accepts(p));
    EXPECT_EQ(ValueToText(p), c.Printed) << input.GetID().Text() << " from " << c.Text;
    p->Recycle();
  }
}

TEST(ValueText, ReadsWhatEachKindOfInputTakes) {
  Input number(nullptr, "Number", "Number", Takes({CLSID_DataType_Number}));
  Check(number, {{"2.5", false, "2.5"}, {"-1e3", false, "-1000"}, {"0.1", false, "0.1"}, {"abc", false, nullptr},
                 {"1.5x", false, nullptr}, {"inf", false, nullptr}, {"nan", false, nullptr}, {"1e999", false, nullptr},
                 {"", false, nullptr}, {"12", true, nullptr}});

  TagList choiceTags = Takes({CLSID_DataType_Number});
  for (const char* item : {"Low", "low", "High"}) choiceTags.Add(INP_ItemName, item);
  Input choice(nullptr, "Choice", "Choice", choiceTags);
  // Exact names first, then ignoring case; whole indexes from 0.
  Check(choice, {{"low", false, "1"}, {"LOW", false, "0"}, {"high", false, "2"}, {"2", false, "2"}, {"3", false, nullptr},
                 {"1.5", false, nullptr}, {"-1", false, nullptr}, {"Medium", false, nullptr}});

  Input point(nullptr, "Center", "Center", Takes({CLSID_DataType_Point}));
  Check(point, {{"0.5,-2", false, "0.5,-2"}, {"1", false, nullptr}, {"1,", false, nullptr}, {"a,b", false, nullptr}});

  Input text(nullptr, "Label", "Label", Takes({CLSID_DataType_Text}));
  Check(text, {{"two words", true, "two words"}, {"12", false, "12"}, {"", true, ""}});

  Input id(nullptr, "Order", "Order", Takes({CLSID_DataType_ID}));
  Check(id, {{"XZY", false, "XZY"}, {"XZY", true, nullptr}});

  // An input taking numbers and texts reads a number unless the text is quoted.
  Input either(nullptr, "Either", "Either", Takes({CLSID_DataType_Number, CLSID_DataType_Text}));
  Check(either, {{"7", false, "7"}, {"7", true, "7"}, {"seven", false, "seven"}});

  Input image(nullptr, "Image", "Image", Takes({CLSID_DataType_Image}));
  Check(image, {{"a.png", false, nullptr}, {"a.png", true, nullptr}});
}

// Limits a plug-in gives as floats (0.001 and 0.9, stored as 0.001000000047 and 0.8999999762)
// and one given as a double (0.1): a typed value that rounds to a float limit lies within it,
// and a warning writes the limits as "info" does.
TEST(ValueText, ClampWarningsCompareInTheLimitsOwnPrecision) {
  TagList floatTags = Takes({CLSID_DataType_Number});
  floatTags.Add(INP_MinAllowed, double(0.001f));
  floatTags.Add(INP_MaxAllowed, double(0.9f));
  Input floatLimits(nullptr, "Distance", "Distance", floatTags);
  TagList doubleTags = Takes({CLSID_DataType_Number});
  doubleTags.Add(INP_MinAllowed, 0.1);
  Input doubleLimit(nullptr, "Share", "Share", doubleTags);
  struct Case {
    Input* Target;
    double Typed;
    const char* Warning;  // empty: none
    double Kept;
  } const cases[] = {
      {&floatLimits, 0.001, "", double(0.001f)},  // the float limit typed as decimal
      {&floatLimits, 0.9, "", double(0.9f)},
      {&floatLimits, 0.5, "", 0.5},
      {&floatLimits, 0.0009999, "input \"Distance\": 0.0009999 is outside its hard limits 0.001..0.9, set to 0.001",
       double(0.001f)},
      {&floatLimits, 0.95, "input \"Distance\": 0.95 is outside its hard limits 0.001..0.9, set to 0.9",
       double(0.9f)},
      {&floatLimits, -1e300, "input \"Distance\": -1e+300 is outside its hard limits 0.001..0.9, set to 0.001",
       double(0.001f)},
      // 0.0999999999 rounds to the float nearest 0.1, but this limit is a double.
      {&doubleLimit, 0.0999999999, "input \"Share\": 0.0999999999 is outside its hard limits 0.1.., set to 0.1", 0.1},
      {&doubleLimit, 0.1, "", 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    AutoNumber typed(c.Typed);
    EXPECT_EQ(ClampWarning(*c.Target, typed), c.Warning);
    c.Target->SetValue(typed, TIME_UNDEFINED);
    Parameter* kept = c.Target->GetValueAt(0.0);
    ASSERT_NE(dynamic_cast<Number*>(kept), nullptr);
    EXPECT_EQ(static_cast<Number*>(kept)->Value, c.Kept);
    kept->Recycle();
  }
}

TEST(ValueText, PrintsCurvesAndMissingValues) {
  std::string error;
  LookUpTable* curve = CurveFromText({"0,0", "0.5,0.8", "1,1"}, error);
  ASSERT_NE(curve, nullptr) << error;
  EXPECT_EQ(ValueToText(curve), "0,0 0.5,0.8 1,1");
  curve->Recycle();
  EXPECT_EQ(CurveFromText({"0,0", "half"}, error), nullptr);
  EXPECT_NE(error.find("half"), std::string::npos);
  EXPECT_EQ(ValueToText(nullptr), "(none)");
}

}  // namespace
