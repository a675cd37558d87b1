// The catalogue rows of the number, text and data tools: names, help, output type, time flag, the
// data tile and host flags, and tools made through their factories.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <string>

#include "FactorySupport.h"
#include "RegistryEntryText.h"
#include "VXF_Talvix.h"
#include "VXF_ThreadedOperator.h"

using namespace Dovado;
using namespace RegistryText;

namespace {

// Number and text tools, each with and without the time flag, and data tools. The kind alone
// decides the expected class kind, time flag, output type and tile.
enum class Kind { kNumber, kNumberTime, kText, kTextTime, kData };

// One expected registry entry; all text fields are compared exactly against the entry's tags.
struct Row {
  const char* id;
  const char* className;
  const char* category;
  const char* shortName;
  const char* name;
  const char* help;
  Kind kind;
};

// The id and the class name differ in the image and region data-create rows, for example
// VX_DataCFromImageCreate against VX_DataFromImageCreate. So the id is only the lookup key, and
// the class name is checked as its own tag.
const Row kRows[] = {
    {"VessikLantry.VX_NumberBeat", "VX_NumberBeat", "Talvix", "Beat", "Beat",
     "Pulse your animation in sync with the beat of your music", Kind::kNumberTime},
    {"VessikLantry.VX_NumberColorSwitchboard", "VX_NumberColorSwitchboard", "Talvix", "CSw", "Color Switcher",
     "Color Switcher", Kind::kNumber},
    {"VessikLantry.VX_NumberRandom", "VX_NumberRandom", "Talvix", "Rnd", "Random",
     "Random Number", Kind::kNumberTime},
    {"VessikLantry.VX_TextFormula", "VX_TextFormula", "Talvix", "Frm", "Formula",
     "Text formula allows numeric values to be used within text fields, or combines several texts (such as timecode, flow name, ...)", Kind::kText},
    {"VessikLantry.VX_TextFromFile", "VX_TextFromFile", "Talvix", "FrFl", "From file",
     "Retrieve text from file", Kind::kTextTime},
    {"VessikLantry.VX_TextJuggle", "VX_TextJuggle", "Talvix", "Jgl", "Juggle",
     "Juggle text (characters, words, lines) around", Kind::kText},
    {"VessikLantry.VX_TextWrite", "VX_TextWrite", "Talvix", "Wri", "Write",
     "Easy writing of text", Kind::kText},
    {"VessikLantry.VX_DataCopy", "VX_DataCopy", "Talvix\\Data", "dCop", "dCopy",
     "Copy channels", Kind::kData},
    {"VessikLantry.VX_DataDelete", "VX_DataDelete", "Talvix\\Data", "dDel", "dDelete",
     "Data Delete", Kind::kData},
    {"VessikLantry.VX_DataGrow", "VX_DataGrow", "Talvix\\Data", "dGro", "dGrow",
     "Data Grow", Kind::kData},
    {"VessikLantry.VX_DataInfo", "VX_DataInfo", "Talvix\\Data", "dInf", "dInfo",
     "Data Info", Kind::kData},
    {"VessikLantry.VX_DataMath", "VX_DataMath", "Talvix\\Data", "dMat", "dMath",
     "Data Math", Kind::kData},
    {"VessikLantry.VX_DataMerge", "VX_DataMerge", "Talvix\\Data", "dMrg", "dMerge",
     "Data Merge", Kind::kData},
    {"VessikLantry.VX_DataRemap", "VX_DataRemap", "Talvix\\Data", "dRMp", "dRemap",
     "Data Remap", Kind::kData},
    {"VessikLantry.VX_DataSelect", "VX_DataSelect", "Talvix\\Data", "dSel", "dSelect",
     "Data Select", Kind::kData},
    {"VessikLantry.VX_DataSetConstant", "VX_DataSetConstant", "Talvix\\Data", "dSCon", "dSet Constant",
     "Set Constant Data", Kind::kData},
    {"VessikLantry.VX_DataSetManual", "VX_DataSetManual", "Talvix\\Data", "dSMan", "dSet Manual",
     "Set Data Manually, one by one", Kind::kData},
    {"VessikLantry.VX_DataSetRamp", "VX_DataSetRamp", "Talvix\\Data", "dSRam", "dSet Ramp",
     "Set data to follwow a ramp or gradient between 2 values", Kind::kData},
    {"VessikLantry.VX_DataSetRandom", "VX_DataSetRandom", "Talvix\\Data", "dSRa", "dSet Random",
     "Set/add random data", Kind::kData},
    {"VessikLantry.VX_DataSort", "VX_DataSort", "Talvix\\Data", "dSor", "dSort",
     "Data Sorting", Kind::kData},
    {"VessikLantry.VX_DataTool", "VX_DataTool", "Talvix\\Data", "dTl", "dTool",
     "Data Tools", Kind::kData},
    {"VessikLantry.VX_DataTransform", "VX_DataTransform", "Talvix\\Data", "dXf", "dTransform",
     "Data Transform", Kind::kData},
    {"VessikLantry.VX_DataChannelsCreate", "VX_DataChannelsCreate", "Talvix\\Data Create", "dChC", "dChannels Create",
     "Create data channels", Kind::kData},
    {"VessikLantry.VX_DataCFromImageCreate", "VX_DataFromImageCreate", "Talvix\\Data Create", "dImaC", "dFrom Image Create",
     "Sample Image", Kind::kData},
    {"VessikLantry.VX_DataCFromImageHistogramkCreate", "VX_DataFromImageHistogramCreate", "Talvix\\Data Create", "dIAnC", "dFrom Image Analyzer Create",
     "Sample image and format data", Kind::kData},
    {"VessikLantry.VX_DataCFromImagePackCreate", "VX_DataFromImagePackCreate", "Talvix\\Data Create", "dIPaC", "dFrom Image Pack Create",
     "Sample image using packing method", Kind::kData},
    {"VessikLantry.VX_DataCFromRegion3DCreate", "VX_DataFromRegion3DCreate", "Talvix\\Data Create", "dFReC", "dFrom Region Create",
     "Sample Region", Kind::kData},
    {"VessikLantry.VX_DataLoaderCreate", "VX_DataLoaderCreate", "Talvix\\Data Create", "dLoa", "dLoader Create",
     "Load data", Kind::kData},
    {"VessikLantry.VX_DataPatternCreate", "VX_DataPatternCreate", "Talvix\\Data Create", "dPatC", "dPattern Create",
     "Create a pattern", Kind::kData},
};

}  // namespace

