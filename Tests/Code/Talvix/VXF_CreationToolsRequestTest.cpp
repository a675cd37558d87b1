// The creation, position and time tools end to end through the host: every tool on integer and
// float images agrees to the bit on one worker, eight and with multi-threading off; the worked
// examples of each tool; and the settings that used to give undefined pixels.
#include <gtest/gtest.h>

#include <Dovado/Image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::FltPixel;

namespace {

constexpr const char* kPrefix = "VessikLantry.VX_";

std::string IdOf(const char* tool) { return std::string(kPrefix) + tool; }

// A colourful premultiplied picture.
FltPixel Picture(int x, int y) {
  const float a = 0.5f + 0.5f * float((x + y) % 3) / 2.0f;
  return Fx(a * float(x % 7) / 6.0f, a * float(y % 5) / 4.0f, a * float((x * y) % 4) / 3.0f, a);
}

// A host image with the three normal channels; normal(x, y) gives them.
Dovado::Image* NormalImage(int width, int height, bool floatImage, const Painter& paint,
                           const std::function<Dovado::FltPixel(int, int)>& normal) {
  Dovado::TagList tags{{Dovado::IMG_Width, width},
                       {Dovado::IMG_Height, height},
                       {Dovado::IMG_Depth, floatImage ? int(Dovado::DEPTH_Float32) : int(Dovado::DEPTH_Int16)}};
  for (const int c : {Dovado::CHAN_NORMX, Dovado::CHAN_NORMY, Dovado::CHAN_NORMZ}) tags.Add(Dovado::IMG_Channel, c);
  Dovado::Image* image = Dovado::NewImageTagList(tags);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      FltPixel p = paint(x, y);
      const FltPixel n = normal(x, y);
      p.NormX = n.R;
      p.NormY = n.G;
      p.NormZ = n.B;
      image->SetPixel(x, y, p);
    }
  return image;
}

// A tool fed as it needs, in a document of the given size and depth.
struct Rig {
  Harness harness;
  Tool tool;
  Rig(const char* name, int width, int height, bool floatImage)
      : harness(width, height, floatImage ? Dovado::DEPTH_Float32 : Dovado::DEPTH_Int16),
        tool(harness.CreateTool(IdOf(name).c_str())) {}
  // Takes the caller's reference over.
  void Feed(Dovado::Image* image, const char* input) {
    const Tool source = harness.Source(image);
    image->Recycle();
    harness.Connect(source, "Output", tool, input);
  }
  // A Background of the document size whose red follows keys (time, red).
  Tool Clip(const std::vector<std::pair<double, double>>& keys, int width, int height) {
    Tool clip = harness.CreateTool("Background");
    clip.Input("Width").Set(width);
    clip.Input("Height").Set(height);
    clip.Input("ColorGreen").Set(0.25);
    clip.Input("ColorAlpha").Set(1.0);
    for (const auto& key : keys) clip.Input("ColorRed").Key(key.first, key.second);
    return clip;
  }
  void Set(const Settings& settings) const {
    for (const auto& s : settings) tool.Input(s.first).Set(s.second);
  }
  Held Render(double time = 1.0, int workers = 8, const Dovado::RenderOptions& options = Dovado::RenderOptions()) {
    const Workers w(workers);
    return harness.Render(tool, "Output", time, options);
  }
  // Eight workers, one, and multi-threading off agree to the bit; the first is handed back.
  Held RenderEveryWay(double time) {
    Held many = Render(time, 8);
    tool.Input("Do multi-threading").Set(0.0);
    const Held off = Render(time, 8);
    // Changing an input empties the cache, so the one-worker render runs afresh.
    tool.Input("Do multi-threading").Set(1.0);
    const Held one = Render(time, 1);
    EXPECT_TRUE(many.AsImage() && one.AsImage() && off.AsImage());
    if (many.AsImage() && one.AsImage() && off.AsImage()) {
      EXPECT_EQ(CompareImages(many.AsImage(), one.AsImage()), "") << "one worker differs from eight";
      EXPECT_EQ(CompareImages(many.AsImage(), off.AsImage()), "") << "multi-threading off differs";
    }
    return many;
  }
};

