// The warp tools end to end through the host: each with the four standard warp inputs, the same
// pixels on one worker, eight, or multi-threading off in every filtering, edge mode and step on
// integer and float images; the worked examples that need the whole request (identity, warp
// mask, empty tiles, declined Init, missing maps); and settings the sliders do not stop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::FltPixel;

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;

// Structure everywhere: gradients in red and green, checks in blue, a transparent corner.
FltPixel Structured(int x, int y) {
  const float a = x < 3 && y < 3 ? 0.0f : 1.0f;
  return Fx(a * float(x) / (kWidth - 1), a * float(y) / (kHeight - 1), a * float((x / 4 + y / 4) % 2), a);
}

struct WarpCase {
  const char* id;
  // Settings that make F do real work; points and angles are set by the hook.
  Settings settings;
  std::function<void(Scene&)> hook;
};

// A second source in the scene's document; the image's reference passes to it.
Tool SourceOf(Scene& scene, const Painter& paint, bool floatImage) {
  Dovado::Image* image = ToolScenes::ImageOf(kWidth, kHeight, paint, floatImage);
  const Tool source = scene.harness.Source(image);
  image->Recycle();
  return source;
}

void Point(Scene& scene, const char* input, double x, double y) { scene.In(input).SetPoint(x, y); }

// The map of Offset: a second image connected to "Deformation map".
void ConnectMap(Scene& scene, bool floatImage) {
  const Tool map = SourceOf(
      scene, [](int x, int y) { return Fx(float((x * 7 + y * 3) % 11) / 10.0f, float(y) / 15.0f, 0.3f, 1.0f); },
      floatImage);
  scene.harness.Connect(map, "Output", scene.tool, "Deformation map");
}

const WarpCase kCases[] = {
    {"VessikLantry.VX_Transform", {{"Axis angle", 20.0}, {"Size X", 1.3}, {"Size Y", 0.8}},
     [](Scene& s) { Point(s, "Center", 0.55, 0.45); }},
    {"VessikLantry.VX_RelativeTransform", {{"Axis angle", -35.0}, {"Size X", 1.5}, {"Pivot X", 0.5}}, nullptr},
    {"VessikLantry.VX_Shear", {{"Shear", 0.7}, {"Shear Along Axis", 0.2}, {"Axis Angle", 30.0}}, nullptr},
    {"VessikLantry.VX_DirectionalScale", {{"Axis angle", 25.0}, {"Size along axis", 3.0}}, nullptr},
    {"VessikLantry.VX_Radial", {{"Radial Offset", 0.15}}, nullptr},
    {"VessikLantry.VX_Mirror", {}, [](Scene& s) { Point(s, "Mirror Right", 0.8, 0.7); }},
    {"VessikLantry.VX_Kaleidoscope", {{"Radius", 0.2}, {"Angle", 15.0}}, nullptr},
    {"VessikLantry.VX_Shuffle", {{"Type", 1.0}, {"Horizontal subdivisions", 4.0}, {"Vertical subdivisions", 3.0}},
     nullptr},
    {"VessikLantry.VX_SegmentTransform", {{"Segment Size X", 0.2}, {"Angle", 30.0}, {"Scale X", 1.4}}, nullptr},
    {"VessikLantry.VX_LensDistortion", {{"Kappa 1", -0.4}, {"Kappa 2", 0.3}}, nullptr},
    {"VessikLantry.VX_Spherize", {{"Deformation", 0.8}, {"Iterations", 3.0}}, nullptr},
    {"VessikLantry.VX_Bend", {}, [](Scene& s) { Point(s, "Midpoint", 0.5, 0.3); }},
    {"VessikLantry.VX_Stretch", {}, [](Scene& s) { Point(s, "Destination End", 0.7, 0.6); }},
    {"VessikLantry.VX_Offset", {{"Horizontal Offset White", 0.2}, {"Vertical Offset Black", -0.1}}, nullptr},
    {"VessikLantry.VX_Remap", {{"Type Input", 1.0}, {"Type Output", 0.0}, {"Angle Y", 30.0}}, nullptr},
};

class WarpTool : public testing::TestWithParam<WarpCase> {};

