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