constexpr int kW = 24, kH = 12;

// A UV image that sends most pixels onto a few output pixels, so that rows collide.
FltPixel CollidingUV(int x, int y) { return Fx(float(x % 3) / 3.0f, float(y % 2) / 2.0f, 0, 1); }

// Builds the tool's usual inputs.
void Wire(Rig& rig, const std::string& name, bool floatImage) {
  const auto picture = [floatImage] { return ImageOf(kW, kH, Picture, floatImage); };
  if (name == "Pattern" || name == "Blobs" || name == "Lines" || name == "Shapes") {
    rig.Set({{"Width", kW}, {"Height", kH}});
  } else if (name == "SmartFieldStrobe" || name == "TimeMapper" || name == "SeamlessLoop") {
    const Tool clip = rig.Clip({{0.0, 0.0}, {200.0, 1.0}}, kW, kH);
    rig.harness.Connect(clip, "Output", rig.tool, "Input");
    if (name == "TimeMapper") rig.Feed(picture(), "Timemap");
  } else {
    rig.Feed(picture(), "Image");
    if (name == "ShadeBySample") {
      rig.harness.Disconnect(rig.tool, "Image");
      rig.Feed(NormalImage(kW, kH, floatImage, Picture,
                           [](int x, int y) { return Fx(float(x) / kW - 0.5f, float(y) / kH - 0.5f, 0.5f, 0); }),
               "Image");
      rig.Feed(picture(), "ShadingMap");
    } else if (name == "UV") {
      rig.Feed(ImageOf(kW, kH, CollidingUV, floatImage), "UV");
    } else if (name == "LineAndFill") {
      rig.Feed(picture(), "Image1");
      rig.Feed(ImageOf(kW, kH, [](int x, int) { return Fx(0, 0, 0, float(x % 2)); }, floatImage), "Image2");
    }
  }
}

const char* const kTools[] = {"Gradient", "Pattern",      "Contour",          "ShadeBySample", "Blobs",
                              "Lines",    "Shapes",       "SmartFieldStrobe", "TimeMapper",    "SeamlessLoop",
                              "Generate", "LineAndFill", "Seamless",         "UV"};

}  // namespace

TEST(CreationToolsRequest, EveryToolAgreesOnAnyWorkerCountOnBothDepths) {
  for (const char* name : kTools)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(name) + (floatImage ? " float" : " int"));
      Rig rig(name, kW, kH, floatImage);
      Wire(rig, name, floatImage);
      const Held out = rig.RenderEveryWay(99.0);
      ASSERT_TRUE(out.AsImage());
      EXPECT_EQ(out.AsImage()->Width, kW);
      EXPECT_EQ(out.AsImage()->Height, kH);
    }
}

// Numbered Grid with "Count" 2 draws 4 x 4 cells about the centre and transparent black outside.
TEST(CreationToolsRequest, NumberedGridDrawsFourByFourCells) {
  Rig rig("Pattern", 64, 64, false);
  rig.Set({{"Width", 64}, {"Height", 64}, {"Repeat", 1}, {"Count", 2}, {"Size", 0.1}, {"Thickness", 0.0}});
  const Held out = rig.Render();
  // Cells of 6.4 pixels: |x - 32| below 12.8 lies inside.
  for (int x = 0; x < 64; ++x) {
    const bool inside = std::fabs(float(x) - 32.0f) < 12.8f;
    EXPECT_EQ(At(out, x, 30).A, inside ? 1.0f : 0.0f) << x;
    EXPECT_EQ(At(out, 30, x).A, inside ? 1.0f : 0.0f) << x;
  }
}

