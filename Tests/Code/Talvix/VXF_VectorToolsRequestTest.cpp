// The vector tools end to end through the host: built through their factories, on integer and
// float images, the same on one worker, eight, or with multi-threading off; the inputs their
// choices show and hide; the time tools fed by clips of frames that move by known pixels.
#include <gtest/gtest.h>

#include <Dovado/Sources.h>

#include <memory>

#include "../Include/KVectorToolTestSupport.h"
#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using KImageTests::Depth;
using KImageTests::Fx;

namespace {

Depth DepthOf(bool floatImage) { return floatImage ? Depth::Float32 : Depth::Int16; }

// A frame of the texture moved by (dx, 0), velocity (vx, vy) everywhere when asked.
Dovado::Image* Moved(int width, int height, bool floatImage, int dx, bool velocity, float vx = 0, float vy = 0) {
  const auto image = KVectorTests::Paint(width, height, DepthOf(floatImage), velocity, [=](int x, int y) {
    const Dovado::Pixel t = KVectorTests::Textured(x, y, dx, 0);
    Dovado::FltPixel p = Fx(t.R / 65535.0f * 0.5f, t.G / 65535.0f * 0.5f, t.B / 65535.0f * 0.5f, 0.5f + (x % 2) * 0.5f);
    p.VelX = vx;
    p.VelY = vy;
    return p;
  });
  return KVectorTests::HostOf(image);
}

// A tool whose "Input" reads a clip: one frame a whole time.
struct ClipScene {
  Harness harness;
  Tool tool;
  Dovado::ImageSource* source = nullptr;

  ClipScene(const char* id, int width, int height) : harness(width, height), tool(harness.CreateTool(id)) {
    Dovado::Image* blank = MakeImage(1, 1, [](int, int) { return Dovado::Pixel(); });
    const Tool s = harness.Source(blank);
    blank->Recycle();
    source = static_cast<Dovado::ImageSource*>(s.Get());
    harness.Connect(s, "Output", tool, "Input");
  }
  // Takes the caller's reference over.
  void SetFrame(int frame, Dovado::Image* image) {
    source->SetFrame(frame, image);
    image->Recycle();
  }
  Held Render(double time, int workers = 8) {
    const Workers w(workers);
    return harness.Render(tool, "Output", time);
  }
};

Dovado::FltPixel Velocity(const Held& out, int x, int y) { return DovadoTesting::ReadFltPixel(out.AsImage(), x, y); }

}  // namespace

TEST(VectorToolsRequest, EveryToolRendersBothDepthsAlikeOnEveryWorkerCount) {
  struct Case {
    const char* id;
    Settings settings;
  } const cases[] = {
      {"VessikLantry.VX_VectorField", {{"Do multi-threading", 1}, {"Angle type", 1}}},
      {"VessikLantry.VX_VectorBlur", {{"Do multi-threading", 1}}},
      {"VessikLantry.VX_VectorVisualization", {{"Density", 0.1}}},
      {"VessikLantry.VX_VectorVisualization", {{"Visualize vector field", 1}}},
  };
  for (const bool floatImage : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      Scene scene(c.id, Moved(48, 20, floatImage, 0, true, 3.0f, -1.5f));
      scene.Set(c.settings);
      const Held out = RenderEveryWay(scene);
      ASSERT_TRUE(out.AsImage());
      EXPECT_EQ(out.AsImage()->IsFloat(), floatImage);
    }
  // The time tools, fed the same frame at every time.
  for (const char* id : {"VessikLantry.VX_VectorMotion", "VessikLantry.VX_VectorTime"})
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(id);
      ClipScene scene(id, 48, 20);
      scene.source->SetImage(nullptr);
      for (int f = 0; f < 6; ++f) scene.SetFrame(f, Moved(48, 20, floatImage, 2 * f, true, 2.0f, 0.0f));
      if (std::string(id) == "VessikLantry.VX_VectorTime") {
        scene.tool.Input("Adjust").Set(2.0);
        scene.tool.Input("Source time").Set(2.5);
      }
      // A changed input makes the same time render afresh.
      const Held eight = scene.Render(2.0, 8);
      scene.tool.Input("Fade").Set(0.5);
      const Held one = scene.Render(2.0, 1);
      scene.tool.Input("Do multi-threading").Set(0.0);
      const Held off = scene.Render(2.0, 8);
      ASSERT_TRUE(eight.AsImage() && one.AsImage() && off.AsImage());
      EXPECT_NE(eight.Get(), one.Get());
      EXPECT_EQ(eight.AsImage()->IsFloat(), floatImage);
      EXPECT_EQ(CompareImages(eight.AsImage(), one.AsImage()), "");
      EXPECT_EQ(CompareImages(eight.AsImage(), off.AsImage()), "");
    }
}

