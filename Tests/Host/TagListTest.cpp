/*
 * Exercises TagList, a list of tag and value pairs held as 64-bit words, where the tag decides how
 * a value is stored and read. Typed getters convert between integers and doubles, and they fall
 * back to the caller's default for absent tags and null values. A raw pair array ends at a 0,0
 * pair and is either read in place or copied. Repeatable tags gather every added value in order
 * while other tags keep the latest. A chained list is searched after the list's own pairs, and
 * copies own their texts and flatten the chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Dovado/TagList.h"
#include "Dovado/Tags.h"

using namespace Dovado;

namespace {

constexpr uint32_t kInt = 0x10001234;
constexpr uint32_t kDouble = 0x20001234;
constexpr uint32_t kText = 0x30001234;
constexpr uint32_t kPtr = 0x60001234;
constexpr uint32_t kID = 0x80001234;
constexpr uint32_t kRepInt = 0x18001234;
constexpr uint32_t kRepText = 0x38001234;

TEST(TagList, ValuesAreEncodedByTheTagsKind) {
  int object = 0;
  const TagList tags{{kInt, 42},
                     {kDouble, 0.5},
                     {kText, "hello"},
                     {kPtr, static_cast<const void*>(&object)},
                     {kID, ID("Some.ID")},
                     {IMG_XScale, 2},        // an integer in a double tag still means 2.0
                     {IMG_Width, 640.9},     // a double in an integer tag is truncated
                     {IMG_Height, true}};
  EXPECT_EQ(tags.GetInt(kInt), 42);
  EXPECT_EQ(tags.Get(kDouble), uint64_t(TagDouble(0.5)));
  EXPECT_EQ(tags.GetDouble(kDouble), 0.5);
  EXPECT_STREQ(tags.GetText(kText), "hello");
  EXPECT_EQ(tags.GetPtr(kPtr), &object);
  EXPECT_EQ(tags.GetID(kID), ID("Some.ID"));
  EXPECT_EQ(tags.GetDouble(IMG_XScale), 2.0);
  // Get returns the raw word. For a double tag it equals TagDouble of the value even when an
  // integer was given.
  EXPECT_EQ(tags.Get(IMG_XScale), uint64_t(TagDouble(2.0)));
  EXPECT_EQ(tags.GetInt(IMG_Width), 640);
  // true in an integer tag reads as 1.
  EXPECT_EQ(tags.GetInt(IMG_Height), 1);
  // A word encoded beforehand is kept as it is.
  EXPECT_EQ((TagList{{kDouble, TagDouble(0.75)}}.GetDouble(kDouble)), 0.75);
  EXPECT_EQ(TagList().Add(kDouble, TagDouble(-3.0)).GetDouble(kDouble), -3.0);
  // Typed reads convert between the two number kinds.
  EXPECT_EQ(tags.GetDouble(kInt), 42.0);
  // 0.5 read as an integer truncates to 0.
  EXPECT_EQ(tags.GetInt(kDouble), 0);
}

TEST(TagList, AbsentTagsAndNullValuesGiveTheDefault) {
  const TagList tags{{kText, static_cast<const char*>(nullptr)}, {kPtr, static_cast<const void*>(nullptr)}};
  EXPECT_FALSE(tags.Has(kInt));
  EXPECT_EQ(tags.GetInt(kInt, -7), -7);
  EXPECT_EQ(tags.GetDouble(kDouble, 1.5), 1.5);
  // A null text or pointer still counts as present (Has is true) but reads as the default.
  EXPECT_STREQ(tags.GetText(kText, "def"), "def");
  int fallback = 0;
  EXPECT_EQ(tags.GetPtr(kPtr, &fallback), &fallback);
  EXPECT_EQ(tags.GetID(kID, ID("x")), ID("x"));
  EXPECT_TRUE(tags.Has(kText));
}

TEST(TagList, DoubleWordsThatAreNotNumbersDoNotBreakIntegerReads) {
  const TagList tags{{kDouble, std::nan("")}, {0x20000001, 1e300}, {0x20000002, -1e300}};
  // NaN read as an integer gives 0, not the caller's 5, because the tag is present. Doubles beyond
  // the range saturate to the int64 limits.
  EXPECT_EQ(tags.GetInt(kDouble, 5), 0);
  EXPECT_EQ(tags.GetInt(0x20000001), INT64_MAX);
  EXPECT_EQ(tags.GetInt(0x20000002), INT64_MIN);
}

TEST(TagList, RawArraysEndAtTheZeroPair) {
  // The 0,0 pair ends the array, so kText after it is never seen and Count is 2.
  const uint64_t pairs[] = {kInt, 3, kDouble, TagDouble(-0.25), 0, 0, kText, 99};
  const TagList borrowed(pairs, false);
  const TagList copied(pairs, true);
  for (const TagList* tags : {&borrowed, &copied}) {
    EXPECT_EQ(tags->Count(), 2);
    EXPECT_EQ(tags->GetInt(kInt), 3);
    EXPECT_EQ(tags->GetDouble(kDouble), -0.25);
    EXPECT_FALSE(tags->Has(kText));
  }
  // A null array gives an empty list, whether it is borrowed or copied.
  EXPECT_EQ(TagList(nullptr, false).Count(), 0);
  EXPECT_FALSE(TagList(nullptr, true).Has(kInt));
}

TEST(TagList, RepeatableTagsCollectEveryValueOthersKeepOne) {
  TagList tags;
  // The four IMG_Channel adds are all kept in order. Of the two kInt adds only the later 2 stays,
  // so Count is 4 + 1 = 5.
  tags.Add(IMG_Channel, 2).Add(IMG_Channel, 1).Add(IMG_Channel, 0).Add(IMG_Channel, 3);
  tags.Add(kInt, 1).Add(kInt, 2);
  EXPECT_EQ(tags.GetAll(IMG_Channel), (std::vector<uint64_t>{2, 1, 0, 3}));
  EXPECT_EQ(tags.GetAll(kInt), (std::vector<uint64_t>{2}));
  EXPECT_EQ(tags.Count(), 5);
  tags.Add(0, 5);  // 0 only ends raw arrays
  EXPECT_EQ(tags.Count(), 5);
  // Remove drops every value of a repeatable tag at once.
  tags.Remove(IMG_Channel);
  EXPECT_TRUE(tags.GetAll(IMG_Channel).empty());
  // Set replaces all earlier values even for a repeatable tag, leaving only 6.
  tags.Set(TagItem(kRepInt, 4)).Set(TagItem(kRepInt, 6));
  EXPECT_EQ(tags.GetAll(kRepInt), (std::vector<uint64_t>{6}));
}

TEST(TagList, ChainedListsAreSearchedAfterTheirOwnPairs) {
  TagList tail{{kInt, 1}, {kDouble, 2.5}, {kRepText, "c"}};
  TagList head{{kInt, 9}, {kRepText, "a"}, {kRepText, "b"}};
  head.Chain(&tail);
  // Head's own kInt 9 hides tail's 1, and kDouble exists only in tail. GetAll gathers head's two
  // texts before tail's, so the third is "c".
  EXPECT_EQ(head.GetInt(kInt), 9);
  EXPECT_EQ(head.GetDouble(kDouble), 2.5);
  const std::vector<uint64_t> texts = head.GetAll(kRepText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(texts[2]), "c");
  // A page list: one ID chained to an empty list.
  const TagList empty;
  TagList page{{PAGE_ChapterID, ID("Chapter")}};
  page.Chain(&empty);
  EXPECT_EQ(page.GetID(PAGE_ChapterID), ID("Chapter"));
  EXPECT_FALSE(page.Has(PAGE_Title));
}

TEST(TagList, CopiesOwnTheirTextsAndFlattenTheChain) {
  char label[] = "first label";
  char idText[] = "Temp.ID";
  TagList copy;
  {
    TagList tail{{kRepText, static_cast<const char*>(label)}};
    TagList head{{kText, static_cast<const char*>(label)}, {kID, ID(idText)}};
    head.Chain(&tail);
    // The copy is taken inside the block, so head and tail are gone and the source texts are
    // overwritten before the checks.
    copy = head;
  }
  std::memset(label, 'x', sizeof label - 1);
  std::memset(idText, 'y', sizeof idText - 1);
  EXPECT_STREQ(copy.GetText(kText), "first label");
  EXPECT_EQ(copy.GetID(kID), ID("Temp.ID"));
  // The copy has no chain because tail's pair was brought into the copy itself.
  EXPECT_EQ(copy.GetChain(), nullptr);
  ASSERT_EQ(copy.GetAll(kRepText).size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(copy.GetAll(kRepText)[0]), "first label");
  // Texts added to a list that owns its texts are copied too; moving keeps them valid.
  std::string later = "added";
  copy.Add(kRepText, later.c_str());
  later = "changed";
  TagList moved(std::move(copy));
  EXPECT_STREQ(reinterpret_cast<const char*>(moved.GetAll(kRepText)[1]), "added");
  EXPECT_STREQ(moved.GetText(kText), "first label");
}

TEST(TagList, ListsOverBorrowedArraysKeepTextPointers) {
  const char* text = "literal";
  // TagText stores the pointer as the word. A list over a borrowed array hands back that same
  // pointer, not a copy.
  const uint64_t pairs[] = {kText, TagText(text), 0, 0};
  TagList tags(pairs, false);
  EXPECT_EQ(tags.GetText(kText), text);
  tags.Add(kInt, 5);  // appending copies the pairs out of the borrowed array first
  EXPECT_EQ(tags.GetText(kText), text);
  EXPECT_EQ(tags.Count(), 2);
  // The append left the borrowed array unchanged, so a new list over it still counts one pair.
  EXPECT_EQ(TagList(pairs, false).Count(), 1);
}

}  // namespace
