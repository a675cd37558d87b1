// The catalogue entries of the "Talvix\Shape" and "Talvix\Shape Create" tools: class name,
// parent, category, names, the shape output type and tile colour, and factories that make tools
// and give everything back.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <string>

#include "FactorySupport.h"
#include "RegistryEntryText.h"
#include "VXF_ThreadedOperator.h"

using namespace Dovado;
using namespace RegistryText;
using FactorySupport::ExpectFactoryGivesEverythingBack;

namespace {

// One expected registry record: the ID to look up, and the text that the entry's class name,
// category, short name, name and help pairs must carry.
struct ShapeEntry {
  const char* id;
  // Compared with REG_ClassName as written. It is not always the ID's suffix: the spiral row
  // expects VX_ShapeSpiral under the ID ending in VX_ShapeSpiralCreate.
  const char* className;
  const char* category;
  const char* shortName;
  const char* name;
  const char* help;
};

// Twelve rows sit under "Talvix\\Shape" and four under "Talvix\\Shape Create". The loop below
// checks every row against the same parent, class kind, output type, tile and flag pairs, so only
// the text fields differ from row to row.
const ShapeEntry kShapeEntries[] = {
    {"VessikLantry.VX_ShapeBoolean", "VX_ShapeBoolean", "Talvix\\Shape", "sBol", "sBoolean",
     "Combines shapes by union, difference or intersection"},
    {"VessikLantry.VX_ShapeKill", "VX_ShapeKill", "Talvix\\Shape", "sKil", "sKill", "Shape Kill"},
    {"VessikLantry.VX_ShapeMerge", "VX_ShapeMerge", "Talvix\\Shape", "sMrg", "sMerge", "Shape Merge"},
    {"VessikLantry.VX_ShapeOffset", "VX_ShapeOffset", "Talvix\\Shape", "sOff", "sOffset", "Shape Offset"},
    {"VessikLantry.VX_ShapeResample", "VX_ShapeResample", "Talvix\\Shape", "sRes", "sResample", "Shape Resample"},
    {"VessikLantry.VX_ShapeShading", "VX_ShapeShading", "Talvix\\Shape", "sSha", "sShading", "Apply Shading to shape"},
    {"VessikLantry.VX_ShapeSmooth", "VX_ShapeSmooth", "Talvix\\Shape", "sSmo", "sSmooth", "Shape Smooth"},
    {"VessikLantry.VX_ShapeTools", "VX_ShapeTools", "Talvix\\Shape", "sTls", "sTools", "Shape Tools"},
    {"VessikLantry.VX_ShapeTransform", "VX_ShapeTransform", "Talvix\\Shape", "sXf", "sTransform", "Shape Transform"},
    {"VessikLantry.VX_ShapeTriangulate", "VX_ShapeTriangulate", "Talvix\\Shape", "sTri", "sTriangulate",
     "Shape Triangulate"},
    {"VessikLantry.VX_ShapeWriteOn", "VX_ShapeWriteOn", "Talvix\\Shape", "sWri", "sWriteOn", "Shape WriteOn"},
    {"VessikLantry.VX_ShapeZigZag", "VX_ShapeZigZag", "Talvix\\Shape", "sZZ", "sZigZag", "Shape ZigZag"},
    {"VessikLantry.VX_ShapeChartCreate", "VX_ShapeChartCreate", "Talvix\\Shape Create", "sChaC", "sChart Create",
     "Shape Chart Create"},
    {"VessikLantry.VX_ShapePrimitiveCreate", "VX_ShapePrimitiveCreate", "Talvix\\Shape Create", "sPriC",
     "sPrimitive Create", "Shape Primitive Create"},
    {"VessikLantry.VX_ShapeSpiralCreate", "VX_ShapeSpiral", "Talvix\\Shape Create", "sSpiC", "sSpiral Create",
     "Shape Spiral Create"},
    {"VessikLantry.VX_ShapeTraceCreate", "VX_ShapeTraceCreate", "Talvix\\Shape Create", "sTraC", "sTrace Create",
     "Shape Trace Create"},
};

// The exact text PtrPair must give for the tile colour pair. The shape operators and Shape Render
// are both compared against this one string.
const std::string kTile = "tile 187,11,139,255 / 0,0,0,255";

// Looks the ID up in ClassRegistry and gives null when nothing is registered under it. Callers
// assert on null before dereferencing.
const Registry* Entry(const char* id) { return ClassRegistry.Find(ID(id)); }

}  // namespace