std::string CaseName(const testing::TestParamInfo<WarpCase>& info) {
  const std::string id = info.param.id;
  return id.substr(id.find("VX_") + 3);
}

}  // namespace

// Every tool has the standard warp inputs, and gives the same pixels however it is threaded.
TEST_P(WarpTool, EveryModeAgreesAcrossWorkers) {
  const WarpCase& c = GetParam();
  for (const bool floatImage : {false, true}) {
    Scene scene(c.id, kWidth, kHeight, Structured, floatImage);
    for (const char* input : {"Under-sample resolution", "Filtering", "Edges", "Warp Mask"})
      EXPECT_NO_THROW(scene.In(input)) << input;
    if (std::string(c.id).find("Offset") != std::string::npos) ConnectMap(scene, floatImage);
    scene.Set(c.settings);
    if (c.hook) c.hook(scene);
    for (const int filtering : {0, 1, 2})
      for (const int edges : {0, 1, 2})
        for (const int step : {1, 4}) {
          SCOPED_TRACE(std::string(floatImage ? "float" : "int") + " filtering " + std::to_string(filtering) +
                       " edges " + std::to_string(edges) + " step " + std::to_string(step));
          scene.Set({{"Filtering", double(filtering)}, {"Edges", double(edges)},
                     {"Under-sample resolution", double(step)}});
          const Held out = RenderEveryWay(scene);
          ASSERT_TRUE(out.AsImage());
        }
  }
}

INSTANTIATE_TEST_SUITE_P(AllWarpTools, WarpTool, testing::ValuesIn(kCases), CaseName);

// Transform's defaults keep every pixel, bit for bit, in every filtering at full rate and in
// "None" and "Pixel" under-sampled.
TEST(WarpToolsRequest, TransformDefaultsKeepTheImage) {
  for (const bool floatImage : {false, true}) {
    Scene scene("VessikLantry.VX_Transform", kWidth, kHeight, Structured, floatImage);
    const Tool source = SourceOf(scene, Structured, floatImage);
    const Held in = scene.harness.Render(source);
    struct Mode {
      int filtering, step;
    };
    double time = 1.0;
    for (const Mode m : {Mode{0, 1}, Mode{1, 1}, Mode{2, 1}, Mode{0, 4}, Mode{1, 4}}) {
      scene.Set({{"Filtering", double(m.filtering)}, {"Under-sample resolution", double(m.step)}});
      const Held out = scene.Render(8, time++);
      ASSERT_TRUE(out.AsImage());
      EXPECT_EQ(CompareImages(out.AsImage(), in.AsImage()), "")
          << (floatImage ? "float" : "int") << " filtering " << m.filtering << " step " << m.step;
    }
  }
}

// A warp mask keeps the pixels where its alpha is 0 and warps fully where it is 1.
TEST(WarpToolsRequest, WarpMaskChoosesWherePixelsMove) {
  Scene scene("VessikLantry.VX_Transform", kWidth, kHeight, Structured, false);
  scene.Set({{"Filtering", 0.0}, {"Edges", 2.0}});
  // Centre offset of 4 pixels to the right: destination x shows source x - 4.
  Point(scene, "Center", 0.5 + 4.0 / (kWidth - 1), 0.5);
  const Tool mask = SourceOf(scene, [](int x, int) { return x < 12 ? Fx(0, 0, 0, 0) : Fx(1, 1, 1, 1); }, false);
  scene.harness.Connect(mask, "Output", scene.tool, "Warp Mask");
  const Held out = scene.Render();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ExpectPixel(out, x, y, Structured(x < 12 ? x : x - 4, y), 1e-4f);
}