// On a horizontal ramp with threshold 0.5 and levels 5 the contours lie at 0.1, 0.5 and 0.9.
TEST(CreationToolsRequest, ContourOnARampDrawsAtTenFiftyAndNinetyPercent) {
  constexpr int kWidth = 200;
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Rig rig("Contour", kWidth, 8, floatImage);
    rig.Feed(ImageOf(kWidth, 8, [](int x, int) { const float v = float(x) / (kWidth - 1); return Fx(v, v, v, 1); },
                     floatImage),
             "Image");
    const Held out = rig.Render();
    std::vector<int> lines;
    for (int x = 0; x < kWidth; ++x)
      if (At(out, x, 4).R > 0.0f) lines.push_back(x);
    ASSERT_FALSE(lines.empty());
    for (const int x : lines) {
      const float v = float(x) / (kWidth - 1);
      EXPECT_TRUE(std::fabs(v - 0.1f) < 0.02f || std::fabs(v - 0.5f) < 0.02f || std::fabs(v - 0.9f) < 0.02f) << x;
    }
    for (const float level : {0.1f, 0.5f, 0.9f}) {
      const int near = int(level * (kWidth - 1) + 0.5f);
      bool found = false;
      for (int x = near - 3; x <= near + 3; ++x) found = found || At(out, x, 4).R > 0.0f;
      EXPECT_TRUE(found) << level;
    }
  }
}

// "Width" is a fraction of the width: a hard step blurred over 0.05 of it puts the 0.1 and 0.9
// contours several pixels away from the step, not on it.
TEST(CreationToolsRequest, ContourBlurSpansTheWidth) {
  constexpr int kWidth = 200;
  Rig rig("Contour", kWidth, 8, true);
  rig.Feed(ImageOf(kWidth, 8, [](int x, int) { return x < 100 ? Fx(0, 0, 0, 1) : Fx(1, 1, 1, 1); }, true), "Image");
  rig.Set({{"Width", 0.05}});
  const Held out = rig.Render();
  int farthest = 0;
  for (int x = 0; x < kWidth; ++x)
    if (At(out, x, 4).R > 0.0f) farthest = std::max(farthest, std::abs(x - 100));
  EXPECT_GE(farthest, 4);
  // A flat input has no contour at all.
  Rig flat("Contour", 16, 8, false);
  flat.Feed(ImageOf(16, 8, [](int, int) { return Fx(0.3f, 0.3f, 0.3f, 1); }, false), "Image");
  const Held none = flat.Render();
  for (int x = 0; x < 16; ++x) ExpectPixel(none, x, 4, Fx(0, 0, 0, 0), 0.0f);
}

// The normal (1, 0, 0) reads the map's last column; 65535 x alpha 32768 gives 32768.
TEST(CreationToolsRequest, ShadeBySampleReadsTheMapByNormal) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Rig rig("ShadeBySample", 4, 2, floatImage);
    const Painter half = [](int, int) { return Fx(0.1f, 0.2f, 0.3f, 32768.0f / 65535.0f); };
    rig.Feed(NormalImage(4, 2, floatImage, half, [](int x, int) { return x == 0 ? Fx(1, 0, 0, 0) : Fx(0, 0, 1, 0); }),
             "Image");
    // The map: red full in its last column only, green full in its centre pixel only.
    rig.Feed(ImageOf(5, 3, [](int x, int y) { return Fx(x == 4 ? 1.0f : 0.0f, x == 2 && y == 1 ? 1.0f : 0.0f, 0, 1); },
                     floatImage),
             "ShadingMap");
    const Held out = rig.Render();
    ExpectPixel(out, 0, 0, Fx(32768.0f / 65535.0f, 0, 0, 32768.0f / 65535.0f), 1e-6f);
    ExpectPixel(out, 1, 1, Fx(0, 32768.0f / 65535.0f, 0, 32768.0f / 65535.0f), 1e-6f);
    // Without a map the input passes unchanged.
    rig.harness.Disconnect(rig.tool, "ShadingMap");
    const Held plain = rig.Render(2.0);
    ExpectPixel(plain, 0, 0, half(0, 0), 1e-4f);
  }
  // An image without normals passes unchanged.
  Rig rig("ShadeBySample", 4, 2, false);
  rig.Feed(ImageOf(4, 2, Picture, false), "Image");
  rig.Feed(ImageOf(5, 3, [](int, int) { return Fx(1, 1, 1, 1); }, false), "ShadingMap");
  const Held out = rig.Render();
  for (int x = 0; x < 4; ++x) ExpectPixel(out, x, 1, Picture(x, 1), 1e-4f);
}

