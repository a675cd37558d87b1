// The Color Map tool end to end through the host: the red-disc example on integer and float
// images with multi-threading on one worker, eight, or off; a map image on the "Map" input; the
// inputs that "Mode" and "Number of colors" show and hide; and a region one row high.
#include <gtest/gtest.h>

#include <Dovado/Threads.h>

#include <cmath>
#include <functional>
#include <string>

#include "DovadoTesting/Harness.h"

using namespace DovadoTesting;
using Dovado::FltPixel;
using Dovado::Pixel;

namespace {

constexpr char kTool[] = "VessikLantry.VX_ColorMap";
constexpr int kWidth = 24;
constexpr int kHeight = 18;

FltPixel Fp(float r, float g, float b, float a) {
  FltPixel p;
  p.R = r;
  p.G = g;
  p.B = b;
  p.A = a;
  return p;
}

using Painter = std::function<FltPixel(int, int)>;

Dovado::Image* ImageOf(int width, int height, const Painter& paint, bool floatImage) {
  if (floatImage) return MakeFloatImage(width, height, paint);
  return MakeImage(width, height, [&paint](int x, int y) {
    const FltPixel f = paint(x, y);
    Pixel p;
    p.R = uint32_t(f.R * 65535.0f + 0.5f);
    p.G = uint32_t(f.G * 65535.0f + 0.5f);
    p.B = uint32_t(f.B * 65535.0f + 0.5f);
    p.A = uint32_t(f.A * 65535.0f + 0.5f);
    return p;
  });
}

// Red disc of radius 5 about (11, 8) on opaque black: bounding box x 6..16, y 3..13.
bool InDisc(int x, int y) { return (x - 11) * (x - 11) + (y - 8) * (y - 8) <= 25; }
FltPixel RedDisc(int x, int y) { return InDisc(x, y) ? Fp(1, 0, 0, 1) : Fp(0, 0, 0, 1); }

struct Scene {
  Harness harness{kWidth, kHeight};
  Tool tool;

  Scene(const Painter& paint, bool floatImage) : tool(harness.CreateTool(kTool)) {
    Dovado::Image* image = ImageOf(kWidth, kHeight, paint, floatImage);
    const Tool source = harness.Source(image);
    image->Recycle();
    harness.Connect(source, "Output", tool, "Image");
  }
  // One red region, UV maps, the map stretched over the region.
  void OneRedRegion() {
    tool.Input("Map Type").Set(0.0);
    tool.Input("Number of colors").Set(1.0);
    tool.Input("Color1Red").Set(1.0);
    tool.Input("Color1Green").Set(0.0);
    tool.Input("Color1Blue").Set(0.0);
    tool.Input("Aspect Maintain").Set(0.0);
  }
  FltPixel At(const Held& out, int x, int y) const {
    const Dovado::Image* image = out.AsImage();
    if (!image) return Fp(-1, -1, -1, -1);
    if (image->Depth == Dovado::DEPTH_Float32) return ReadFltPixel(image, x, y);
    const Pixel p = ReadPixel(image, x, y);
    return Fp(p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, p.A / 65535.0f);
  }
};

struct Workers {
  explicit Workers(int count) { Dovado::SetWorkerCount(count); }
  ~Workers() { Dovado::SetWorkerCount(8); }
};

Held RenderWith(Scene& scene, int workers) {
  const Workers w(workers);
  return scene.harness.Render(scene.tool);
}

void ExpectNear(const FltPixel& p, const FltPixel& expected, float tolerance, int x, int y) {
  EXPECT_NEAR(p.R, expected.R, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.G, expected.G, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.B, expected.B, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.A, expected.A, tolerance) << "at " << x << ", " << y;
}

bool Visible(const Scene& scene, const char* input) { return scene.tool.Input(input)->IsVisible(); }

}  // namespace

