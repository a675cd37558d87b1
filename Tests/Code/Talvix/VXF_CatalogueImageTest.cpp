// The registry entries of the image tools of this group: names, category, kind of entry and the
// factory that makes and frees each tool.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Registry.h>
#include <Dovado/Tags.h>

#include <string>

#include "FactorySupport.h"
#include "VXF_Talvix.h"
#include "VXF_ThreadedOperator.h"

using namespace Dovado;

namespace {

// The field order differs from the other catalogue tables: the category comes after the help, and
// time is a plain bool.
struct Row {
  const char* id;
  const char* className;
  const char* shortName;
  const char* name;
  const char* help;
  const char* category;
  bool time;
};

// This is the category of every row but VX_Relight.
const char kPixel[] = "Talvix\\Image Pixel";

// VX_Average is the only row marked as depending on time.
const Row kRows[] = {
    {"VessikLantry.VX_Average", "VX_Average", "Avr", "Average", "Average", kPixel, true},
    {"VessikLantry.VX_Beams", "VX_Beams", "Bms", "Beams", "Beams", kPixel, false},
    {"VessikLantry.VX_Bevel", "VX_Bevel", "Bvl", "Bevel", "Bevel", kPixel, false},
    {"VessikLantry.VX_Border", "VX_Border", "Brd", "Border", "Border", kPixel, false},
    {"VessikLantry.VX_ChannelShifter", "VX_ChannelShifter", "ChS", "Channel Shifter", "Channel Shifter", kPixel,
     false},
    {"VessikLantry.VX_Combine", "VX_Combine", "Com", "Combine", "Combine", kPixel, false},
    {"VessikLantry.VX_CutAndBleed", "VX_CutAndBleed", "CnB", "Cut and Bleed", "Cut and Bleed", kPixel, false},
    {"VessikLantry.VX_Deflicker", "VX_Deflicker", "Dfl", "Deflicker", "Deflicker", kPixel, false},
    {"VessikLantry.VX_Eat", "VX_Eat", "Eat", "Eat", "Eats out the edges of an image", kPixel, false},
    {"VessikLantry.VX_Extrude", "VX_Extrude", "Extr", "Extrude", "Extrude", kPixel, false},
    {"VessikLantry.VX_MapFilter", "VX_MapFilter", "Map", "Map Filter", "Map Filter", kPixel, false},
    {"VessikLantry.VX_MatteCleaner", "VX_MatteCleaner", "MCl", "Matte Cleaner", "Matte Cleaner", kPixel, false},
    {"VessikLantry.VX_Noise", "VX_Noise", "Nse", "Noise", "Noise", kPixel, false},
    {"VessikLantry.VX_Plastic", "VX_Plastic", "Pla", "Plastic", "Put a plastic film over your image", kPixel, false},
    {"VessikLantry.VX_Relight", "VX_Relight", "ReL", "Relight", "Relights based on normal map",
     "Talvix\\Image Create", false},
    {"VessikLantry.VX_Smear", "VX_Smear", "Sme", "Smear", "Smears the image horizontally or vertically", kPixel,
     false},
    {"VessikLantry.VX_Sort", "VX_Sort", "Srt", "Sort", "Sort", kPixel, false},
};

// The tags are scanned for REG_TimeDependent, and its value is ignored. An entry without tags, or
// without this tag, reads as not time-dependent.
bool TimeDependent(const Registry& entry) {
  const TagList& tags = entry.GetTags();
  for (int i = 0; i < tags.Count(); ++i)
    if (tags.At(i).Tag == REG_TimeDependent) return true;
  return false;
}

}  // namespace

// The checks go through the entry's getters rather than through rendered tag text, and the factory
// is checked in the same loop.
TEST(CatalogueImage, EveryToolIsRegisteredWithItsNamesAndMadeByItsFactory) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.id);
    const Registry* entry = ClassRegistry.Find(ID(r.id));
    // A missing entry ends the test, and later rows go unchecked.
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetClassName(), r.className);
    EXPECT_STREQ(entry->GetShortName(), r.shortName);
    EXPECT_STREQ(entry->GetName(), r.name);
    EXPECT_STREQ(entry->GetHelp(), r.help);
    EXPECT_STREQ(entry->GetCategory(), r.category);
    // Both ways are checked: the flag must be absent on the rows marked false as well as present
    // on VX_Average.
    EXPECT_EQ(TimeDependent(*entry), r.time);
    EXPECT_EQ(entry->GetParent(), &VX_ThreadedOperator::Reg);
    // This runs after the registry checks, so a factory fault is reported under the same row
    // trace.
    FactorySupport::ExpectFactoryGivesEverythingBack(*entry);
  }
}
