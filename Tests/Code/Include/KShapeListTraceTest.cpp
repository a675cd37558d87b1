#include <gtest/gtest.h>

#include <memory>

#include "KImageTestSupport.h"
#include "KShapeArrayList.h"
#include "KShapeList.h"
#include "KShapeTestSupport.h"

using KImageTests::Depth;
using KImageTests::Fx;
using KImageTests::MakeImage;

namespace {

// Fills the pixel rectangle x0 .. x1, y0 .. y1 (inclusive) with the given pixel.
void Fill(KImage& image, int x0, int x1, int y0, int y1, const Dovado::FltPixel& p) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) image.SetPixel(x, y, p);
}

// The bounding box of the shape's points after flattening the curves.
void Box(const KShape& s, KVector2& min, KVector2& max) {
  std::unique_ptr<KShape> flat(s.FlattenOf(16));
  flat->Boundary(min, max);
}

int ContourCount(const KShape& s) { return KShapeArrayList(&s).Count(); }

// How many contours of the flattened shape surround p: odd inside, even outside or in a hole.
int Windings(const KShape& s, const KVector2& p) {
  std::unique_ptr<KShape> flat(s.FlattenOf(16));
  const KShapeArrayList contours(flat.get());
  int n = 0;
  for (const KListItem* item = contours.First(); item; item = item->next) {
    n += static_cast<const KShapeArray*>(item)->Inside(p) ? 1 : 0;
  }
  return n;
}

}  // namespace

TEST(KShapeListTraceTest, TracesARectangleInUnitsOfTheWidth) {
  const auto image = MakeImage(10, 5, Depth::Float32);
  Fill(*image, 2, 5, 1, 2, Fx(1, 0, 0, 1));
  KShapeList list;
  list.Trace(image.get(), 0, 0.5f, false, 4);
  ASSERT_EQ(list.Count(), 1);
  const KShape& s = *list.GetFirst();
  EXPECT_EQ(ContourCount(s), 1);
  EXPECT_TRUE(s.IsClosed(false));
  EXPECT_FALSE(s.fillOverride);
  KVector2 min, max;
  Box(s, min, max);
  // The library may round the corners into curves: the outline stays within the pixel corners.
  EXPECT_NEAR(min.x, 0.2f, 0.02f);
  EXPECT_NEAR(min.y, 0.1f, 0.02f);
  EXPECT_NEAR(max.x, 0.6f, 0.02f);
  EXPECT_NEAR(max.y, 0.3f, 0.02f);
  EXPECT_EQ(Windings(s, KVector2(0.4f, 0.2f)), 1);
  EXPECT_EQ(Windings(s, KVector2(0.1f, 0.2f)), 0);
}

// The bitmap rows are made of the library's words, whatever their width: a block that crosses
// the boundary of the first word, and one in the third word, both come out where they are.
TEST(KShapeListTraceTest, BitmapWordsOfAWideImage) {
  const int width = 200;
  const auto image = MakeImage(width, 4, Depth::Float32);
  Fill(*image, 60, 69, 1, 2, Fx(0, 1, 0, 1));
  Fill(*image, 150, 159, 1, 2, Fx(0, 1, 0, 1));
  KShapeList list;
  list.Trace(image.get(), 1, 0.5f, true, 8);
  ASSERT_EQ(list.Count(), 1);
  const KShape& s = *list.GetFirst();
  ASSERT_EQ(ContourCount(s), 2);
  for (const float x : {65.0f, 155.0f}) EXPECT_EQ(Windings(s, KVector2(x / width, 2.0f / width)), 1) << x;
  for (const float x : {58.0f, 71.0f, 100.0f, 148.0f, 161.0f}) {
    EXPECT_EQ(Windings(s, KVector2(x / width, 2.0f / width)), 0) << x;
  }
}

TEST(KShapeListTraceTest, ChannelsAndThreshold) {
  const auto image = MakeImage(6, 6, Depth::Float32);
  Fill(*image, 1, 4, 1, 4, Fx(0.5f, 0.5f, 0.5f, 0.9f));
  struct Case {
    int channel;
    float threshold;
    int contours;
  };
  // The luminance of grey 0.5 is 0.5: strictly greater than the threshold is inside.
  for (const Case& c : {Case{4, 0.5f, 0}, Case{4, 0.49f, 1}, Case{-1, 0.49f, 1}, Case{3, 0.8f, 1}, Case{2, 0.6f, 0}}) {
    SCOPED_TRACE(c.channel);
    KShapeList list;
    list.Trace(image.get(), c.channel, c.threshold, false, 4);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(ContourCount(*list.GetFirst()), c.contours);
  }
  KShapeList none;
  none.Trace(nullptr, 0, 0.5f, true, 4);
  EXPECT_EQ(none.Count(), 0);
}

TEST(KShapeListTraceTest, FlatteningTakesTheWholeList) {
  const auto image = MakeImage(12, 12, Depth::Float32);
  Fill(*image, 2, 9, 2, 9, Fx(1, 1, 1, 1));
  Fill(*image, 5, 6, 5, 6, Fx(0, 0, 0, 1));  // a hole
  KShapeList list;
  auto* before = new KShape();
  before->MoveTo(KVector2(0, 0));
  before->BezierTo(KVector2(1, 0), KVector2(1, 1), KVector2(0, 1));
  list.AddLast(before);
  list.Trace(image.get(), 0, 0.5f, true, 4);
  ASSERT_EQ(list.Count(), 2);
  const KShape& first = *list.GetFirst();
  EXPECT_TRUE(first.IsFlat());
  EXPECT_EQ(first.GetCount(), 1 + 4);
  const KShape& traced = *static_cast<const KShape*>(first.next);
  EXPECT_TRUE(traced.IsFlat());
  EXPECT_EQ(ContourCount(traced), 2);
  EXPECT_EQ(Windings(traced, KVector2(3.0f / 12, 3.0f / 12)), 1);
  EXPECT_EQ(Windings(traced, KVector2(6.3f / 12, 5.8f / 12)), 2);
}