// The red disc gets a ramp from (0, 0) at its box's lower left to (1, 1) at its upper right, the
// same with one worker, eight, or multi-threading off.
TEST(ColorMapRequest, RedDiscGetsAUVRampOnBothDepthsAndAnyThreading) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(RedDisc, floatImage);
    scene.OneRedRegion();
    const Held many = RenderWith(scene, 8);
    const Held one = RenderWith(scene, 1);
    scene.tool.Input("Do multi-threading").Set(0.0);
    const Held off = RenderWith(scene, 8);
    ASSERT_TRUE(many.AsImage() && one.AsImage() && off.AsImage());
    EXPECT_EQ(CompareImages(many.AsImage(), one.AsImage()), "");
    EXPECT_EQ(CompareImages(many.AsImage(), off.AsImage()), "");
    const float tolerance = floatImage ? 1e-5f : 1.5f / 65535.0f;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const FltPixel expected = InDisc(x, y) ? Fp((x - 6) / 10.0f, (y - 3) / 10.0f, 0, 1) : Fp(0, 0, 0, 1);
        ExpectNear(scene.At(many, x, y), expected, tolerance, x, y);
      }
  }
}

// An image on the "Map" input fills the region; "Other Pixels" "Clear" leaves only the region.
TEST(ColorMapRequest, MapInputFillsTheRegionAndClearRemovesTheRest) {
  Scene scene(RedDisc, true);
  scene.OneRedRegion();
  Dovado::Image* map = ImageOf(6, 3, [](int, int) { return Fp(0, 0.5f, 1, 1); }, false);
  const Tool mapSource = scene.harness.Source(map);
  map->Recycle();
  scene.harness.Connect(mapSource, "Output", scene.tool, "Map");
  scene.tool.Input("Map Type").Set(1.0);
  scene.tool.Input("Other Pixels").Set(2.0);
  const Held out = RenderWith(scene, 8);
  ASSERT_TRUE(out.AsImage());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ExpectNear(scene.At(out, x, y), InDisc(x, y) ? Fp(0, 0.5f, 1, 1) : Fp(0, 0, 0, 0), 1e-4f, x, y);
}

// Manual mode shows the colours up to the count; Automatic hides them all and shows the minimums.
TEST(ColorMapRequest, ModeAndCountShowAndHideInputs) {
  Scene scene(RedDisc, false);
  scene.tool.Input("Number of colors").Set(5.0);
  EXPECT_TRUE(Visible(scene, "Color5Red"));
  EXPECT_FALSE(Visible(scene, "Color6Red"));

  scene.tool.Input("Mode").Set(1.0);
  EXPECT_FALSE(Visible(scene, "Color1Red"));
  EXPECT_TRUE(Visible(scene, "Pixels Minimum"));
  EXPECT_TRUE(Visible(scene, "Opacity Minimum"));

  scene.tool.Input("Mode").Set(0.0);
  EXPECT_TRUE(Visible(scene, "Color5Red"));
  EXPECT_FALSE(Visible(scene, "Color6Red"));
  EXPECT_FALSE(Visible(scene, "Pixels Minimum"));
  EXPECT_FALSE(Visible(scene, "Opacity Minimum"));
}

// A region one row high renders the middle row of the map, with nothing infinite or NaN.
TEST(ColorMapRequest, ARegionOneRowHighRendersFinitePixels) {
  Scene scene([](int x, int y) { return y == 7 && x >= 4 && x <= 14 ? Fp(1, 0, 0, 1) : Fp(0, 0, 0, 1); }, true);
  scene.OneRedRegion();
  const Held out = RenderWith(scene, 8);
  ASSERT_TRUE(out.AsImage());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const FltPixel p = scene.At(out, x, y);
      ASSERT_TRUE(std::isfinite(p.R) && std::isfinite(p.G) && std::isfinite(p.B) && std::isfinite(p.A));
    }
  for (int x = 4; x <= 14; ++x) ExpectNear(scene.At(out, x, 7), Fp((x - 4) / 10.0f, 0.5f, 0, 1), 1e-5f, x, 7);
}
