// The Color Map tool end to end through the host: the red-disc example on integer and float
// images with multi-threading on one worker, eight, or off; a map image on the "Map" input; the
// inputs that "Mode" and "Number of colors" show and hide; and a region one row high.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::FltPixel;

namespace {

constexpr char kTool[] = "VessikLantry.VX_ColorMap";
constexpr int kWidth = 24;
constexpr int kHeight = 18;

// Red disc of radius 5 about (11, 8) on opaque black: bounding box x 6..16, y 3..13.
bool InDisc(int x, int y) { return (x - 11) * (x - 11) + (y - 8) * (y - 8) <= 25; }
FltPixel RedDisc(int x, int y) { return InDisc(x, y) ? Fx(1, 0, 0, 1) : Fx(0, 0, 0, 1); }

// One red region, UV maps, the map stretched over the region.
void OneRedRegion(Scene& scene) {
  scene.In("Map Type").Set(0.0);
  scene.In("Number of colors").Set(1.0);
  scene.In("Color1Red").Set(1.0);
  scene.In("Color1Green").Set(0.0);
  scene.In("Color1Blue").Set(0.0);
  scene.In("Aspect Maintain").Set(0.0);
}

}  // namespace

// The red disc gets a ramp from (0, 0) at its box's lower left to (1, 1) at its upper right, the
// same with one worker, eight, or multi-threading off.
TEST(ColorMapRequest, RedDiscGetsAUVRampOnBothDepthsAndAnyThreading) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(kTool, kWidth, kHeight, RedDisc, floatImage);
    OneRedRegion(scene);
    const Held many = RenderEveryWay(scene);
    ASSERT_TRUE(many.AsImage());
    const float tolerance = floatImage ? 1e-5f : 1.5f / 65535.0f;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const FltPixel expected = InDisc(x, y) ? Fx((x - 6) / 10.0f, (y - 3) / 10.0f, 0, 1) : Fx(0, 0, 0, 1);
        ExpectPixel(many, x, y, expected, tolerance);
      }
  }
}

// An image on the "Map" input fills the region; "Other Pixels" "Clear" leaves only the region.
TEST(ColorMapRequest, MapInputFillsTheRegionAndClearRemovesTheRest) {
  Scene scene(kTool, kWidth, kHeight, RedDisc, true);
  OneRedRegion(scene);
  Dovado::Image* map = ImageOf(6, 3, [](int, int) { return Fx(0, 0.5f, 1, 1); }, false);
  const Tool mapSource = scene.harness.Source(map);
  map->Recycle();
  scene.harness.Connect(mapSource, "Output", scene.tool, "Map");
  scene.tool.Input("Map Type").Set(1.0);
  scene.tool.Input("Other Pixels").Set(2.0);
  const Held out = scene.Render();
  ASSERT_TRUE(out.AsImage());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ExpectPixel(out, x, y, InDisc(x, y) ? Fx(0, 0.5f, 1, 1) : Fx(0, 0, 0, 0), 1e-4f);
}

// Manual mode shows the colours up to the count; Automatic hides them all and shows the minimums.
TEST(ColorMapRequest, ModeAndCountShowAndHideInputs) {
  Scene scene(kTool, kWidth, kHeight, RedDisc, false);
  scene.tool.Input("Number of colors").Set(5.0);
  EXPECT_TRUE(scene.Visible("Color5Red"));
  EXPECT_FALSE(scene.Visible("Color6Red"));

  scene.tool.Input("Mode").Set(1.0);
  EXPECT_FALSE(scene.Visible("Color1Red"));
  EXPECT_TRUE(scene.Visible("Pixels Minimum"));
  EXPECT_TRUE(scene.Visible("Opacity Minimum"));

  scene.tool.Input("Mode").Set(0.0);
  EXPECT_TRUE(scene.Visible("Color5Red"));
  EXPECT_FALSE(scene.Visible("Color6Red"));
  EXPECT_FALSE(scene.Visible("Pixels Minimum"));
  EXPECT_FALSE(scene.Visible("Opacity Minimum"));
}

// A region one row high renders the middle row of the map, with nothing infinite or NaN.
TEST(ColorMapRequest, ARegionOneRowHighRendersFinitePixels) {
  const auto row = [](int x, int y) { return y == 7 && x >= 4 && x <= 14 ? Fx(1, 0, 0, 1) : Fx(0, 0, 0, 1); };
  Scene scene(kTool, kWidth, kHeight, row, true);
  OneRedRegion(scene);
  const Held out = scene.Render();
  ASSERT_TRUE(out.AsImage());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const FltPixel p = At(out, x, y);
      ASSERT_TRUE(std::isfinite(p.R) && std::isfinite(p.G) && std::isfinite(p.B) && std::isfinite(p.A));
    }
  for (int x = 4; x <= 14; ++x) ExpectPixel(out, x, 7, Fx((x - 4) / 10.0f, 0.5f, 0, 1), 1e-5f);
}
