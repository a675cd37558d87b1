// The catalogue's registry entries, read back through the host's class list: every kind of entry
// with its exact pairs in order, the three colour tools, their factories, and an entry that
// fails while it is built.
#include "VXF_Talvix.h"

#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Tags.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "RegistryEntryText.h"
#include "VXF_ThreadedOperator.h"

using namespace Dovado;
using namespace RegistryText;

namespace {

// Looks the id up in the host's class registry and throws when it is missing. A test that names an
// unregistered id then fails with that id in its message instead of dereferencing null.
const Registry& Entry(const char* id) {
  const Registry* entry = ClassRegistry.Find(ID(id));
  if (!entry) throw std::runtime_error(std::string(id) + " is not registered");
  return *entry;
}

// The colour entry's build text is the reference that every expected entry is compared against.
// The build-string test checks that other entries carry the same text.
std::string BuildOfCatalogue() { return Entry("VessikLantry.VX_Color").GetBuild(); }
std::string URLOfCatalogue() { return Entry("VessikLantry.VX_Color").GetURL(); }

// Builds the eight pairs every tool entry starts with, in the order Pairs reports them. The class
// kind is the only number that varies; for example, KindCases passes 3 for image entries and 11
// for source entries.
std::vector<std::string> Head(int64_t kind, const std::string& parent, const std::string& id,
                              const std::string& className) {
  return {PtrPair(REG_InitFunc, "Operator::RegInit"), PtrPair(REG_CleanupFunc, "Operator::RegCleanup"),
          IntPair(REG_ClassKind, kind), TextPair(REG_Build, BuildOfCatalogue()),
          PtrPair(REG_ParentClassID, "parent " + parent), PtrPair(REG_ScriptInfo, "script 1 " + id),
          TextPair(REG_ClassName, className), PtrPair(REG_Factory, "function")};
}

// Builds the six text pairs that follow an entry's kind-specific run. Company and URL are the same
// for every entry; only category and the three names vary.
std::vector<std::string> Tail(const std::string& category, const std::string& shortName, const std::string& name,
                              const std::string& help) {
  return {TextPair(REG_Category, category), TextPair(REG_Company, "Vessik Lantry"), TextPair(REG_URL, URLOfCatalogue()),
          TextPair(REG_ShortName, shortName), TextPair(REG_Name, name), TextPair(REG_Help, help)};
}

// ---- A tool row of every kind ----

struct RowTool {};

const char* RowCategory() { return "Tests\\Registry"; }
// A query for neither the short name nor the display name gets the help text.
const char* RowName(KProcessNameType which) {
  return which == KPN_ShortName ? "Tst" : which == KPN_DisplayName ? "Row Tool" : "Checks the entry";
}
// Throws on any name query, so entering a row that uses it fails partway through building its
// entry.
const char* ThrowingName(KProcessNameType) { throw std::runtime_error("no name"); }
// Gives the row a factory, so its entry carries a factory pair. The tests never call it.
Object* RowFactory(const Registry*, const ScriptVal&, const TagList&) { return nullptr; }

// The statics a catalogue line makes, for one test row.
struct TestRow {
  ID classID;
  ScriptInfoT<RowTool> scriptInfo;
  // The host is expected to fill in and register this very object, not a copy. A lookup of the
  // row's id therefore points into the TestRow.
  Registry reg;
  VX_ToolRow row;