// A still clip keeps both fields, rendered as a field too; a moving one has its stripped rows
// replaced by the mean of their neighbours.
TEST(CreationToolsRequest, SmartFieldStrobeLeavesAStillClipUntouched) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Rig rig("SmartFieldStrobe", kW, kH, floatImage);
    rig.Feed(ImageOf(kW, kH, Picture, floatImage), "Input");
    Dovado::RenderOptions field;
    field.Field = 1;
    for (const Dovado::RenderOptions& options : {Dovado::RenderOptions(), field}) {
      const Held out = rig.Render(10.5, 8, options);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ExpectPixel(out, x, y, Picture(x, y), floatImage ? 0.0f : 1e-4f);
    }
  }
  // A clip that changes fast: with the mask in alpha, the stripped rows (parity 0 with the default
  // choice) show motion and the others 0.
  Rig rig("SmartFieldStrobe", 4, 6, true);
  const Tool clip = rig.Clip({{0.0, 0.0}, {10.0, 1.0}}, 4, 6);
  rig.harness.Connect(clip, "Output", rig.tool, "Input");
  rig.Set({{"Outputpixelselectiontoalpha", 1}});
  const Held out = rig.Render(5.0);
  for (int y = 0; y < 6; ++y) {
    if (y % 2 == 0) EXPECT_GT(At(out, 1, y).A, 0.5f) << y;
    else EXPECT_EQ(At(out, 1, y).A, 0.0f) << y;
  }
}

// L 100, D 25: output frame 99 mixes source 124 into source 24 at 62914 / 65536; output frame 100
// wraps round to source 25.
TEST(CreationToolsRequest, SeamlessLoopDissolvesTheEndIntoTheStart) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Rig rig("SeamlessLoop", 4, 2, floatImage);
    const Tool clip = rig.Clip({{0.0, 0.0}, {200.0, 1.0}}, 4, 2);
    rig.harness.Connect(clip, "Output", rig.tool, "Input");
    const double mix = 62914.0 / 65536.0;
    EXPECT_NEAR(At(rig.Render(99.0), 1, 1).R, mix * 24.0 / 200.0 + (1.0 - mix) * 124.0 / 200.0, 1e-4);
    EXPECT_NEAR(At(rig.Render(100.0), 1, 1).R, 25.0 / 200.0, 1e-4);
    EXPECT_NEAR(At(rig.Render(75.0), 1, 1).R, 100.0 / 200.0, 1e-4);
  }
}

// Black in the map shows base + black, white base + white; frames of another size count as
// missing and take the last frame that fits.
TEST(CreationToolsRequest, TimeMapperPicksFramesByTheMapAndSkipsMisfits) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Rig rig("TimeMapper", 4, 2, floatImage);
    Tool clip = rig.Clip({{0.0, 0.0}, {100.0, 1.0}}, 4, 2);
    rig.harness.Connect(clip, "Output", rig.tool, "Input");
    rig.Feed(ImageOf(4, 2, [](int x, int) { return x < 2 ? Fx(0, 0, 0, 0) : Fx(1, 1, 1, 1); }, floatImage), "Timemap");
    rig.Set({{"Timeoffsetblack", 2}, {"Timeoffsetwhite", 8}});
    const Held out = rig.Render(10.0);
    EXPECT_NEAR(At(out, 0, 0).R, 0.12f, 1e-4f);
    EXPECT_NEAR(At(out, 3, 1).R, 0.18f, 1e-4f);
    // "Alpha" of a map whose left half is transparent: base + black there, base + white elsewhere;
    // without interpolation the same whole frames.
    rig.Set({{"Channel", 3}, {"Interpolatebetweenframes", 0}});
    const Held alpha = rig.Render(11.0);
    EXPECT_NEAR(At(alpha, 1, 0).R, 0.13f, 1e-4f);
    EXPECT_NEAR(At(alpha, 2, 0).R, 0.19f, 1e-4f);
    rig.Set({{"Channel", 4}, {"Interpolatebetweenframes", 1}});
    // Frames from 16 on are narrower.
    clip.Input("Width").Key(15.5, 4);
    clip.Input("Width").Key(16.0, 2);
    const Held misfit = rig.Render(10.0, 8);
    ASSERT_TRUE(misfit.AsImage());
    EXPECT_NEAR(At(misfit, 3, 1).R, 0.15f, 1e-4f);
    EXPECT_NEAR(At(misfit, 0, 0).R, 0.12f, 1e-4f);
  }
}

