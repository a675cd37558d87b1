// Every catalogued tool against the product tables: the entry found by its ID has exactly its
// pairs in order, its factory builds the listed algorithm class on the listed operator base, and
// the class's type is linked to that base.
#include <gtest/gtest.h>
#include <cxxabi.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Tags.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "CatalogueTable.h"
#include "KEffect.h"
#include "RegistryEntryText.h"
#include "VXF_Tool.h"

using namespace Dovado;
using namespace RegistryText;
using CatalogueTable::kRows;
using CatalogueTable::Row;
using K = VX_EntryKind;

namespace {

// Turns a std::type_info name into readable C++ text. The buffer from abi::__cxa_demangle is
// malloc-allocated, so unique_ptr frees it with std::free. If the status is non-zero or the result
// is null, the raw mangled name is returned, so the comparison fails readably instead of
// dereferencing null.
std::string Demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type.name();
}

// Throws instead of returning null, so callers can hold a reference. Under gtest the exception
// fails the test that hits it.
const Registry& EntryOf(const char* id) {
  const Registry* entry = ClassRegistry.Find(ID(id));
  if (!entry) throw std::runtime_error(std::string(id) + " is not registered");
  return *entry;
}

// The per-kind parts of an entry. classKind is the REG_ClassKind value. first goes between the
// fixed head and the text tail, and second goes after the tail.
struct Runs {
  int64_t classKind;
  std::vector<std::string> first, second;
};

// Maps a row's kind to its class kind and two runs. For example, kShape gives class kind 3; first
// holds the output type, the tile pair and Flag3E 0; second holds the three flag pairs.
Runs RunsOf(VX_EntryKind kind) {
  const std::vector<std::string> flags{IntPair(REG_Flag03, 1), IntPair(REG_Flag17, 1), IntPair(REG_Flag19, 1)};
  const std::vector<std::string> source{IntPair(REG_Source1, 1), IntPair(REG_Source2, 1), IntPair(REG_Source3, 1)};
  const std::string time = IntPair(REG_TimeDependent, 1);
  const std::string number = TextPair(REG_OutputType, CLSID_DataType_Number.Text());
  const std::string text = TextPair(REG_OutputType, CLSID_DataType_Text.Text());
  // Builds the tile pair from three numbers plus a fixed suffix and puts Flag3E 0 right after it.
  // For example, tile("187,11,139") gives "tile 187,11,139,255 / 0,0,0,255", the same text as
  // kTile in the shape catalogue test.
  const auto tile = [](const char* colour) {
    return std::vector<std::string>{PtrPair(REG_TileColor, std::string("tile ") + colour + ",255 / 0,0,0,255"),
                                    IntPair(REG_Flag3E, 0)};
  };
  // The output-type pair followed by the tile run. This is the order the data, shape and region
  // kinds must show.
  const auto typed = [&](const char* type, const char* colour) {
    return std::vector<std::string>{TextPair(REG_OutputType, type)} + tile(colour);
  };
  // The switch has no default case, so a kind not listed falls through to the final return.
  switch (kind) {
    case K::kImage: return {3, {}, {}};
    case K::kImageTime: return {3, {time}, {}};
    // Source entries get class kind 11 and the three source pairs, with nothing after the text
    // tail.
    case K::kSource: return {11, source, {}};
    case K::kNumber: return {5, {number}, {}};
    case K::kNumberTime: return {5, {number, time}, {}};
    case K::kText: return {5, {text}, {}};
    case K::kTextTime: return {5, {text, time}, {}};
    case K::kData: return {3, typed("VessikLantry.VX_DataParameter", "139,187,11"), flags};
    case K::kShape: return {3, typed("VessikLantry.VX_ShapeParameter", "187,11,139"), flags};
    // Source pairs then the shape tile, with no output type and no flags. This matches what the
    // Shape Render check expects.
    case K::kShapeSource: return {11, source + tile("187,11,139"), {}};
    case K::kRegion: return {3, typed("VessikLantry.VX_Region3DParameter", "11,187,139"), flags};
    case K::kScene3D:
    case K::kDuplicate3D: return {3, {}, flags};
  }
  // Reached only for a kind the switch does not list. It gives class kind 0 and empty runs, so
  // such a row cannot match any real entry.
  return {};
}

// The full ordered list an entry must show: eight head pairs, the kind's first run, six text
// pairs, then the kind's second run. For kImage that is 8 + 0 + 6 = 14 pairs.
std::vector<std::string> ExpectedPairs(const Row& r, const std::string& build, const std::string& url) {
  const Runs runs = RunsOf(r.kind);
  // The eight head pairs are the same for every kind except the class kind, the parent and the
  // script text, which come from the row.
  const std::vector<std::string> head{
      PtrPair(REG_InitFunc, "Operator::RegInit"),     PtrPair(REG_CleanupFunc, "Operator::RegCleanup"),
      IntPair(REG_ClassKind, runs.classKind),         TextPair(REG_Build, build),
      PtrPair(REG_ParentClassID, std::string("parent ") + r.base),
      PtrPair(REG_ScriptInfo, std::string("script 1 ") + r.id), TextPair(REG_ClassName, r.className),
      PtrPair(REG_Factory, "function")};
  // The company is fixed; the URL is passed in from the VX_Color entry, so every entry must carry
  // the same URL.
  const std::vector<std::string> tail{TextPair(REG_Category, r.category), TextPair(REG_Company, "Vessik Lantry"),
                                      TextPair(REG_URL, url),           TextPair(REG_ShortName, r.shortName),
                                      TextPair(REG_Name, r.name),       TextPair(REG_Help, r.help)};
  // Joined in this order because the caller compares whole vectors with EXPECT_EQ.
  return head + runs.first + tail + runs.second;
}

}  // namespace