  // Members initialise in declaration order: classID exists before scriptInfo reads its text, and
  // before row takes the addresses of classID, scriptInfo and reg. Reordering the fields would
  // hand out pointers to members not yet built.
  TestRow(const char* id, VX_EntryKind kind, const char* (*name)(KProcessNameType) = RowName)
      : classID(id, true),
        scriptInfo(1, classID.Text(), "", ""),
        row{"RowTool",           kind,        &classID,   &scriptInfo, &reg, &RowFactory, &typeid(RowTool),
            &VX_ThreadedOperator::ClassID, &typeid(VX_ThreadedOperator), &RowCategory, name} {}
};

// The three tile colours are compared only as text, inside the expected pairs.
const std::string kData = "tile 139,187,11,255 / 0,0,0,255";
const std::string kShape = "tile 187,11,139,255 / 0,0,0,255";
const std::string kRegion = "tile 11,187,139,255 / 0,0,0,255";

// firstRun holds the pairs expected between Head and Tail, and secondRun the pairs after Tail.
// classKind is the kind Head receives.
struct KindCase {
  VX_EntryKind kind;
  int64_t classKind;
  std::vector<std::string> firstRun, secondRun;
};

// A tile colour pair is always followed by REG_Flag3E set to 0.
std::vector<std::string> Tile(const std::string& colour) {
  return {PtrPair(REG_TileColor, colour), IntPair(REG_Flag3E, 0)};
}

// Puts the output type first and then the two tile pairs, so a data, shape or region entry's first
// run has three pairs.
std::vector<std::string> Typed(const char* outputType, const std::string& colour) {
  return std::vector<std::string>{TextPair(REG_OutputType, outputType)} + Tile(colour);
}

// The time variants append REG_TimeDependent after the output type; kNumberTime's first run, for
// example, is number then time. kShapeSource puts the source pairs before the shape tile. Only
// data, shape, region, scene and duplicate kinds have a second run: the three flag pairs.
std::vector<KindCase> KindCases() {
  const std::vector<std::string> flags{IntPair(REG_Flag03, 1), IntPair(REG_Flag17, 1), IntPair(REG_Flag19, 1)};
  const std::vector<std::string> source{IntPair(REG_Source1, 1), IntPair(REG_Source2, 1), IntPair(REG_Source3, 1)};
  const std::string time = IntPair(REG_TimeDependent, 1);
  const std::string number = TextPair(REG_OutputType, "Number"), text = TextPair(REG_OutputType, "Text");
  return {
      {VX_EntryKind::kImage, 3, {}, {}},
      {VX_EntryKind::kImageTime, 3, {time}, {}},
      {VX_EntryKind::kSource, 11, source, {}},
      {VX_EntryKind::kNumber, 5, {number}, {}},
      {VX_EntryKind::kNumberTime, 5, {number, time}, {}},
      {VX_EntryKind::kText, 5, {text}, {}},
      {VX_EntryKind::kTextTime, 5, {text, time}, {}},
      {VX_EntryKind::kData, 3, Typed("VessikLantry.VX_DataParameter", kData), flags},
      {VX_EntryKind::kShape, 3, Typed("VessikLantry.VX_ShapeParameter", kShape), flags},
      {VX_EntryKind::kShapeSource, 11, source + Tile(kShape), {}},
      {VX_EntryKind::kRegion, 3, Typed("VessikLantry.VX_Region3DParameter", kRegion), flags},
      {VX_EntryKind::kScene3D, 3, {}, flags},
      {VX_EntryKind::kDuplicate3D, 3, {}, flags},
  };
}

TEST(CatalogueEntry, EveryKindHasExactlyItsPairsInOrder) {
  int n = 0;
  for (const KindCase& c : KindCases()) {
    // The counter gives every case an id of its own, Kind0, Kind1 and so on, so no case can find
    // an entry that an earlier case entered.
    const std::string id = "RegistryTest.Kind" + std::to_string(n++);
    TestRow test(id.c_str(), c.kind);
    // Stops at the first failed entry, since the following Entry call would throw for an id that
    // never entered.
    ASSERT_TRUE(VX_EnterTool(test.row)) << id;
    const Registry& entry = Entry(id.c_str());
    // Address equality shows that the registry holds the row's own Registry object.
    EXPECT_EQ(&entry, &test.reg);
    // Comparing whole vectors checks both the order of the pairs and that no extra pair appears:
    // Head, first run, Tail, then second run.
    EXPECT_EQ(Pairs(entry), Head(c.classKind, "VX_ThreadedOperator", id, "RowTool") + c.firstRun +
                                Tail("Tests\\Registry", "Tst", "Row Tool", "Checks the entry") + c.secondRun)
        << id;
  }
}

// Both rows are built before either is entered, and stderr is captured only around the failing
// call, so the message must come from that call.
TEST(CatalogueEntry, AnEntryThatThrowsIsLeftOutAndTheNextOneEnters) {
  TestRow failing("RegistryTest.Throws", VX_EntryKind::kImage, &ThrowingName);
  TestRow next("RegistryTest.AfterThrow", VX_EntryKind::kImage);
  testing::internal::CaptureStderr();
  // VX_EnterTool reports the thrown exception by returning false rather than letting it escape.
  EXPECT_FALSE(VX_EnterTool(failing.row));
  const std::string message = testing::internal::GetCapturedStderr();
  // The next row must still enter after the failure.
  EXPECT_TRUE(VX_EnterTool(next.row));
  // The failing id leaves nothing behind in the registry.
  EXPECT_EQ(ClassRegistry.Find(ID("RegistryTest.Throws")), nullptr);
  EXPECT_EQ(ClassRegistry.Find(ID("RegistryTest.AfterThrow")), &next.reg);
  EXPECT_NE(message.find("RegistryTest.Throws"), std::string::npos) << message;
}

// ---- The catalogue's own tools ----

struct ToolCase {
  const char* id;
  const char* className;
  const char* shortName;
  const char* name;
  const char* help;
};

const ToolCase kColorTools[] = {
    {"VessikLantry.VX_Color", "VX_Color", "Col", "Color", "Simple tool for easy fading to a certain color"},
    {"VessikLantry.VX_HueSaturation", "VX_HueSaturation", "HSL", "Hue/Saturation",
     "A simple color correcting tool, operating in HLS color space"},
    {"VessikLantry.VX_Invert", "VX_Invert", "Inv", "Invert", "Invert color, luminance or hue"},
    {"VessikLantry.VX_MatchColor", "VX_MatchColor", "MaC", "Match Color", "Color matching"},
    {"VessikLantry.VX_Recolor", "VX_Recolor", "ReCo", "Recolor", "Simple replacement of uniform colors"},
    {"VessikLantry.VX_ReplaceColor", "VX_ReplaceColor", "Rpl", "Replace Color",
     "This color correcting tool replaces a certain color range with another"},
    {"VessikLantry.VX_Threshold", "VX_Threshold", "Thr", "Threshold", "Clips the color in reference to the threshold"},
};

// A colour tool has class kind 3 and neither a first nor a second run, so its entry is exactly
// Head followed by Tail.
TEST(Catalogue, ColourToolsArePlainImageEntries) {
  for (const ToolCase& t : kColorTools) {
    const Registry& entry = Entry(t.id);
    EXPECT_EQ(Pairs(entry), Head(3, "VX_ThreadedOperator", t.id, t.className) +
                                Tail("Talvix\\Image Color", t.shortName, t.name, t.help))
        << t.id;
    ASSERT_NE(entry.GetParent(), nullptr) << t.id;
    // The parent must be the threaded operator's own Registry object, compared by address.
    EXPECT_EQ(entry.GetParent(), &VX_ThreadedOperator::Reg);
  }
}

// The tools of the menu category "Talvix\Image".
const ToolCase kImageTools[] = {
    {"VessikLantry.VX_BoundingBox", "VX_BooundingBox", "BBox", "Bounding Box", "Bounding Box"},
    {"VessikLantry.VX_ColorMap", "VX_ColorMap", "CMap", "Color Map", "Place map in color regions"},
    {"VessikLantry.VX_Dither", "VX_Dither", "Dtr", "Dither",
     "Reduces the number of bits for each color channel and creates a 'logical noise' doing it"},
};

// Besides checking the pairs, each factory is called with a document tag. The resulting tool must
// be a threaded operator whose block matches SizeOf and is freed on delete.
TEST(Catalogue, ImageToolsArePlainImageEntriesMadeByTheirFactories) {
  DovadoDoc doc;
  for (const ToolCase& t : kImageTools) {
    const Registry& entry = Entry(t.id);
    EXPECT_EQ(Pairs(entry), Head(3, "VX_ThreadedOperator", t.id, t.className) +
                                Tail("Talvix\\Image", t.shortName, t.name, t.help))
        << t.id;
    EXPECT_EQ(entry.GetParent(), &VX_ThreadedOperator::Reg);
    // Taking the live counts just before the factory call lets the later comparison show that
    // deleting the tool frees exactly what making it allocated.
    const int64_t blocks = Reuser::LiveBlocks(), bytes = Reuser::LiveBytes();
    Object* tool = entry.GetFactory()(&entry, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
    ASSERT_NE(tool, nullptr) << t.id;
    // dynamic_cast<void*> gives the start of the most-derived object, which is where the block
    // begins. Its size must equal SizeOf.
    EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(tool)), tool->SizeOf()) << t.id;
    EXPECT_NE(dynamic_cast<VX_ThreadedOperator*>(tool), nullptr) << t.id;
    delete tool;
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << t.id;
    EXPECT_EQ(Reuser::LiveBytes(), bytes) << t.id;
  }
}