// Rows that land on the same output pixels give the result of writing the rows in order; what no
// input pixel reaches stays transparent.
TEST(CreationToolsRequest, UVKeepsTheLastRowAndLeavesUnmappedPixelsTransparent) {
  for (const bool interpolate : {false, true}) {
    SCOPED_TRACE(interpolate ? "interpolate output" : "plain");
    Rig rig("UV", kW, kH, true);
    rig.Feed(ImageOf(kW, kH, Picture, true), "Image");
    rig.Feed(ImageOf(kW, kH, CollidingUV, true), "UV");
    if (interpolate) rig.Set({{"InterpolateOutput", 1}});
    const Held out = rig.RenderEveryWay(1.0);
    // Output (tx, ty) = (8 * (x % 3), 6 * (y % 2)): the last writer is the highest row and column
    // with those remainders.
    for (int tx : {0, 8, 16})
      for (int ty : {0, 6}) {
        const int x = kW - 3 + tx / 8, y = kH - 2 + ty / 6;
        ExpectPixel(out, tx, ty, Picture(x, y), 0.0f);
      }
    ExpectPixel(out, 4, 3, Fx(0, 0, 0, 0), 0.0f);
  }
}

// "Output Line": a fill layer above a line layer hides the line where the fill is opaque.
TEST(CreationToolsRequest, LineAndFillFillsCutAwayLines) {
  Rig rig("LineAndFill", 4, 1, true);
  rig.Feed(ImageOf(4, 1, [](int, int) { return Fx(0, 0, 0, 0); }, true), "Image");
  rig.Feed(ImageOf(4, 1, [](int, int) { return Fx(1, 0, 0, 1); }, true), "Image1");
  rig.Feed(ImageOf(4, 1, [](int x, int) { return x < 2 ? Fx(0, 1, 0, 1) : Fx(0, 0, 0, 0); }, true), "Image2");
  rig.Set({{"IsLine1", 1}, {"IsLine2", 0}});
  const Held lines = rig.Render();
  ExpectPixel(lines, 0, 0, Fx(0, 0, 0, 0), 0.0f);
  ExpectPixel(lines, 3, 0, Fx(1, 0, 0, 1), 0.0f);
  rig.Set({{"OutputLine", 0}});
  const Held fills = rig.Render(2.0);
  ExpectPixel(fills, 0, 0, Fx(0, 1, 0, 1), 0.0f);
  ExpectPixel(fills, 3, 0, Fx(0, 0, 0, 0), 0.0f);
}