TEST(VectorToolsRequest, VectorFieldDefaultsAndItsChoicesShowTheirInputs) {
  Scene scene("VessikLantry.VX_VectorField", Moved(1920, 2, false, 0, false));
  const Held out = scene.harness.Render(scene.tool);
  ASSERT_TRUE(out.AsImage());
  EXPECT_NEAR(Velocity(out, 100, 1).VelX, 19.2f, 1e-4f);
  EXPECT_EQ(Velocity(out, 100, 1).VelY, 0.0f);
  // Angle from a "Bitmap" "Velocity" map without velocity: "Linear" at angle 0.
  scene.In("Angle").Set(45.0);
  scene.In("Angle type").Set(2.0);
  const Held fallback = scene.harness.Render(scene.tool, "Output", 2.0);
  EXPECT_NEAR(Velocity(fallback, 100, 1).VelX, 19.2f, 1e-4f);
  EXPECT_EQ(Velocity(fallback, 100, 1).VelY, 0.0f);
  EXPECT_FALSE(scene.Visible("Angle"));
  EXPECT_TRUE(scene.Visible("Angle channel"));
  EXPECT_TRUE(scene.Visible("Swap X/Y"));
  EXPECT_FALSE(scene.Visible("Angle white"));
  scene.In("Angle channel").Set(3.0);
  EXPECT_TRUE(scene.Visible("Angle"));
  EXPECT_TRUE(scene.Visible("Angle white"));
  EXPECT_STREQ(scene.In("Angle")->GetName(), "Angle black");
  scene.In("Length type").Set(1.0);
  EXPECT_TRUE(scene.Visible("Center"));
  EXPECT_FALSE(scene.Visible("Length channel"));
  scene.In("Length type").Set(2.0);
  EXPECT_TRUE(scene.Visible("Length multiplier"));
  EXPECT_FALSE(scene.Visible("Length"));
}

TEST(VectorToolsRequest, VectorBlurChoicesAndAStillInputWithoutVelocity) {
  Scene scene("VessikLantry.VX_VectorBlur", Moved(16, 4, false, 0, false));
  const Held out = scene.harness.Render(scene.tool);
  ASSERT_TRUE(out.AsImage());
  Dovado::Image* input = Moved(16, 4, false, 0, false);
  EXPECT_EQ(CompareImages(out.AsImage(), input), "");
  input->Recycle();
  scene.In("Normalize values").Set(0.0);
  EXPECT_FALSE(scene.Visible("Image is pre-multiplied"));
  scene.In("Apply").Set(1.0);
  EXPECT_FALSE(scene.Visible("Normalize values"));
}

TEST(VectorToolsRequest, VectorMotionTracksAClipAndStandsStillOnASingleFrame) {
  ClipScene scene("VessikLantry.VX_VectorMotion", 120, 48);
  for (int f = 1; f <= 3; ++f) scene.SetFrame(f, Moved(120, 48, false, 2 * f, false));
  scene.tool.Input("Motion analysis direction").Set(2.0);
  const Held forward = scene.Render(2.0);
  ASSERT_TRUE(forward.AsImage());
  EXPECT_NEAR(Velocity(forward, 60, 24).VelX, 2.0f, 1e-3f);
  EXPECT_NEAR(Velocity(forward, 60, 24).VelY, 0.0f, 1e-3f);
  // The last frame has no next one: no motion.
  const Held last = scene.Render(3.0);
  ASSERT_TRUE(last.AsImage());
  EXPECT_EQ(Velocity(last, 60, 24).VelX, 0.0f);
}

TEST(VectorToolsRequest, VectorTimeBlendsNeighbouringFramesAndNotPassesThrough) {
  ClipScene scene("VessikLantry.VX_VectorTime", 16, 4);
  for (int f = 0; f <= 3; ++f)
    scene.SetFrame(f, MakeImage(16, 4, [f](int, int) { return KImageTests::Px(f * 10000u, 0, 0, 65535); }));
  const Held passed = scene.Render(1.0);
  ASSERT_TRUE(passed.AsImage());
  EXPECT_EQ(ReadPixel(passed.AsImage(), 2, 2).R, 10000u);
  // No velocity: a cross-dissolve, with zero velocity.
  scene.tool.Input("Adjust").Set(2.0);
  EXPECT_FALSE(scene.tool.Input("Speed")->IsVisible());
  EXPECT_TRUE(scene.tool.Input("Source time")->IsVisible());
  scene.tool.Input("Adjust").Set(1.0);
  EXPECT_TRUE(scene.tool.Input("Speed")->IsVisible());
  scene.tool.Input("Speed").Set(0.5);
  // Render time 3 at half speed: source time 1.5, frames 1 and 2 half and half.
  const Held half = scene.Render(3.0);
  ASSERT_TRUE(half.AsImage());
  EXPECT_EQ(ReadPixel(half.AsImage(), 2, 2).R, 15000u);
}