// "Built: Mmm dd yyyy", the day in two characters (" 4" or "14"). Checked by hand: <regex> alone
// made this the slowest test file to compile.
bool IsBuildString(const std::string& text) {
  // The text must be "Built: " plus exactly 11 characters: month 3, space, day 2, space, year 4.
  // For "Built: Dec  4 2026", date[4] is a space and date[5] is '4', so the day passes.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string prefix = "Built: ";
  // Checking the length first keeps every index up to date[10] inside the string.
  if (text.size() != prefix.size() + 11 || text.compare(0, prefix.size(), prefix) != 0) return false;
  const char* date = text.c_str() + prefix.size();
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  bool month = false;
  for (const char* name : kMonths) month = month || std::strncmp(date, name, 3) == 0;
  // The day is accepted as a space and then 1 to 9, or as a first digit 1 to 3 followed by any
  // digit. So "04" fails on its leading zero, " 0" fails on its zero, and "41" fails on its first
  // digit.
  const bool day = (date[4] == ' ' && date[5] >= '1' && date[5] <= '9') ||
                   (date[4] >= '1' && date[4] <= '3' && digit(date[5]));
  return month && date[3] == ' ' && day && date[6] == ' ' && digit(date[7]) && digit(date[8]) &&
         digit(date[9]) && digit(date[10]);
}