namespace {

// Each type at each setting's ends, and with black maps: every pixel finite.
void ExpectFiniteAtEveryEnd(std::initializer_list<int> types) {
  const Settings ends[] = {
      {},
      {{"Size", 0.0}},
      {{"Size", 0.0}, {"Scale", 0.0}},
      {{"Scale", 100.0}, {"Size", 10.0}},
      {{"Detail", 0.0}},
      {{"Detail", -1.0}},
      {{"Detail", 1.0}},
      {{"Detail", 1e6}},
      {{"Iterations", 1e9}},
      {{"Iterations", 10.0}, {"Detail", -1.0}, {"Amplitude", -1.0}},
      {{"Smoothness", 0.0}},
      {{"Smoothness", -1.0 / 3.0}},
      {{"Smoothness", -1.0}, {"OutputType", 1}},
      {{"Smoothness", 1.0}, {"OutputType", 1}},
      {{"Noise", -1.0}, {"Time", -5.0}, {"Speed", 5.0}, {"Offset", 1.0}},
      {{"Noise", 1e6}, {"Time", 5.0}, {"Aspect", 0.001}},
  };
  const Settings defaults = {{"Size", 1.0},      {"Scale", 16.0},   {"Detail", 4.0},     {"Iterations", 4.0},
                             {"Amplitude", 0.679}, {"Smoothness", 0.679}, {"OutputType", 0},  {"Noise", 1.0},
                             {"Time", 0.0},      {"Speed", 1.0},    {"Offset", 0.0},     {"Aspect", 1.0}};
  const auto expectFinite = [](const Held& out) {
    ASSERT_TRUE(out.AsImage());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const FltPixel p = At(out, x, y);
        ASSERT_TRUE(std::isfinite(p.R) && std::isfinite(p.G) && std::isfinite(p.B) && std::isfinite(p.A))
            << x << "," << y;
      }
  };
  for (const int type : types) {
    Rig rig("Generate", 4, 2, true);
    rig.Feed(ImageOf(4, 2, Picture, true), "Image");
    rig.Set({{"Type", type}});
    for (size_t e = 0; e < std::size(ends); ++e) {
      SCOPED_TRACE("type " + std::to_string(type) + " setting " + std::to_string(e));
      rig.Set(defaults);
      rig.Set(ends[e]);
      expectFinite(rig.Render(1.0 + double(e)));
    }
    SCOPED_TRACE("type " + std::to_string(type) + " black maps");
    rig.Set(defaults);
    for (const char* map :
         {"ScaleMap", "IterationsMap", "AmplitudeMap", "DetailMap", "NoiseMap", "SmoothnessMap", "SpeedMap"})
      rig.Feed(ImageOf(4, 2, [](int, int) { return Fx(0, 0, 0, 1); }, true), map);
    expectFinite(rig.Render(100.0));
  }
}

}  // namespace

// Generate's own patterns at each setting's ends and with black maps give finite pixels; huge
// iteration counts end.
TEST(CreationToolsRequest, GenerateGivesFinitePixelsForItsOwnPatterns) {
  ExpectFiniteAtEveryEnd({1, 5, 6, 11, 12, 14, 15, 17, 18});
}

TEST(CreationToolsRequest, GenerateGivesFinitePixelsForTheDashRows) {
  ExpectFiniteAtEveryEnd({0, 2, 3, 4, 7, 8, 9, 10, 13, 16, 19});
}

// Every "- " row renders exactly the Concrete image.
TEST(CreationToolsRequest, GenerateDashRowsRenderConcrete) {
  Rig concrete("Generate", kW, kH, true);
  concrete.Feed(ImageOf(kW, kH, Picture, true), "Image");
  concrete.Set({{"Type", 1}, {"Time", 0.7}});
  const Held reference = concrete.Render();
  for (const int type : {0, 2, 3, 4, 7, 8, 9, 10, 13, 16, 19}) {
    concrete.Set({{"Type", type}});
    const Held same = concrete.Render(1.0 + type);
    EXPECT_EQ(CompareImages(reference.AsImage(), same.AsImage()), "") << type;
  }
}