TEST(CatalogueTable, EveryToolHasExactlyItsPairsInOrder) {
  // Fixes the table size, so a row added or dropped fails here before any entry is compared.
  ASSERT_EQ(CatalogueTable::kRowCount, 157);
  // The build and URL are read from the VX_Color entry rather than written out, so every
  // catalogued entry must carry the same values as that one.
  const std::string build = EntryOf("VessikLantry.VX_Color").GetBuild();
  const std::string url = EntryOf("VessikLantry.VX_Color").GetURL();
  EXPECT_FALSE(url.empty());
  for (const Row& r : kRows) {
    const Registry* entry = ClassRegistry.Find(ID(r.id));
    ASSERT_NE(entry, nullptr) << r.id;
    // Exact vector equality: a missing, extra or reordered pair fails, unlike the membership
    // checks in the shape catalogue test.
    EXPECT_EQ(Pairs(*entry), ExpectedPairs(r, build, url)) << r.id;
    ASSERT_NE(entry->GetParent(), nullptr) << r.id;
    // Checks the registry link itself: the parent entry's own ID text must equal the row's base,
    // beyond the parent pair's printed text.
    EXPECT_STREQ(entry->GetParent()->GetID().Text(), r.base) << r.id;
  }
}

TEST(CatalogueTable, FactoriesBuildTheListedAlgorithmOnTheListedBase) {
  // One document is shared by every row and handed to each factory through the OBJ_Document tag.
  DovadoDoc doc;
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.id);
    const Registry& entry = EntryOf(r.id);
    // Reuser's live counts are taken before the tool is built, so after delete they must return
    // exactly to these values. This catches anything the tool or its effect leaves allocated.
    const int64_t blocks = Reuser::LiveBlocks(), bytes = Reuser::LiveBytes();
    // Called the way the host calls a factory: the entry itself, an empty ScriptVal and the tag
    // list.
    Object* tool = entry.GetFactory()(&entry, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
    ASSERT_NE(tool, nullptr);
    // dynamic_cast<void*> gives the address of the most-derived object, which is where the
    // allocation starts. The block size Reuser holds there must equal SizeOf, so a SizeOf override
    // that reports a base class size fails.
    EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(tool)), tool->SizeOf());
    // typeid on *tool gives the dynamic type, so this checks the class actually built, not the
    // static Object type.
    EXPECT_EQ(Demangled(typeid(*tool)), r.className);
    // The class's type is linked to the operator base its entry names as parent.
    EXPECT_EQ(GetBaseTypeName(typeid(*tool)), r.base);
    // Every catalogued tool must be a KTool with a non-null effect, and the effect's dynamic type
    // must be the row's algorithm class.
    const KTool* kTool = dynamic_cast<KTool*>(tool);
    ASSERT_NE(kTool, nullptr);
    ASSERT_NE(kTool->effect, nullptr);
    EXPECT_EQ(Demangled(typeid(*kTool->effect)), r.algorithm);
    // One row gets an extra check: the VX_ReplaceColor effect must report process type 7.
    if (std::string(r.className) == "VX_ReplaceColor") {
      EXPECT_EQ(kTool->effect->ProcessType(), 7);
    }
    // The tool is deleted through its Object pointer, which runs the dynamic type's destructor
    // before the live counts are compared again.
    delete tool;
    // Blocks and bytes must both match the counts taken before this row's tool was built.
    EXPECT_EQ(Reuser::LiveBlocks(), blocks);
    EXPECT_EQ(Reuser::LiveBytes(), bytes);
  }
}

// The set keeps IDs unique, since insert reports false for a duplicate. Short names must be 2 to 5
// characters long.
TEST(CatalogueTable, TableHoldsNoDuplicateAndShortNamesOfTwoToFiveCharacters) {
  std::set<std::string> ids, shortNames;
  for (const Row& r : kRows) {
    EXPECT_TRUE(ids.insert(r.id).second) << r.id;
    // std::string size counts bytes, so "sZZ" is 3 and "sPriC" is 5.
    const size_t n = std::string(r.shortName).size();
    EXPECT_TRUE(n >= 2 && n <= 5) << r.shortName;
    // Short names are gathered in a set, so after the loop its size equals the row count only if
    // no two rows share one.
    shortNames.insert(r.shortName);
  }
  // Data Create 3D shares Heightfield Create 3D's short name; no catalogued tool shares one.
  EXPECT_EQ(shortNames.size(), 157u);
}
