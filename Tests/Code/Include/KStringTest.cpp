/*
 * Checks KString. Empty text and null both leave Get null, and setting and appending work even
 * from the string's own text. Numbered builds a label and number with or without a space, and
 * Scriptify turns a label into an id of letters, digits and underscores.
 */
#include "KString.h"

#include <gtest/gtest.h>

#include <string>

TEST(KStringTest, EmptyStringHoldsNoText) {
  KString s;
  EXPECT_EQ(s.Get(), nullptr);
  s.Set("");
  EXPECT_EQ(s.Get(), nullptr);
  s.Set("x");
  s.Set(nullptr);
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(KString("").Get(), nullptr);
  KString copy(s);
  EXPECT_EQ(copy.Get(), nullptr);
}

TEST(KStringTest, SetCopyAndAdd) {
  KString s("x");
  s.Add("y");
  EXPECT_STREQ(s.Get(), "xy");
  KString other;
  other.Copy(s);
  other.Add(s);  // its own copy of the same text
  EXPECT_STREQ(other.Get(), "xyxy");
  s.Add(s);  // appending itself reads the text before replacing it
  EXPECT_STREQ(s.Get(), "xyxy");
  s.Set(s.Get() + 2);  // a text inside the string's own buffer
  EXPECT_STREQ(s.Get(), "xy");
  KString assigned;
  assigned = s;
  s.Clear();
  EXPECT_STREQ(assigned.Get(), "xy");
  EXPECT_EQ(s.Get(), nullptr);
  s.Concatenate("ab", "cd");
  EXPECT_STREQ(s.Get(), "abcd");
}

TEST(KStringTest, NumberedLabels) {
  KString s;
  // Numbered stores its result in the string as well, and may take that same text as its label.
  EXPECT_STREQ(s.Numbered("Point", 3, true), "Point 3");
  EXPECT_STREQ(s.Numbered("Point", 3, false), "Point3");
  EXPECT_STREQ(s.Numbered("Level", -12, true), "Level -12");
  EXPECT_STREQ(s.Get(), "Level -12");
  EXPECT_STREQ(s.Numbered(s.Get(), 1, false), "Level -121");
}

TEST(KStringTest, ScriptifyMakesHostInputIds) {
  const struct {
    const char* label;
    const char* id;
  } cases[] = {
      {"Blend (Amount)", "Blend"}, {"a-b c", "abc"}, {"Point 3", "Point3"}, {"Do_it 2x!", "Do_it2x"},
      {"(x)", ""},                 {"Größe", "Gre"},
  };
  // A parenthesised part is dropped, as are spaces, dashes, punctuation and letters outside ASCII.
  for (const auto& c : cases) {
    KString s;
    EXPECT_STREQ(s.Scriptify(c.label), c.id) << c.label;
  }
  KString s;
  // Even with every character dropped the result is an empty text, not the null that Set("")
  // leaves.
  ASSERT_NE(s.Scriptify("(nothing)"), nullptr);  // empty, yet a text
  EXPECT_EQ(std::string(s.Get()), "");
}

TEST(KStringTest, PassThroughs) {
  const char* text = "abc";
  EXPECT_EQ(LPCSTR(text), text);
  EXPECT_EQ(LPCTSTR(text), text);
  const Dovado::StringT<char> host("def");
  EXPECT_EQ(LPCSTR(host), host);
  EXPECT_EQ(LPCTSTR(host), host);
}
