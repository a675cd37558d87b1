// Rendering shape lists and groups: fills of closed shapes (and of open ones when forced),
// pen outlines, the render data's winding rule, shape colour overrides and list order.
#include <gtest/gtest.h>

#include "KImageChannelTestSupport.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KShapeRenderData.h"

using namespace channeltest;
using KImageTests::ReadInt;

namespace {

// A list whose first style fills in fill and strokes in pen (either may be switched off).
KShapeList* MakeList(const KColor& fill, bool fillOn, const KColor& pen, bool penOn, float thickness = 10.0f) {
  auto* list = new KShapeList();
  KStyle& s = list->styles[0];
  s.fill.color = fill;
  s.channelFill.enabled = fillOn;
  s.pen.color = pen;
  s.channelPen.enabled = penOn;
  s.pen.thickness = thickness;
  s.pen.endType = 0;
  return list;
}

const KColor kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

}  // namespace

TEST(KShapeRenderTest, FillsClosedShapesAndOpenOnesOnlyWhenForced) {
  const struct {
    bool closed, force;
    bool filled;
  } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
  for (const auto& c : cases) {
    auto image = NewImage(40, 40);
    KShapeGroup group(MakeList(kRed, true, kGreen, false), false);
    auto* shape = new KShape();
    AddPolygon(*shape, {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}}, c.closed);
    group.Get(0)->AddLast(shape);
    KShapeRenderData data;
    data.forceFillOpen = c.force;
    group.Render(image.get(), data);
    EXPECT_EQ(ReadInt(*image, 20, 20).R, c.filled ? 65535u : 0u) << c.closed << c.force;
    EXPECT_EQ(ReadInt(*image, 2, 20).A, 0u);
  }
}

TEST(KShapeRenderTest, WindingOfTheRenderDataDecidesOverlaps) {
  for (const int winding : {0, 1}) {
    auto image = NewImage(40, 40);
    KShapeGroup group(MakeList(kRed, true, kGreen, false), false);
    auto* shape = new KShape();
    AddRect(*shape, 0.1f, 0.1f, 0.5f, 0.5f);
    AddRect(*shape, 0.3f, 0.3f, 0.7f, 0.7f);
    group.Get(0)->AddLast(shape);
    KShapeRenderData data;
    data.winding = winding;
    group.Render(image.get(), data);
    EXPECT_EQ(ReadInt(*image, 16, 16).R, winding == 1 ? 65535u : 0u);
    EXPECT_EQ(ReadInt(*image, 8, 8).R, 65535u);
  }
}

TEST(KShapeRenderTest, PenThicknessCountsInHundredthsOfTheImageWidth) {
  // Thickness 10 strokes 0.1 image widths: 10 rows of a 100-pixel image around y = 0.5.
  auto image = NewImage(100, 100);
  KShapeGroup group(MakeList(kRed, true, kGreen, true), false);
  auto* line = new KShape();
  AddPolygon(*line, {{0.2f, 0.5f}, {0.8f, 0.5f}}, false);
  group.Get(0)->AddLast(line);
  group.Render(image.get(), KShapeRenderData());
  EXPECT_EQ(ReadInt(*image, 50, 50).G, 65535u);
  EXPECT_EQ(ReadInt(*image, 50, 46).G, 65535u);
  EXPECT_EQ(ReadInt(*image, 50, 53).G, 65535u);
  EXPECT_EQ(ReadInt(*image, 50, 40).A, 0u);
  EXPECT_EQ(ReadInt(*image, 50, 60).A, 0u);
  EXPECT_EQ(ReadInt(*image, 10, 50).A, 0u);
  EXPECT_EQ(ReadInt(*image, 50, 50).R, 0u);  // an open line is not filled
}

TEST(KShapeRenderTest, PenOutlinesFillWhateverTheWindingRule) {
  // A closed square's outline is a ring of two contours; under even-odd and non-zero alike the
  // ring is drawn and the inside stays empty.
  for (const int winding : {0, 1}) {
    auto image = NewImage(100, 100);
    KShapeGroup group(MakeList(kRed, false, kGreen, true, 4.0f), false);
    auto* square = new KShape();
    AddRect(*square, 0.2f, 0.2f, 0.8f, 0.8f);
    group.Get(0)->AddLast(square);
    KShapeRenderData data;
    data.winding = winding;
    group.Render(image.get(), data);
    EXPECT_EQ(ReadInt(*image, 50, 20).G, 65535u) << winding;
    EXPECT_EQ(ReadInt(*image, 20, 50).G, 65535u) << winding;
    EXPECT_EQ(ReadInt(*image, 50, 50).A, 0u) << winding;
  }
}

TEST(KShapeRenderTest, ShapeColoursAndListOrder) {
  auto image = NewImage(40, 40);
  KShapeGroup group(MakeList(kRed, true, kGreen, false), false);
  auto* own = new KShape();
  AddRect(*own, 0.0f, 0.0f, 0.5f, 1.0f);
  own->fillOverride = true;
  own->fillColor = kBlue;
  auto* plain = new KShape();
  AddRect(*plain, 0.5f, 0.0f, 1.0f, 1.0f);
  group.Get(0)->AddLast(own);
  group.Get(0)->AddLast(plain);
  // A second list drawn after the first covers the middle in green.
  KShapeList* second = MakeList(kGreen, true, kGreen, false);
  auto* middle = new KShape();
  AddRect(*middle, 0.4f, 0.4f, 0.6f, 0.6f);
  second->AddLast(middle);
  group.Add(second, false);
  group.Render(image.get(), KShapeRenderData());
  EXPECT_EQ(ReadInt(*image, 5, 20).B, 65535u);
  EXPECT_EQ(ReadInt(*image, 35, 20).R, 65535u);
  EXPECT_EQ(ReadInt(*image, 20, 20).G, 65535u);
  EXPECT_EQ(ReadInt(*image, 20, 20).R, 0u);
  group.Render(nullptr, KShapeRenderData());
}