// One pixel of each pattern with a computation of its own, on an 8 x 6 image at phase 0.35 and the
// default settings: p = (x / 8, y / (6 A)) with the frame aspect A = 4/3, the centre (0.5, 0.5 / A),
// so q = 16 (x / 8 - 0.5, y / 8 - 0.375). The values are each pattern's formula and its noise
// primitives worked through apart from the tool, in single precision. The hashes multiply a sine
// by 43758, so a last-bit difference of a library's sine may move a value by about 1e-3.
TEST(CreationToolsRequest, GenerateGivesEachOwnPatternsValue) {
  struct Case {
    const char* name;
    int type, outputType, x, y;
    float red, green, blue;
  } const cases[] = {
      {"Concrete", 1, 0, 3, 2, 0.5960079f, 0.5960079f, 0.5960079f},
      {"Concrete", 1, 0, 6, 1, 0.1243142f, 0.1243142f, 0.1243142f},
      {"Fluid", 5, 0, 3, 2, 0.3782012f, 0.3782012f, 0.3782012f},
      {"Fluid", 5, 0, 6, 1, 1.1026623f, 1.1026623f, 1.1026623f},
      {"FBM", 6, 0, 3, 2, 0.2066549f, 0.2066549f, 0.2066549f},
      {"FBM", 6, 0, 6, 1, 0.5370563f, 0.5370563f, 0.5370563f},
      {"Perlin", 11, 0, 3, 2, 6.3958836f, 6.3958836f, 6.3958836f},
      {"Perlin", 11, 0, 6, 1, 10.752446f, 10.752446f, 10.752446f},
      {"Plasma", 12, 0, 3, 2, 0.9438434f, 0.9438434f, 0.9438434f},
      {"Plasma", 12, 0, 6, 1, 0.8954597f, 0.8954597f, 0.8954597f},
      {"Simplex", 14, 0, 3, 2, 0.3584216f, 0.3584216f, 0.3584216f},
      {"Simplex", 14, 0, 6, 1, 0.7135669f, 0.7135669f, 0.7135669f},
      {"Slabrie", 15, 0, 3, 2, 0.5689870f, 0.5689870f, 0.5689870f},
      {"Slabrie", 15, 0, 6, 1, 0.5903894f, 0.5903894f, 0.5903894f},
      {"Water", 17, 0, 3, 2, 0.8847353f, 0.8847353f, 0.8847353f},
      {"Water", 17, 0, 6, 1, 0.7960901f, 0.7960901f, 0.7960901f},
      {"Worley mono", 18, 0, 3, 2, 0.9100852f, 0.9100852f, 0.9100852f},
      {"Worley colour", 18, 1, 3, 2, 0.7592997f, 0.8010896f, 0.0200884f},
      {"Worley colour", 18, 1, 6, 1, 0.3061256f, 0.7766146f, 0.1604138f},
  };
  Rig rig("Generate", 8, 6, true);
  rig.Feed(ImageOf(8, 6, [](int, int) { return Fx(1, 1, 1, 1); }, true), "Image");
  rig.Set({{"Time", 0.35}});
  double frame = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    rig.Set({{"Type", c.type}, {"OutputType", c.outputType}});
    const Held out = rig.Render(frame++);
    ASSERT_TRUE(out.AsImage());
    const FltPixel p = At(out, c.x, c.y);
    const float tolerance = 1e-3f * std::max(1.0f, std::fabs(c.red));
    EXPECT_NEAR(p.R, c.red, tolerance);
    EXPECT_NEAR(p.G, c.green, tolerance);
    EXPECT_NEAR(p.B, c.blue, tolerance);
    EXPECT_EQ(p.A, 1.0f);
  }
}

// Concrete takes every positive "Detail" as it is: at 0.01 (below the 1/64 it used to be raised
// to, which gives -0.5646) pixel (3, 2) of an 8 x 6 image at phase 0 is the formula's -1.2352;
// the later passes divide by the detail, so the tolerance is wider. Details so small that the
// passes' sums would overflow, 0 and below still give finite pixels.
TEST(CreationToolsRequest, GenerateConcreteTakesSmallDetailsAsTheyAre) {
  Rig rig("Generate", 8, 6, true);
  rig.Feed(ImageOf(8, 6, [](int, int) { return Fx(1, 1, 1, 1); }, true), "Image");
  rig.Set({{"Type", 1}, {"Detail", 0.01}});
  const Held out = rig.Render();
  ASSERT_TRUE(out.AsImage());
  EXPECT_NEAR(At(out, 3, 2).R, -1.2352122f, 1e-2f);
  double frame = 2.0;
  for (const double detail : {1e-20, 1e-37, 1e-44, 0.0, -0.5}) {
    rig.Set({{"Detail", detail}});
    const Held tiny = rig.Render(frame++);
    ASSERT_TRUE(tiny.AsImage());
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_TRUE(std::isfinite(At(tiny, x, y).R)) << detail << " at " << x << "," << y;
  }
}

