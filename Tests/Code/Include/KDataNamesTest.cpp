/*
 * Tests of the name helpers used to pick channels: trimming spaces, telling real names from
 * placeholders, wildcard matching with * and ?, and filtering a name against a comma-separated
 * list of patterns. The filter cases show the list being split at commas, each entry trimmed, and
 * the same case-sensitive wildcard match applied to it.
 */
#include "KDataNames.h"

#include <gtest/gtest.h>

#include <string>

using Str = Dovado::StringT<char>;

TEST(KDataNamesTest, CleanSpacesRemovesOnlyTheSpaceCharacter) {
  // Only ' ' is trimmed, so a leading tab survives; std::string and Str inputs behave alike.
  EXPECT_EQ(KStringCleanSpaces(std::string("  x y  ")), "x y");
  EXPECT_EQ(KStringCleanSpaces(std::string("   ")), "");
  EXPECT_EQ(KStringCleanSpaces(std::string("\tx ")), "\tx");
  EXPECT_EQ(KStringCleanSpaces(Str(" a ")), "a");
}

TEST(KDataNamesTest, NameIsOkUnlessEmptyOrAPlaceholder) {
  EXPECT_FALSE(KDataNameIsOk(""));
  // A name whose trimmed text starts with '#' is a placeholder, while a '#' later in the name is
  // accepted.
  EXPECT_FALSE(KDataNameIsOk("  #x"));
  EXPECT_FALSE(KDataNameIsOk("#value3"));
  EXPECT_FALSE(KDataNameIsOk("\t#x"));  // the host trim takes tabs as well
  EXPECT_TRUE(KDataNameIsOk("x#"));
  EXPECT_TRUE(KDataNameIsOk("pos"));
}

TEST(KDataNamesTest, WildcardMatch) {
  // '*' matches any run of characters and '?' matches exactly one, with case counting. In the rows
  // with a doubled star, "**" is expected to fail on "" even though "*" passes.
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"a*", "a", true},       {"a**", "a", false},     {"*", "", true},         {"?", "", false},
      {"?", "x", true},        {"p?s", "pos", true},    {"p?s", "ps", false},    {"P*", "pos", false},
      {"*s", "pos", true},     {"*o*", "pos", true},    {"*x*", "pos", false},   {"", "", true},
      {"", "a", false},        {"abc", "abc", true},    {"abc", "abcd", false},  {"a*c", "ac", true}, {"a*c", "a", false},
      {"a*c", "abc", true},    {"**", "a", true},       {"**", "", false},       {"a*b**", "ab", false},
      {"*?", "a", true},       {"*?", "", false},       {"a?*", "ab", true},
  };
  for (const auto& c : cases) EXPECT_EQ(KMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(KDataNamesTest, ManyStarsDoNotStallTheMatch) {
  // Trying every offset for every star would take on the order of 1e14 steps here.
  const std::string text(200, 'a');
  // The text has no 'b', so naive backtracking would try every split of the 200 'a's among the
  // sixteen stars before failing; this test passes in reasonable time only if the matcher avoids
  // that.
  EXPECT_FALSE(KMatch("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", text.c_str()));
  EXPECT_TRUE(KMatch("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", text.c_str()));
}

// The cases show that an empty list selects only the empty name, that ",," yields only empty
// entries, and that spaces inside an entry such as "a b" are kept.
TEST(KDataNamesTest, FilterSelectsChannelNames) {
  const struct {
    const char* name;
    const char* names;
    bool in;
  } cases[] = {
      {"pos", "p*", true},        {"pos", " x , p?s ", true}, {"pos", "P*", false},     {"pos", ",,", false},
      {"", "", true},             {"", "*", true},            {"", "a", false},         {"pos", "", false},
      {"pos", "*", true},         {"pos", " pos ", true},     {"pos", "x,y", false},    {"pos", "x,,pos", true},
      {" pos", " pos", true},     {"a b", "a b", true},       {"pos", "po", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KDataNameIsIn(c.name, c.names), c.in) << "'" << c.name << "' by '" << c.names << "'";
}
