/*
 * Tests of a single data channel: construction trims the name and sizes the float and int arrays
 * from each type's strides, type compatibility, the info line, the float sum, min and max,
 * SetVector3's three modes, constant and seeded random fills, and deep copies. Each test builds
 * channels directly and checks their public arrays. The expected vectors spell out the layout,
 * which is count elements times the stride of each component array.
 */
#include "KDataChannel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KRandom.h"

using Str = Dovado::StringT<char>;

TEST(KDataChannelTest, ConstructionCleansTheNameAndSizesTheArrays) {
  // An empty name gets "name", but a name of only spaces trims to "" and keeps it, so the default
  // depends on the untrimmed text.
  EXPECT_EQ(KDataChannel("", KPT_Float, 1).name, "name");
  EXPECT_EQ(KDataChannel("  x  ", KPT_Float, 1).name, "x");
  EXPECT_EQ(KDataChannel("   ", KPT_Float, 1).name, "");

  // A negative count is clamped to 0, which leaves the arrays empty.
  const KDataChannel negative("n", KPT_Color, -5);
  EXPECT_EQ(negative.count, 0);
  EXPECT_TRUE(negative.floatValues.empty());

  // Per type: floats per element, ints per element, and the index GetTypeIndex reports.
  // Transformation, Text and Image have both strides 0, so they keep nothing in either numeric
  // array; Image reports index 0.
  const struct {
    KParameterType type;
    int floatStride, intStride, typeIndex;
  } cases[] = {
      {KPT_Bool, 0, 1, 1},  {KPT_Int, 0, 1, 2},    {KPT_Float, 1, 0, 3},          {KPT_Point, 2, 0, 4},
      {KPT_Point3D, 3, 0, 5}, {KPT_Color, 4, 0, 6}, {KPT_Transformation, 0, 0, 7}, {KPT_Text, 0, 0, 8},
      {KPT_Image, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const KDataChannel ch("c", c.type, 10);
    EXPECT_EQ(ch.floatStride, c.floatStride) << c.type;
    EXPECT_EQ(ch.intStride, c.intStride) << c.type;
    EXPECT_EQ(ch.GetTypeIndex(), c.typeIndex) << c.type;
    // With count 10, Color's float stride 4 means 40 zeros, and Bool's int stride 1 means 10
    // zeros.
    EXPECT_EQ(ch.floatValues, std::vector<float>(size_t(10 * c.floatStride), 0.0f)) << c.type;
    EXPECT_EQ(ch.intValues, std::vector<int>(size_t(10 * c.intStride), 0)) << c.type;
  }
}

TEST(KDataChannelTest, TypeCompatibility) {
  const KParameterType asked[] = {KPT_None, KPT_Bool, KPT_Color, KPT_Int, KPT_Float, KPT_Point, KPT_Point3D, KPT_Text};
  // Each string is read against asked position by position. For example, Color's "10101110" serves
  // None, Color, Float, Point and Point3D, but not Bool, Int or Text. Every row starts with 1, so
  // every type serves a KPT_None request.
  const struct {
    KParameterType type;
    const char* serves;  // one flag per entry of asked
  } cases[] = {
      {KPT_Bool, "11010000"},    {KPT_Int, "11010000"},   {KPT_Color, "10101110"}, {KPT_Float, "10001000"},
      {KPT_Point, "10001100"},   {KPT_Point3D, "10001110"}, {KPT_Text, "10000001"},
  };
  for (const auto& c : cases) {
    const KDataChannel ch("c", c.type, 1);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(ch.TypeIsCompatible(asked[i]), c.serves[i] == '1') << "channel " << c.type << " asked " << asked[i];
  }
}

TEST(KDataChannelTest, InfoLine) {
  // The line holds the name and count in brackets, then the numeric array with its stride, then
  // the type name; Text has no numeric array and stops after the name part and its trailing
  // spaces.
  EXPECT_EQ(KDataChannel("pos", KPT_Point, 10).GetInfo(), "pos [10]     float32 [2]      Vector2");
  EXPECT_EQ(KDataChannel("b", KPT_Bool, 0).GetInfo(), "b [0]     int32 [1]      Bool");
  EXPECT_EQ(KDataChannel("t", KPT_Text, 2).GetInfo(), "t [2]     ");
}

// In float, 1e8 + 1 rounds back to 1e8, so the in-order sum ends at 0; a double sum, or one adding
// -1e8 first, would give 1.
TEST(KDataChannelTest, SumIsInOrderInSinglePrecision) {
  KDataChannel ch("f", KPT_Float, 3);
  ch.floatValues = {1e8f, 1.0f, -1e8f};
  EXPECT_EQ(ch.GetFloatSum(), 0.0f);
  EXPECT_EQ(KDataChannel("e", KPT_Float, 0).GetFloatSum(), 0.0f);
}

// The Vector2 elements (3,-1) and (2,5) are scanned as four plain values, so both -1 and 5 come
// from y components; an empty channel gives 0 for both.
TEST(KDataChannelTest, MinAndMaxRunOverEveryComponent) {
  KDataChannel v("v", KPT_Point, 2);
  v.floatValues = {3, -1, 2, 5};
  EXPECT_EQ(v.GetFloatMin(), -1.0f);
  EXPECT_EQ(v.GetFloatMax(), 5.0f);
  const KDataChannel empty("e", KPT_Point, 0);
  EXPECT_EQ(empty.GetFloatMin(), 0.0f);
  EXPECT_EQ(empty.GetFloatMax(), 0.0f);
}

TEST(KDataChannelTest, SetVector3Modes) {
  KDataChannel ch("p", KPT_Point3D, 2);
  // Mode 0 sets element 1 to (1,2,3), mode 1 adds (1,1,1) to give (2,3,4), and mode 2 multiplies
  // by (2,3,4) to give (4,9,16); element 0 stays zero.
  ch.SetVector3(1, KVector3(1, 2, 3), 0);
  ch.SetVector3(1, KVector3(1, 1, 1), 1);
  ch.SetVector3(1, KVector3(2, 3, 4), 2);
  EXPECT_EQ(ch.floatValues, (std::vector<float>{0, 0, 0, 4, 9, 16}));
  // Writes that would land outside the element or the channel change nothing.
  ch.SetVector3(2, KVector3(7, 7, 7), 0);
  ch.SetVector3(-1, KVector3(7, 7, 7), 0);
  EXPECT_EQ(ch.floatValues, (std::vector<float>{0, 0, 0, 4, 9, 16}));
  // A Float channel has stride 1, too small for three components, so the write is refused whole
  // instead of spilling into elements 1 and 2.
  KDataChannel f("f", KPT_Float, 3);
  f.SetVector3(0, KVector3(7, 7, 7), 0);
  EXPECT_EQ(f.floatValues, (std::vector<float>{0, 0, 0}));
}

TEST(KDataChannelTest, ConstantsAndSeededRandomValues) {
  KDataChannel i("i", KPT_Int, 3);
  i.SetIntegerConstant(4);
  EXPECT_EQ(i.intValues, (std::vector<int>{4, 4, 4}));
  KDataChannel c("c", KPT_Color, 2);
  c.SetFloatConstant(0.5f);
  EXPECT_EQ(c.floatValues, std::vector<float>(8, 0.5f));

  // The fill seeds with 77 and then draws one value per float component (8 here), so reseeding and
  // drawing in the same order must reproduce it exactly.
  c.SetFloatRandom(-2, 3, 77);
  KRandomSeed(77);
  for (float f : c.floatValues) {
    EXPECT_EQ(f, KRandom(-2.0f, 3.0f));
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
  }
}

TEST(KDataChannelTest, CopyIsDeepAndComplete) {
  KDataChannel ch("c", KPT_Int, 2);
  ch.intValues = {5, 6};
  ch.textValues = {"a", "b"};
  // CopyOf returns a new channel that the caller deletes. Changing the source afterwards shows the
  // arrays were copied, and textValues is checked because no stride covers it.
  KDataChannel* copy = ch.CopyOf();
  ch.intValues[0] = 9;
  EXPECT_EQ(copy->name, "c");
  EXPECT_EQ(copy->type, KPT_Int);
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(copy->intStride, 1);
  EXPECT_EQ(copy->intValues, (std::vector<int>{5, 6}));
  EXPECT_EQ(copy->textValues, (std::vector<std::string>{"a", "b"}));
  delete copy;
}