// "Scale Map" multiplies "Scale" at each pixel: a map of 1 on the left half and 0.5 on the right
// gives the plain pattern on the left and the pattern at half the scale on the right.
TEST(CreationToolsRequest, GenerateScaleMapScalesThePatternPerPixel) {
  constexpr int w = 16, h = 8;
  const auto white = [](int, int) { return Fx(1, 1, 1, 1); };
  const auto render = [&](double scale, bool mapped) {
    Rig rig("Generate", w, h, true);
    rig.Feed(ImageOf(w, h, white, true), "Image");
    rig.Set({{"Type", 14}, {"Scale", scale}, {"Rotation", 0.3}, {"Aspect", 1.5}});
    const auto map = [](int x, int) { return Fx(x < 8 ? 1.0f : 0.5f, 0, 0, 1); };  // 1 on the left half
    if (mapped) rig.Feed(ImageOf(w, h, map, true), "ScaleMap");
    return rig.Render();
  };
  const Held plain = render(16.0, false), half = render(8.0, false), mapped = render(16.0, true);
  ASSERT_TRUE(plain.AsImage() && half.AsImage() && mapped.AsImage());
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float want = x < w / 2 ? At(plain, x, y).R : At(half, x, y).R;
      EXPECT_EQ(At(mapped, x, y).R, want) << x << "," << y;
      if (At(plain, x, y).R != At(half, x, y).R) ++differ;
    }
  EXPECT_GT(differ, w * h / 2) << "the two scales give different patterns";
}

// "Number Of Line Sets" typed far above its slider draws up to its bound of 256 sets (past it the
// typed-value bounds test expects a message).
TEST(CreationToolsRequest, LinesAndShapesBoundTheirSetCount) {
  for (const char* name : {"Lines", "Shapes"}) {
    Rig rig(name, 8, 4, false);
    rig.Set({{"Width", 8}, {"Height", 4}, {"NumberOfLineSets", 256}, {"Overlap", 2}});
    EXPECT_TRUE(rig.Render().AsImage()) << name;
  }
}

// Seamless with no border strips samples the image unchanged; "All Sides" makes the vertical
// fraction follow the horizontal one.
TEST(CreationToolsRequest, SeamlessWithoutStripsKeepsTheImage) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Rig rig("Seamless", kW, kH, floatImage);
    rig.Feed(ImageOf(kW, kH, Picture, floatImage), "Image");
    rig.Set({{"FractionHorizontal", 0.0}, {"FractionVertical", 0.3}});
    const Held out = rig.Render();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ExpectPixel(out, x, y, Picture(x, y), floatImage ? 1e-6f : 1e-4f);
    rig.Set({{"Lock", 1}});
    const Held strips = rig.Render(2.0);
    EXPECT_NE(CompareImages(out.AsImage(), strips.AsImage()), "") << "the vertical strips apply once unlocked";
  }
}

// A source in a float document computes in floats: colours arrive unrounded.
TEST(CreationToolsRequest, SourcesInAFloatDocumentKeepFloatColours) {
  Rig rig("Pattern", 8, 8, true);
  rig.Set({{"Width", 8}, {"Height", 8}, {"Thickness", 0.0}, {"ColorFill1Red", 0.123456}});
  const Held out = rig.Render();
  ASSERT_TRUE(out.AsImage() && out.AsImage()->IsFloat());
  EXPECT_EQ(At(out, 3, 3).R, float(0.123456));
}

// Through the host, once the dissolve length has been reported: lowering "Loop length" below
// "Dissolve length" lowers the latter, and a dissolve typed longer than the loop goes back to the
// loop length.
TEST(CreationToolsRequest, SeamlessLoopKeepsTheDissolveWithinTheLoop) {
  Rig rig("SeamlessLoop", 4, 2, false);
  const auto dissolve = [&rig] {
    const Held value(rig.tool.Input("Dissolvelength")->GetValueAt(1.0));
    return value.AsNumber() ? value.AsNumber()->Value : -1.0;
  };
  rig.Set({{"Dissolvelength", 25}});
  EXPECT_EQ(dissolve(), 25.0);
  rig.Set({{"Looplength", 20}});
  EXPECT_EQ(dissolve(), 20.0);
  rig.Set({{"Dissolvelength", 50}});
  EXPECT_EQ(dissolve(), 20.0);
  rig.Set({{"Looplength", 100}, {"Dissolvelength", 30}});
  EXPECT_EQ(dissolve(), 30.0);
}
