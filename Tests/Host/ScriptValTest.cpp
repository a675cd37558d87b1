/*
 * Exercises ScriptVal, a value that may be nil, a boolean, an integer, a number, a text or an
 * ordered table, and its text form as read by ScriptValFromText and written by ScriptValToText. A
 * non-const FindKey creates the slot it names and turns the value into a table. A const FindKey
 * only reads, and for a missing key it returns the shared NilValue. The tests cover insertion
 * order, list length from index 1, reads with the caller's defaults and deep copies. They also
 * cover exact round trips through text, errors that name the line and column and leave the target
 * unchanged, large tables and the nesting limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Dovado/ScriptVal.h"

using namespace Dovado;

namespace {

// Collects the table's keys in slot order, read as text. A key that is not a text shows as "?", so
// a wrong key kind makes the comparison fail visibly.
std::vector<std::string> TextKeys(const ScriptVal& table) {
  std::vector<std::string> keys;
  for (int i = 0; i < table.Count(); ++i) keys.push_back(table.KeyAt(i).GetText("?"));
  return keys;
}

TEST(ScriptVal, TablesKeepInsertionOrder) {
  ScriptVal table;
  table.FindKey("Version") = 1u;
  table.FindKey("Type") = "Shape";
  table.FindKey("Alpha") = true;
  table.FindKey("Type") = "Data";  // rewriting keeps the slot's place
  ASSERT_TRUE(table.IsTable());
  EXPECT_EQ(TextKeys(table), (std::vector<std::string>{"Version", "Type", "Alpha"}));
  EXPECT_STREQ(table.FindKey("Type").GetText(), "Data");
  const ScriptVal copy = table;
  EXPECT_EQ(copy, table);
  // Equality also compares key order, so the same three pairs written in another order must not
  // match.
  ScriptVal reordered;
  reordered.FindKey("Type") = "Data";
  reordered.FindKey("Version") = 1u;
  reordered.FindKey("Alpha") = true;
  EXPECT_NE(reordered, table);
}

TEST(ScriptVal, NonConstFindKeyCreatesSlotsConstFindKeyDoesNot) {
  ScriptVal settings;
  const ScriptVal& view = settings;
  // A const lookup of a missing key neither creates a slot nor turns nil into a table. It hands
  // back the single shared NilValue, which is why the addresses below match.
  EXPECT_TRUE(view.FindKey("Missing").IsNil());
  EXPECT_TRUE(settings.IsNil());
  EXPECT_EQ(&view.FindKey("Missing"), &ScriptVal::NilValue());

  // A non-const lookup on nil makes a one-slot table whose slot holds nil until it is assigned.
  // HasKey and Count see that slot even though it has no value.
  ScriptVal& slot = settings.FindKey("Curved");
  EXPECT_TRUE(settings.IsTable());
  EXPECT_TRUE(slot.IsNil());
  EXPECT_TRUE(settings.HasKey("Curved"));
  EXPECT_EQ(settings.Count(), 1);
  // Missing keys read with the caller's defaults.
  EXPECT_TRUE(view.FindKey("Curved").GetBool(true));
  EXPECT_EQ(view.FindKey("X0").GetNumber(0.0), 0.0);

  ScriptVal number(2.5);
  number.FindKey(1) = "x";  // writing a key makes a table of any value
  EXPECT_TRUE(number.IsTable());
  EXPECT_EQ(number.Count(), 1);
}

TEST(ScriptVal, ListsAreIndexedFromOne) {
  ScriptVal list;
  // Keys 1..5 form the list part. The text key n counts toward Count (6) but not toward Size (5).
  for (int i = 1; i <= 5; ++i) list.FindKey(i) = i * 10;
  list.FindKey("n") = 5;
  EXPECT_EQ(list.Size(), 5);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(static_cast<const ScriptVal&>(list).FindKey(3).GetInt(), 30);
  ScriptVal gaps;
  gaps.FindKey(1) = 1;
  gaps.FindKey(3) = 3;
  gaps.FindKey(2);  // a slot without a value does not continue the list
  // Size stops at the first index whose slot has no value. Here 1 is set and 2 is an empty slot,
  // so 3 lies past the end and Size is 1.
  EXPECT_EQ(gaps.Size(), 1);
  // KeyAt past the last slot gives nil rather than failing.
  EXPECT_TRUE(static_cast<const ScriptVal&>(gaps).KeyAt(99).IsNil());
}

TEST(ScriptVal, ReadingConvertsOnlyBetweenNumberKinds) {
  EXPECT_EQ(ScriptVal(3).GetNumber(), 3.0);
  // A double read as an integer truncates toward zero, so -2.75 gives -2. NaN and values beyond
  // the integer range give the default instead.
  EXPECT_EQ(ScriptVal(-2.75).GetInt(), -2);
  EXPECT_EQ(ScriptVal(std::nan("")).GetInt(7), 7);
  EXPECT_EQ(ScriptVal(1e300).GetInt(7), 7);
  // No read converts between texts, numbers and booleans. Each read of another kind returns the
  // default.
  EXPECT_EQ(ScriptVal("12").GetInt(7), 7);
  EXPECT_EQ(ScriptVal(1).GetBool(false), false);
  EXPECT_STREQ(ScriptVal(1).GetText("def"), "def");
  // A null text pointer builds nil, not an empty text.
  EXPECT_TRUE(ScriptVal(static_cast<const char*>(nullptr)).IsNil());
  // The integer 1 and the number 1.0 are different kinds and compare unequal.
  EXPECT_NE(ScriptVal(1), ScriptVal(1.0));
}

TEST(ScriptVal, CopiesAreIndependent) {
  ScriptVal original;
  original.FindKey("Inner").FindKey("Value") = 1;
  ScriptVal copy = original;
  // Changing the copy's nested table leaves the original's nested value at 1, so a copy duplicates
  // nested tables instead of sharing them.
  copy.FindKey("Inner").FindKey("Value") = 2;
  EXPECT_EQ(original.FindKey("Inner").FindKey("Value").GetInt(), 1);
  EXPECT_EQ(copy.FindKey("Inner").FindKey("Value").GetInt(), 2);
}

// Builds a table holding every kind plus the hard cases for the text form. These are a text that
// needs escapes, a double with no exact decimal, a whole double that must stay a double, infinity,
// a slot without a value, keys that cannot be written as bare words, and a list with a gap.
ScriptVal EveryKind() {
  ScriptVal v;
  v.FindKey("Version") = 1u;
  v.FindKey("Type") = "Morph \"quoted\"\n\ttab\\ \x01 end";
  v.FindKey("Curved") = false;
  v.FindKey("Tenth") = 0.1;
  v.FindKey("Whole") = 2.0;
  v.FindKey("Huge") = -1.5e300;
  v.FindKey("Infinite") = HUGE_VAL;
  v.FindKey("Nothing");
  // -9007199254740993 has no exact double, so the round trip only matches if it stays an integer
  // throughout.
  v.FindKey("two words") = int64_t(-9007199254740993);
  v.FindKey("nil") = "a keyword as key";
  ScriptVal& spec = v.FindKey("Controls_Specification");
  for (int i = 1; i <= 3; ++i) {
    ScriptVal& control = spec.FindKey(i);
    control.FindKey("Flags") = i;
    control.FindKey("Controls_Morph").FindKey(1).FindKey("X0") = i * 0.25;
  }
  // Index 7 after 1..3 leaves a gap, so it must come back as key 7 and not as a fourth list entry.
  spec.FindKey(7) = "sparse";
  v.FindKey("Empty") = ScriptVal::NewTable();
  return v;
}

TEST(ScriptValText, RoundTripKeepsKindsOrderAndValues) {
  const ScriptVal original = EveryKind();
  const std::string text = ScriptValToText(original);
  ScriptVal back;
  std::string error;
  ASSERT_TRUE(ScriptValFromText(text.c_str(), back, &error)) << error << "\n" << text;
  EXPECT_EQ(back, original) << text;
  // Writing the value read back must give identical text, so the written form is stable and not
  // merely readable.
  EXPECT_EQ(ScriptValToText(back), text);
}

TEST(ScriptValText, WritesBraceLiterals) {
  ScriptVal v;
  v.FindKey("Version") = 1;
  v.FindKey("Type") = "Morph";
  v.FindKey("List").FindKey(1) = 2.5;
  v.FindKey("List").FindKey(2) = true;
  // Plain-word text keys are written bare and list entries without keys, all on one line with a
  // space inside each brace.
  EXPECT_EQ(ScriptValToText(v), "{ Version = 1, Type = \"Morph\", List = { 2.5, true } }");
  EXPECT_EQ(ScriptValToText(ScriptVal()), "nil");
  // A whole double keeps its ".0" so it reads back as a number rather than an integer.
  EXPECT_EQ(ScriptValToText(ScriptVal(3.0)), "3.0");
}

TEST(ScriptValText, ReadsHandWrittenForms) {
  ScriptVal v;
  std::string error;
  // Both ";" and "," separate entries, and a trailing separator before "}" is allowed. A "[..]"
  // key takes a quoted text or an integer. The unkeyed 4 takes index 1 next to the explicit [3].
  ASSERT_TRUE(ScriptValFromText("{\n  a = 1; b = -2.5e1,\n  [\"c d\"] = { [3] = 1e2, 4 },\n}", v, &error)) << error;
  // An integer literal reads as the Integer kind, not as a number.
  EXPECT_EQ(v.FindKey("a").GetKind(), ScriptVal::Integer);
  EXPECT_EQ(v.FindKey("b").GetNumber(), -25.0);
  EXPECT_EQ(v.FindKey("c d").FindKey(3).GetNumber(), 100.0);
  EXPECT_EQ(v.FindKey("c d").FindKey(1).GetInt(), 4);
  // "-inf" reads as negative infinity, and the spaces around it are skipped.
  ASSERT_TRUE(ScriptValFromText("  -inf ", v, &error));
  EXPECT_TRUE(std::isinf(v.GetNumber()) && v.GetNumber() < 0);
}

TEST(ScriptValText, ErrorsNameLineAndColumnAndLeaveTheValueAlone) {
  struct Case {
    const char* text;
    const char* where;
    const char* what;
  };
  // Columns count from 1 at the offending token. In "{ a = }" the "}" is the seventh character,
  // hence column 7. In "{ [1] = 1, 2 }" the unkeyed 2 takes index 1, which [1] already holds, so
  // the error is at column 12.
  const Case cases[] = {
      {"", "line 1, column 1", "expected a value"},
      {"{ a = }", "line 1, column 7", "expected a value"},
      {"{ a = 1", "line 1, column 8", "closing '}'"},
      {"{\n  a = 1,\n  b = @\n}", "line 3, column 7", "found '@'"},
      {"{ a = \"open", "line 1, column 7", "closing quote"},
      {"\"line\nbreak\"", "line 1, column 1", "line end"},
      {"{ a = 1, a = 2 }", "line 1, column 10", "duplicate key"},
      {"{ [1] = 1, 2 }", "line 1, column 12", "duplicate key"},
      {"{ [{}] = 1 }", "line 1, column 4", "keys are texts or integers"},
      {"{ [1.5] = 1 }", "line 1, column 4", "keys are texts or integers"},
      {"{ a = 1 } x", "line 1, column 11", "after the value"},
      {"12abc", "line 1, column 1", "malformed number"},
      {"1e", "line 1, column 1", "malformed number"},
      {"99999999999999999999", "line 1, column 1", "out of range"},
      {"{ x = foo }", "line 1, column 7", "unknown word 'foo'"},
      {"\"\\q\"", "line 1, column 4", "unknown escape"},
      {"{ 1 2 }", "line 1, column 5", "expected ',' or '}'"},
      {"{ a 1 }", "line 1, column 3", "unknown word 'a'"},
  };
  for (const Case& c : cases) {
    // Each case starts from 5 so that the last check can see a failed read left the target
    // untouched.
    ScriptVal value(5);
    std::string error;
    EXPECT_FALSE(ScriptValFromText(c.text, value, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(value, ScriptVal(5)) << c.text;
  }
}

// Large tables (a `param` table may have tens of thousands of entries) find every key, by text
// and by integer in any order, and refuse a duplicate wherever it comes; copies find theirs too.
TEST(ScriptValText, LargeTablesFindEveryKeyAndRefuseLateDuplicates) {
  const int n = 5000;
  struct Case {
    const char* Name;
    std::function<std::string(int)> Entry;  // the text of entry i
    std::function<ScriptVal(int)> Key;      // the key entry i is found by
    std::string Last;                       // an entry added at the end
    bool Reads;
  };
  // The first three cases read 5000 entries keyed by names, by integers written from 5000 down,
  // and by position. The last three append a key that repeats an earlier one, so the duplicate
  // shows up only at the very end of a large table.
  const Case cases[] = {
      {"names", [](int i) { return "k" + std::to_string(i) + " = " + std::to_string(i); },
       [](int i) { return ScriptVal("k" + std::to_string(i)); }, "", true},
      {"indices from the top", [n](int i) { return "[" + std::to_string(n - i) + "] = " + std::to_string(i); },
       [n](int i) { return ScriptVal(int64_t(n - i)); }, "", true},
      {"positions", [](int i) { return std::to_string(i); }, [](int i) { return ScriptVal(int64_t(i + 1)); }, "", true},
      {"a name again", [](int i) { return "k" + std::to_string(i) + " = " + std::to_string(i); },
       [](int i) { return ScriptVal("k" + std::to_string(i)); }, "k7 = 1", false},
      {"an index again", [](int i) { return "[" + std::to_string(2 * i + 1) + "] = " + std::to_string(i); },
       [](int i) { return ScriptVal(int64_t(2 * i + 1)); }, "[3] = 1", false},
      {"a position again", [](int i) { return std::to_string(i); }, [](int i) { return ScriptVal(int64_t(i + 1)); },
       "[4000] = 1", false},
  };
  for (const Case& c : cases) {
    std::string text = "{ ";
    for (int i = 0; i < n; ++i) text += c.Entry(i) + ", ";
    text += c.Last + " }";
    ScriptVal table;
    std::string error;
    // Reads says whether the text must be accepted. A refused case only checks that the message
    // names the duplicate.
    ASSERT_EQ(ScriptValFromText(text.c_str(), table, &error), c.Reads) << c.Name << ": " << error;
    if (!c.Reads) {
      EXPECT_NE(error.find("duplicate key"), std::string::npos) << c.Name << ": " << error;
      continue;
    }
    ASSERT_EQ(table.Count(), n) << c.Name;
    const ScriptVal copy = table;
    for (int i = 0; i < n; ++i) {
      const ScriptVal key = c.Key(i);
      // The copy is searched as well, so lookups must work on a copied table and not only on the
      // one the reader built.
      for (const ScriptVal* t : std::initializer_list<const ScriptVal*>{&table, &copy}) {
        const ScriptVal& value = key.IsText() ? t->FindKey(key.GetText()) : t->FindKey(key.GetInt());
        ASSERT_EQ(value.GetInt(-1), i) << c.Name << " entry " << i;
        // KeyAt(i) must give entry i's key, so reading keeps the written order even when integer
        // keys descend.
        ASSERT_EQ(t->KeyAt(i), key) << c.Name << " entry " << i;  // in the order written
      }
    }
    // Keys never written must miss. These are -1 as text and as integer, and 2n+1 = 10001, which
    // is above every integer key in these cases.
    EXPECT_FALSE(table.HasKey("k-1"));
    EXPECT_FALSE(table.HasKey(int64_t(-1)));
    EXPECT_FALSE(table.HasKey(int64_t(2 * n + 1)));
  }
}

TEST(ScriptValText, DeepNestingFailsCleanly) {
  // 100000 opening braces must be refused with "nested too deeply", while 100 levels still read.
  const std::string deep = std::string(100000, '{') + std::string(100000, '}');
  ScriptVal value;
  std::string error;
  EXPECT_FALSE(ScriptValFromText(deep.c_str(), value, &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  const std::string fine = std::string(100, '{') + std::string(100, '}');
  EXPECT_TRUE(ScriptValFromText(fine.c_str(), value, &error)) << error;
  // A null text pointer is refused.
  EXPECT_FALSE(ScriptValFromText(nullptr, value, &error));
}

}  // namespace