// Shuffle "Slide" with no amount shows one transparent tile, the same one on every frame.
TEST(WarpToolsRequest, ShuffleSlideEmptiesOneTileOnEveryFrame) {
  Scene scene("VessikLantry.VX_Shuffle", kWidth, kHeight, Structured, false);
  scene.Set({{"Amount", 0.0}, {"Horizontal subdivisions", 4.0}, {"Vertical subdivisions", 2.0}, {"Filtering", 0.0}});
  int emptyTile = -1;
  for (const double time : {1.0, 2.0, 7.0}) {
    const Held out = scene.Render(8, time);
    int empties = 0;
    for (int tile = 0; tile < 8; ++tile) {
      const int x = (tile % 4) * 6 + 3, y = (tile / 4) * 8 + 4;
      if (At(out, x, y).A == 0.0f) {
        ++empties;
        if (emptyTile < 0) emptyTile = tile;
        EXPECT_EQ(tile, emptyTile) << "frame " << time;
      } else {
        ExpectPixel(out, x, y, Structured(x, y), 1e-4f);
      }
    }
    EXPECT_EQ(empties, 1) << "frame " << time;
  }
}

// Spherize with no deformation and Offset without a map hand on the image unchanged.
TEST(WarpToolsRequest, DeclinedInitKeepsTheImage) {
  const char* const ids[] = {"VessikLantry.VX_Spherize", "VessikLantry.VX_Offset"};
  for (const char* id : ids) {
    Scene scene(id, kWidth, kHeight, Structured, true);
    if (std::string(id).find("Spherize") != std::string::npos) scene.Set({{"Deformation", 0.0}});
    const Held out = scene.Render();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ExpectPixel(out, x, y, Structured(x, y), 0.0f);
  }
}

// Offset by the lightness of a pure red map: (0 + 65535) / 2 = 32767 of the way to white.
TEST(WarpToolsRequest, OffsetByTheLightnessOfRed) {
  Scene scene("VessikLantry.VX_Offset", kWidth, kHeight, Structured, false);
  const Tool map = SourceOf(scene, [](int, int) { return Fx(1, 0, 0, 1); }, false);
  scene.harness.Connect(map, "Output", scene.tool, "Deformation map");
  // Half of a white offset of 8 pixels is 4 pixels (32767 / 65535 just below a half: truncation
  // of "None" shows the pixel 4 to the left of x only after rounding, so "Pixel" is read here).
  scene.Set({{"Horizontal Offset White", 8.0 / (kWidth - 1)}, {"Filtering", 1.0}, {"Edges", 2.0}});
  const Held out = scene.Render();
  const float shift = 8.0f * 32767.0f / 65535.0f;
  for (const int x : {10, 15, 23}) {
    const float sx = float(x) - shift;
    const FltPixel a = Structured(int(std::floor(sx)), 5), b = Structured(int(std::floor(sx)) + 1, 5);
    const float f = sx - std::floor(sx);
    ExpectColour(out, x, 5, a.R + (b.R - a.R) * f, a.G, a.B + (b.B - a.B) * f, 2e-4f);
  }
}

// Settings that give no finite source position (sizes typed 0, "Scale" 0) show nothing there,
// and steps and counts far past their sliders still render (tile counts up to their bound; past
// it the typed-value bounds test expects a message).
TEST(WarpToolsRequest, SettingsPastTheSlidersRender) {
  struct Case {
    const char* id;
    Settings settings;
    bool transparent;
  };
  const Case cases[] = {
      {"VessikLantry.VX_SegmentTransform", {{"Segment Size X", 0.0}}, true},
      {"VessikLantry.VX_LensDistortion", {{"Pin corners (only if center is centered)", 0.0}, {"Scale", 0.0}}, true},
      {"VessikLantry.VX_Bend", {{"Scale Vertical", 0.0}}, true},
      {"VessikLantry.VX_Shuffle", {{"Horizontal subdivisions", 2048.0}, {"Vertical subdivisions", 2048.0}}, false},
      {"VessikLantry.VX_Shuffle", {{"Amount", 1e9}}, false},
      {"VessikLantry.VX_Spherize", {{"Iterations", 1e12}}, false},
      {"VessikLantry.VX_Kaleidoscope", {{"Radius", 1e-6}, {"Type", 1.0}, {"View angle", 1e-5}}, false},
      {"VessikLantry.VX_Transform", {{"Under-sample resolution", 1000.0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Scene scene(c.id, kWidth, kHeight, Structured, false);
    scene.Set(c.settings);
    const Held out = scene.Render();
    ASSERT_TRUE(out.AsImage());
    if (c.transparent) ExpectPixel(out, 12, 8, Fx(0, 0, 0, 0), 0.0f);
  }
}