// Each row's pairs must contain every listed pair. Has checks membership only, so extra pairs or a
// different order do not fail here.
TEST(CatalogueShape, ShapeToolsAreShapeEntries) {
  for (const ShapeEntry& t : kShapeEntries) {
    // All rows run inside one test, so the trace names the row's ID in every failure message.
    SCOPED_TRACE(t.id);
    const Registry* entry = Entry(t.id);
    // ASSERT_NE returns from the whole test body, so a missing entry also stops the rows after it.
    ASSERT_NE(entry, nullptr);
    // The entry is rendered as strings, so each expected pair is built with the same
    // TextPair/PtrPair/IntPair helpers and compared as text.
    const std::vector<std::string> pairs = Pairs(*entry);
    for (const std::string& pair :
         {TextPair(REG_ClassName, t.className), PtrPair(REG_ParentClassID, "parent VX_ThreadedOperator"),
          IntPair(REG_ClassKind, 3), TextPair(REG_OutputType, "VessikLantry.VX_ShapeParameter"),
          PtrPair(REG_TileColor, kTile), IntPair(REG_Flag3E, 0), TextPair(REG_Category, t.category),
          TextPair(REG_ShortName, t.shortName), TextPair(REG_Name, t.name), TextPair(REG_Help, t.help),
          IntPair(REG_Flag03, 1), IntPair(REG_Flag17, 1), IntPair(REG_Flag19, 1)})
      EXPECT_TRUE(Has(pairs, pair)) << pair;
    // Goes beyond the parent pair's text: the parent link must point at the very registry object
    // VX_ThreadedOperator::Reg.
    EXPECT_EQ(entry->GetParent(), &VX_ThreadedOperator::Reg);
    // Runs the shared FactorySupport check on this entry's factory.
    ExpectFactoryGivesEverythingBack(*entry);
  }
}

// Shape Render makes an image from its shape input: a source entry, still with the shape tile.
TEST(CatalogueShape, ShapeRenderIsTheOneShapeSourceEntry) {
  // Shape Render has its own ID outside kShapeEntries and is checked on its own, with class kind
  // 11 and a source pair in place of the operator pairs.
  const Registry* entry = Entry("VessikLantry.VX_ShapeRender");
  ASSERT_NE(entry, nullptr);
  const std::vector<std::string> pairs = Pairs(*entry);
  for (const std::string& pair :
       {TextPair(REG_ClassName, "VX_ShapeRender"), PtrPair(REG_ParentClassID, "parent VX_SourceOperator"),
        IntPair(REG_ClassKind, 11), IntPair(REG_Source1, 1), PtrPair(REG_TileColor, kTile),
        TextPair(REG_Category, "Talvix\\Shape"), TextPair(REG_ShortName, "sRen"), TextPair(REG_Name, "sRender"),
        TextPair(REG_Help, "Render out the shape to an image")})
    EXPECT_TRUE(Has(pairs, pair)) << pair;
  // These two checks separate the source entry from the operators: it must not carry the shape
  // output type or the Flag03 pair that every kShapeEntries row carries.
  EXPECT_FALSE(Has(pairs, TextPair(REG_OutputType, "VessikLantry.VX_ShapeParameter")));
  EXPECT_FALSE(Has(pairs, IntPair(REG_Flag03, 1)));
  // The parent must be the exact VX_SourceOperator registry object, not only a pair that names it.
  EXPECT_EQ(entry->GetParent(), &VX_SourceOperator::Reg);
  ExpectFactoryGivesEverythingBack(*entry);
}