TEST(Catalogue, BuildStringIsMonthDayInTwoCharactersAndYear) {
  // The bad strings fail in turn on: a trailing space (length 19), a month not in the list, a
  // zero-padded day, a zero day, a first day digit above 3, a letter in the year, and a missing
  // colon.
  for (const char* bad : {"Built: Dec 14 2026 ", "Built: Dez 14 2026", "Built: Dec 04 2026", "Built: Dec  0 2026",
                          "Built: Dec 41 2026", "Built: Dec 14 20x6", "Built Dec 14 2026"})
    EXPECT_FALSE(IsBuildString(bad)) << bad;
  EXPECT_TRUE(IsBuildString("Built: Dec  4 2026"));
  const std::string build = BuildOfCatalogue();
  EXPECT_TRUE(IsBuildString(build)) << build;
  // A tool, an operator base and a parameter type all carry the same build text.
  for (const char* id : {"VessikLantry.VX_Invert", "VX_ThreadedOperator", "VessikLantry.VX_DataParameter"})
    EXPECT_EQ(build, Entry(id).GetBuild()) << id;
  EXPECT_FALSE(URLOfCatalogue().empty());
}

// What a factory allocates is what the object says it is, and deleting the tool gives every block
// back.
TEST(Catalogue, FactoriesAllocateSizeOfAndToolsGiveEverythingBack) {
  DovadoDoc doc;
  for (const ToolCase& t : kColorTools) {
    const Registry& entry = Entry(t.id);
    const int64_t blocks = Reuser::LiveBlocks(), bytes = Reuser::LiveBytes();
    // The factory gets the entry it was found under and a document tag. The tool must report that
    // same entry back as its registry.
    Object* tool = entry.GetFactory()(&entry, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
    ASSERT_NE(tool, nullptr) << t.id;
    EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(tool)), tool->SizeOf()) << t.id;
    EXPECT_EQ(tool->GetRegistry(), &entry);
    EXPECT_NE(dynamic_cast<VX_ThreadedOperator*>(tool), nullptr);
    // The class's type is tied to its operator base's.
    EXPECT_NE(GetBaseTypeName(typeid(*tool)).find("VX_ThreadedOperator"), std::string::npos) << t.id;
    delete tool;
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << t.id;
    EXPECT_EQ(Reuser::LiveBytes(), bytes) << t.id;
  }
}

TEST(Catalogue, FactoryWithoutMemoryBuildsNothing) {
  const Registry& entry = Entry("VessikLantry.VX_Invert");
  const int64_t blocks = Reuser::LiveBlocks();
  // With FailAfter(0), the next allocation through the reuser fails. The factory must then return
  // null without leaving a block behind.
  Reuser::FailAfter(0);
  Object* tool = entry.GetFactory()(&entry, ScriptVal(), TagList());
  // Restored straight after the call, so nothing after the factory runs with allocation failing.
  Reuser::FailAfter(-1);
  EXPECT_EQ(tool, nullptr);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

}  // namespace