// All rows are checked in one loop; SCOPED_TRACE tells the rows apart on failure.
TEST(CatalogueData, EntriesCarryTheirNamesTypesAndFlags) {
  // The row count is pinned at 29, so a row dropped from or added to the table fails here before
  // any entry is looked at.
  EXPECT_EQ(sizeof kRows / sizeof kRows[0], 29u);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.id);
    const Registry* entry = ClassRegistry.Find(ID(r.id));
    // A missing entry stops the test, leaving the later rows unchecked.
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> pairs = Pairs(*entry);
    EXPECT_TRUE(Has(pairs, TextPair(REG_ClassName, r.className)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_Category, r.category)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_ShortName, r.shortName)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_Name, r.name)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_Help, r.help)));
    // Data rows differ from number and text rows in class kind, output type and tile, so the flag
    // is computed once per row.
    const bool data = r.kind == Kind::kData;
    // Data tools carry class kind 3; number and text tools, with or without time, carry 5.
    EXPECT_TRUE(Has(pairs, IntPair(REG_ClassKind, data ? 3 : 5)));
    // The flag is expected on kNumberTime and kTextTime rows only, such as VX_NumberBeat and
    // VX_TextFromFile, and never on a data row.
    EXPECT_EQ(Has(pairs, IntPair(REG_TimeDependent, 1)), r.kind == Kind::kNumberTime || r.kind == Kind::kTextTime);
    // Unlike the creation catalogue, every row here has the same parent.
    EXPECT_EQ(entry->GetParent(), &VX_ThreadedOperator::Reg);
    // A data tool's output type is checked through its text id. Number and text types are compared
    // against the host's own type constants.
    const ID type = entry->GetOutputType();
    if (data)
      EXPECT_STREQ(type.Text(), "VessikLantry.VX_DataParameter");
    else if (r.kind == Kind::kNumber || r.kind == Kind::kNumberTime)
      EXPECT_TRUE(type == CLSID_DataType_Number);
    else
      EXPECT_TRUE(type == CLSID_DataType_Text);
    // Only data tools have a tile colour: VX_DataCopy must return one, and VX_NumberBeat must
    // return null.
    EXPECT_EQ(entry->GetTileColor() != nullptr, data);
  }
}

// Each tool is made and freed through its factory.
TEST(CatalogueData, FactoriesMakeToolsThatGiveEverythingBack) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.id);
    const Registry* entry = ClassRegistry.Find(ID(r.id));
    ASSERT_NE(entry, nullptr);
    // The shared check takes the registry entry itself, so the factory under test is the one
    // registered, not one named here.
    FactorySupport::ExpectFactoryGivesEverythingBack(*entry);
  }
}
