// The catalogue rows of the creation, position and time tools: their registry entries (category,
// names, help, kind of entry, parent) and tools made through their factories.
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

// Three kinds of row: image tools, image tools that depend on time, and sources. The tests derive
// each row's expected class kind, time flag and parent from this alone.
enum class Kind { kImage, kImageTime, kSource };

// One expected registry entry. The id is the key looked up in ClassRegistry; every text field must
// match the entry's tag text exactly.
struct Row {
  const char* id;
  const char* className;
  const char* category;
  const char* shortName;
  const char* name;
  const char* help;
  Kind kind;
};

// The help strings are compared verbatim, so a change to any tool's help text has to be copied
// here character for character.
const Row kRows[] = {
    {"VessikLantry.VX_Gradient", "VX_Gradient", "Talvix\\Image Position", "Gra", "Gradient",
     "Creation of gradients: linear, radial and spotlight shapes can be created an combined with the background "
     "image",
     Kind::kImage},
    {"VessikLantry.VX_Contour", "VX_Contour", "Talvix\\Image Position", "Ctr", "Contour",
     "Draws a nice, anti-aliased contour around an image", Kind::kImage},
    {"VessikLantry.VX_ShadeBySample", "VX_ShadeBySample", "Talvix\\Image Position", "Samp", "Shade By Sample",
     "Shade an image bases on the normals", Kind::kImage},
    {"VessikLantry.VX_Pattern", "VX_Pattern", "Talvix\\Image Create", "Pat", "Pattern",
     "Creation of a wild collection of patterns (assuming you think grids are wild)", Kind::kSource},
    {"VessikLantry.VX_Blobs", "VX_Blobs", "Talvix\\Image Create", "Blb", "Blobs", "Blobs", Kind::kSource},
    {"VessikLantry.VX_Lines", "VX_Lines", "Talvix\\Image Create", "Lin", "Lines", "Line patterns", Kind::kSource},
    {"VessikLantry.VX_Shapes", "VX_Shapes", "Talvix\\Image Create", "Shp", "Shapes",
     "Shape patterns; circles, squares, ...", Kind::kSource},
    {"VessikLantry.VX_Generate", "VX_Generate", "Talvix\\Image Create", "Gen", "Generate",
     "Generate noise patterns and such", Kind::kImage},
    {"VessikLantry.VX_SmartFieldStrobe", "VX_SmartFieldStrobe", "Talvix\\Image", "SFS", "Smart Field Strobe",
     "Smart Field Strobe tries to detect motion and only removes fields where there is.", Kind::kImageTime},
    {"VessikLantry.VX_TimeMapper", "VX_TimeMapper", "Talvix\\Image", "TMap", "Time Mapper", "Time Mapper",
     Kind::kImageTime},
    {"VessikLantry.VX_UV", "VX_UV", "Talvix\\Image", "UV", "UV", "UV Tools", Kind::kImage},
    {"VessikLantry.VX_LineAndFill", "VX_LineAndFill", "Talvix\\Image Pixel", "LnF", "Line and Fill",
     "Combine lines or fills easily (They all need to be the same size)", Kind::kImage},
    {"VessikLantry.VX_Seamless", "VX_Seamless", "Talvix\\Image Pixel", "Seam", "Seamless", "Blends edges seamlessly",
     Kind::kImage},
    {"VessikLantry.VX_SeamlessLoop", "VX_SeamlessLoop", "Talvix\\Image Pixel", "SLL", "Seamless Loop",
     "Create seamlessly looping sequences easily", Kind::kImageTime},
};

}  // namespace

// One loop checks all rows, so a single test covers every creation, position and time tool.
TEST(CatalogueCreation, EntriesCarryTheirNamesKindsAndParents) {
  for (const Row& r : kRows) {
    // All rows share one loop, so the trace names the row a failure belongs to.
    SCOPED_TRACE(r.id);
    const Registry* entry = ClassRegistry.Find(ID(r.id));
    // A missing entry ends the whole test here, and the rows after it go unchecked.
    ASSERT_NE(entry, nullptr);
    // The entry's tags are rendered as text once, and each expected pair built by TextPair or
    // IntPair is then looked for among them.
    const std::vector<std::string> pairs = Pairs(*entry);
    EXPECT_TRUE(Has(pairs, TextPair(REG_ClassName, r.className)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_Category, r.category)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_ShortName, r.shortName)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_Name, r.name)));
    EXPECT_TRUE(Has(pairs, TextPair(REG_Help, r.help)));
    // Sources must carry class kind 11 and the other two kinds 3. For example, VX_Pattern expects
    // 11 and VX_Gradient expects 3.
    EXPECT_TRUE(Has(pairs, IntPair(REG_ClassKind, r.kind == Kind::kSource ? 11 : 3)));
    // Comparing with the bool means the flag must be present on time rows and absent on the rest.
    // VX_TimeMapper must have it; VX_UV must not.
    EXPECT_EQ(Has(pairs, IntPair(REG_TimeDependent, 1)), r.kind == Kind::kImageTime);
    // Parents are compared by the address of their registration: VX_SourceOperator for sources,
    // VX_ThreadedOperator for both image kinds.
    EXPECT_EQ(entry->GetParent(), r.kind == Kind::kSource ? &VX_SourceOperator::Reg : &VX_ThreadedOperator::Reg);
  }
}

// The same rows again, each tool made and freed through its registry factory by the shared factory
// check.
TEST(CatalogueCreation, FactoriesMakeToolsThatGiveEverythingBack) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.id);
    const Registry* entry = ClassRegistry.Find(ID(r.id));
    ASSERT_NE(entry, nullptr);
    FactorySupport::ExpectFactoryGivesEverythingBack(*entry);
  }
}
