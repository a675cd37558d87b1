// Render requests of the colour tools end to end through the host: pixels of integer and float
// images, the same result with one worker and with eight, input notification, and no memory
// left behind by a long run of requests.
#include <gtest/gtest.h>

#include <Dovado/Memory.h>

#include <string>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::Pixel;

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;

// An image of one colour: red 0.2, green 0.4, blue 0.6, opaque.
Dovado::Image* Plain(bool floatImage) {
  return ImageOf(kWidth, kHeight, [](int, int) { return Fx(0.2f, 0.4f, 0.6f, 1.0f); }, floatImage);
}

}  // namespace

// Invert's colour type on both depths (values as the effect's own tests work them out).
TEST(ToolRequest, InvertRendersEveryPixelOnBothDepths) {
  {
    Scene scene("VessikLantry.VX_Invert", Plain(false));
    const Held out = scene.Render();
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
  Scene scene("VessikLantry.VX_Invert", Plain(true));
  const Held out = scene.Render();
  ASSERT_TRUE(out.AsImage());
  ExpectPixel(out, kWidth - 1, kHeight - 1, Fx(0.8f, 0.6f, 0.4f, 0.0f), 1e-6f);
}

// Multiplying by a colour of red 0.5 halves red and leaves the rest.
TEST(ToolRequest, ColorMultiplyScalesByTheColour) {
  Scene scene("VessikLantry.VX_Color", Plain(true));
  scene.tool.Input("Type").Set(3.0);
  scene.tool.Input("ColorRed").Set(0.5);
  const Held out = scene.Render();
  ASSERT_TRUE(out.AsImage());
  ExpectColour(out, 0, 0, 0.1f, 0.4f, 0.6f, 1e-6f);
}

// Multi-threading on with one worker or eight, and off, all give the same image.
TEST(ToolRequest, ThreadingDoesNotChangeTheResult) {
  const char* const tools[] = {"VessikLantry.VX_Invert", "VessikLantry.VX_Color", "VessikLantry.VX_HueSaturation"};
  for (const char* id : tools)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(id) + (floatImage ? " float" : " int"));
      Scene scene(id, Plain(floatImage));
      if (std::string(id) == "VessikLantry.VX_HueSaturation") scene.tool.Input("Hue").Set(0.3);
      RenderEveryWay(scene);
    }
}

// The trails checkbox shows and hides "Fade" and "Reset".
TEST(ToolRequest, TrailsShowsAndHidesItsInputs) {
  Scene scene("VessikLantry.VX_Invert", Plain(false));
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
    Scene scene("VessikLantry.VX_HueSaturation", Plain(false));
    for (int i = 0; i < 100; ++i) {
      scene.tool.Input("Hue").Set(i / 100.0);
      const Held out = scene.harness.Render(scene.tool, "Output", 1.0 + i);
      ASSERT_TRUE(out.AsImage());
    }
  }
  EXPECT_EQ(Dovado::Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Dovado::Reuser::LiveBytes(), bytes);
}
