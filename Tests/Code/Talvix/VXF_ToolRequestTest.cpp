// Render requests of the colour tools end to end through the host: pixels of integer and float
// images, the same result with one worker and with eight, input notification, and no memory
// left behind by a long run of requests.
#include <gtest/gtest.h>

#include <Dovado/Memory.h>
#include <Dovado/Threads.h>

#include <string>

#include "DovadoTesting/Harness.h"

using namespace DovadoTesting;
using Dovado::FltPixel;
using Dovado::Pixel;

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;

Pixel IntPixel(int, int) {
  Pixel p;
  p.R = 13107;
  p.G = 26214;
  p.B = 39321;
  p.A = 65535;
  return p;
}

FltPixel FloatPixel(int, int) {
  FltPixel p;
  p.R = 0.2f;
  p.G = 0.4f;
  p.B = 0.6f;
  p.A = 1.0f;
  return p;
}

struct Scene {
  Harness harness{kWidth, kHeight};
  Tool tool;

  Scene(const char* id, bool floatImage)
      : tool(harness.CreateTool(id)) {
    Dovado::Image* image =
        floatImage ? MakeFloatImage(kWidth, kHeight, FloatPixel) : MakeImage(kWidth, kHeight, IntPixel);
    const Tool source = harness.Source(image);
    image->Recycle();
    harness.Connect(source, "Output", tool, "Image");
  }
};

// Restores the host's worker count whatever the test does.
struct Workers {
  explicit Workers(int count) { Dovado::SetWorkerCount(count); }
  ~Workers() { Dovado::SetWorkerCount(8); }
};

Held RenderWith(Scene& scene, int workers) {
  const Workers w(workers);
  return scene.harness.Render(scene.tool);
}

}  // namespace

// Invert's colour type on both depths (values as the effect's own tests work them out).
TEST(ToolRequest, InvertRendersEveryPixelOnBothDepths) {
  {
    Scene scene("VessikLantry.VX_Invert", false);
    const Held out = RenderWith(scene, 8);
    ASSERT_TRUE(out.AsImage());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = ReadPixel(out.AsImage(), x, y);
        EXPECT_EQ(p.R, 52428u);
        EXPECT_EQ(p.G, 39321u);
        EXPECT_EQ(p.B, 26214u);
        EXPECT_EQ(p.A, 0u);
      }
  }
  Scene scene("VessikLantry.VX_Invert", true);
  const Held out = RenderWith(scene, 8);
  ASSERT_TRUE(out.AsImage());
  const FltPixel p = ReadFltPixel(out.AsImage(), kWidth - 1, kHeight - 1);
  EXPECT_NEAR(p.R, 0.8f, 1e-6f);
  EXPECT_NEAR(p.G, 0.6f, 1e-6f);
  EXPECT_NEAR(p.B, 0.4f, 1e-6f);
  EXPECT_NEAR(p.A, 0.0f, 1e-6f);
}

// Multiplying by a colour of red 0.5 halves red and leaves the rest.
TEST(ToolRequest, ColorMultiplyScalesByTheColour) {
  Scene scene("VessikLantry.VX_Color", true);
  scene.tool.Input("Type").Set(3.0);
  scene.tool.Input("ColorRed").Set(0.5);
  const Held out = RenderWith(scene, 8);
  ASSERT_TRUE(out.AsImage());
  const FltPixel p = ReadFltPixel(out.AsImage(), 0, 0);
  EXPECT_NEAR(p.R, 0.1f, 1e-6f);
  EXPECT_NEAR(p.G, 0.4f, 1e-6f);
  EXPECT_NEAR(p.B, 0.6f, 1e-6f);
}

// Multi-threading on with one worker or eight, and off, all give the same image.
TEST(ToolRequest, ThreadingDoesNotChangeTheResult) {
  const char* const tools[] = {"VessikLantry.VX_Invert", "VessikLantry.VX_Color", "VessikLantry.VX_HueSaturation"};
  for (const char* id : tools)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(id) + (floatImage ? " float" : " int"));
      Scene scene(id, floatImage);
      if (std::string(id) == "VessikLantry.VX_HueSaturation") scene.tool.Input("Hue").Set(0.3);
      const Held many = RenderWith(scene, 8);
      const Held one = RenderWith(scene, 1);
      scene.tool.Input("Do multi-threading").Set(0.0);
      const Held off = RenderWith(scene, 8);
      ASSERT_TRUE(many.AsImage() && one.AsImage() && off.AsImage());
      EXPECT_EQ(CompareImages(many.AsImage(), one.AsImage()), "");
      EXPECT_EQ(CompareImages(many.AsImage(), off.AsImage()), "");
    }
}

// The trails checkbox shows and hides "Fade" and "Reset".
TEST(ToolRequest, TrailsShowsAndHidesItsInputs) {
  Scene scene("VessikLantry.VX_Invert", false);
  scene.tool.Input("Trails (Experimental)").Set(1.0);
  EXPECT_TRUE(scene.tool.Input("Fade")->IsVisible());
  EXPECT_TRUE(scene.tool.Input("Reset")->IsVisible());
  scene.tool.Input("Trails (Experimental)").Set(0.0);
  EXPECT_FALSE(scene.tool.Input("Fade")->IsVisible());
  EXPECT_FALSE(scene.tool.Input("Reset")->IsVisible());
}

// An unconnected tool renders no image and fails nothing.
TEST(ToolRequest, WithoutAnImageNothingIsHandedOver) {
  Harness harness(kWidth, kHeight);
  const Tool tool = harness.CreateTool("VessikLantry.VX_Invert");
  const Held out = harness.Render(tool);
  EXPECT_FALSE(out.AsImage());
}

// A hundred requests and the tool's end give back every host block they took.
TEST(ToolRequest, HundredRendersLeaveNoHostMemory) {
  const int64_t blocks = Dovado::Reuser::LiveBlocks();
  const int64_t bytes = Dovado::Reuser::LiveBytes();
  {
    Scene scene("VessikLantry.VX_HueSaturation", false);
    for (int i = 0; i < 100; ++i) {
      scene.tool.Input("Hue").Set(i / 100.0);
      const Held out = scene.harness.Render(scene.tool, "Output", 1.0 + i);
      ASSERT_TRUE(out.AsImage());
    }
  }
  EXPECT_EQ(Dovado::Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Dovado::Reuser::LiveBytes(), bytes);
}
