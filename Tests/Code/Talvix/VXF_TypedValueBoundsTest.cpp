// Values typed far past the sliders into inputs that set an amount of work or memory (angles that
// span turns, precisions, repeats, steps, copies, grid sizes, radii, sets, tiles, duplicates),
// and values that used to make NaN on the way to an integer: every render ends with a result, or
// fails with a message that names the tool and the input. The work stays small by construction,
// so the frames are small and no case is timed.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <cmath>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "ToolSceneSupport.h"

using DovadoTesting::Harness;
using DovadoTesting::Held;
using DovadoTesting::Tool;

namespace {

enum class Wiring {
  kImage,        // a textured frame into "Image" (and into the case's second image input)
  kSource,       // the tool makes its image itself
  kDuplicate3D,  // a cube duplicated by a 32 x 32 data grid ...
  kDuplicate3D2  // ... and that scene duplicated again by the same grid
};

struct Point {
  const char* input;
  double x, y;
};

struct Case {
  const char* name;
  const char* tool;
  Wiring wiring;
  int width, height;
  ToolScenes::Settings settings;
  std::vector<Point> points;
  // Empty for a result; otherwise the start of the failure: Tool: "Input" asks for more than
  const char* tool_name;
  const char* input;
  // For image wiring, a second input fed the same frame (or null).
  const char* second_image = nullptr;
};

Dovado::FltPixel Texture(int x, int y) {
  const float a = ((x / 3 + y / 3) & 1) ? 0.9f : 0.2f;
  return ToolScenes::Fx(a * 0.8f, a * float(x % 7) / 7.0f, a * 0.4f, a);
}

const double kInt31 = 2147483647.0;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Angles spanning billions of turns, either sign, either input.
      {"SpiralAngleEndHuge", "VX_Spiral", Wiring::kImage, 32, 24, {{"Angle End", 1e9}}, {}, "Spiral", "Angle End"},
      {"SpiralAngleEndHugeNegative", "VX_Spiral", Wiring::kImage, 32, 24, {{"Angle End", -1e9}}, {}, "Spiral",
       "Angle End"},
      {"SpiralAngleStartHuge", "VX_Spiral", Wiring::kImage, 32, 24, {{"Angle Start", 1e9}}, {}, "Spiral",
       "Angle Start"},
      {"SpiralAngleStartHugeNegative", "VX_Spiral", Wiring::kImage, 32, 24, {{"Angle Start", -1e9}}, {}, "Spiral",
       "Angle Start"},
      {"SpiralTenTurns", "VX_Spiral", Wiring::kImage, 32, 24, {{"Angle End", 3600}}, {}, nullptr, nullptr},
      {"TraceCurvePrecisionHuge", "VX_ShapeTraceCreate", Wiring::kImage, 32, 24, {{"Curve Precision", 1e9}}, {},
       "sTrace Create", "Curve Precision"},
      {"TraceCurvePrecisionSixteen", "VX_ShapeTraceCreate", Wiring::kImage, 32, 24, {{"Curve Precision", 16}}, {},
       nullptr, nullptr},
      // Repeats times replicas: 1,000 replicas pass the 256 replicas; 1,000 repeats of the
      // default worm with 200 replicas draw 17,001 points 399 times.
      {"WormRepeatAndReplicate1000", "VX_Worm", Wiring::kImage, 32, 24,
       {{"Repeat worm", 1000}, {"Replicate worm", 1000}}, {}, "Worm", "Replicate worm"},
      {"WormReplicasTimesPoints", "VX_Worm", Wiring::kImage, 32, 24, {{"Repeat worm", 1000}, {"Replicate worm", 200}},
       {}, "Worm", "Replicate worm"},
      {"WormRepeatHuge", "VX_Worm", Wiring::kImage, 32, 24, {{"Repeat worm", 1e6}}, {}, "Worm", "Repeat worm"},
      {"WormRepeat1000", "VX_Worm", Wiring::kImage, 32, 24, {{"Repeat worm", 1000}}, {}, nullptr, nullptr},
      {"MergeAndBoneForegroundSteps", "VX_MergeAndBone", Wiring::kImage, 32, 24,
       {{"Wrap Foreground Over Background", 0.5}, {"Wrap Foreground Steps", kInt31}}, {}, "Merge and Bone",
       "Wrap Foreground Steps", "Foreground"},
      {"MergeAndBoneBackgroundSteps", "VX_MergeAndBone", Wiring::kImage, 32, 24,
       {{"Wrap Background Over Foreground", 0.5}, {"Wrap Background Steps", 100000}}, {}, "Merge and Bone",
       "Wrap Background Steps", "Foreground"},
      // Every step blurs the frame: 1024 x 1024 pixels take at most 256 steps.
      {"MergeAndBoneStepsTimesPixels", "VX_MergeAndBone", Wiring::kImage, 1024, 1024,
       {{"Wrap Foreground Over Background", 0.5}, {"Wrap Foreground Steps", 300}}, {}, "Merge and Bone",
       "Wrap Foreground Steps", "Foreground"},
      {"MergeAndBoneFiveSteps", "VX_MergeAndBone", Wiring::kImage, 32, 24,
       {{"Wrap Foreground Over Background", 0.5}, {"Wrap Foreground Steps", 5}}, {}, nullptr, nullptr, "Foreground"},
      // Copies are bounded by count, and by copies times pixels: 1024 x 1024 pixels take at most
      // 1,024 copies.
      {"DuplicateCopiesHuge", "VX_Duplicate", Wiring::kImage, 32, 24, {{"Number of duplicates", 1e9}}, {},
       "Duplicate", "Number of duplicates"},
      {"DuplicateCopiesTimesPixels", "VX_Duplicate", Wiring::kImage, 1024, 1024, {{"Number of duplicates", 2000}}, {},
       "Duplicate", "Number of duplicates"},
      {"RasterizeGridSizeY", "VX_Rasterize", Wiring::kImage, 32, 24, {{"Grid Size Y", kInt31}}, {}, "Rasterize",
       "Grid Size Y"},
      // Under the image's larger side the brush is not held: 1024 rows of a 2,049-pixel brush.
      {"PainterlyRadiusHuge", "VX_Painterly", Wiring::kImage, 1024, 1024, {{"Radius", 1e6}}, {}, "Painterly",
       "Radius"},
      {"PainterlyRadiusSlider", "VX_Painterly", Wiring::kImage, 64, 48, {{"Radius", 20}}, {}, nullptr, nullptr},
      // 256 sets at 16 x 16 sub-samples; 1,000 sets at all.
      {"LinesSetsTimesSubSamples", "VX_Lines", Wiring::kSource, 32, 24,
       {{"Number Of Line Sets", 256}, {"Super-sampling", 6}}, {}, "Lines", "Number Of Line Sets"},
      {"ShapesSetsHuge", "VX_Shapes", Wiring::kSource, 32, 24, {{"Number Of Line Sets", 1000}}, {}, "Shapes",
       "Number Of Line Sets"},
      {"LinesSixteenSetsSixteenSquared", "VX_Lines", Wiring::kSource, 32, 24,
       {{"Number Of Line Sets", 16}, {"Super-sampling", 6}}, {}, nullptr, nullptr},
      {"DataDuplicate3DNested", "VX_DataDuplicate3D", Wiring::kDuplicate3D2, 32, 24, {}, {}, "Data Duplicate 3D",
       "Data"},
      {"DataDuplicate3DGrid", "VX_DataDuplicate3D", Wiring::kDuplicate3D, 32, 24, {}, {}, nullptr, nullptr},
      // Values that made NaN (or an overflow) on the way to an integer give a result.
      {"DuplicateAspectHuge", "VX_Duplicate", Wiring::kImage, 32, 24, {{"Aspect 2", 1e308}}, {}, nullptr, nullptr},
      {"FlurCentreHuge", "VX_Flur", Wiring::kImage, 32, 24, {}, {{"Center", 1e308, 1e308}}, nullptr, nullptr},
      {"SortRangeLengthHuge", "VX_Sort", Wiring::kImage, 32, 24, {{"Range Length", 1e308}}, {}, nullptr, nullptr},
      {"MicrowavesCentreHuge", "VX_Microwaves", Wiring::kImage, 32, 24, {}, {{"Center", 1e308, -1e308}}, nullptr,
       nullptr},
      {"RasterizeJitterAngleStep", "VX_Rasterize", Wiring::kImage, 32, 24,
       {{"jitter angle", 30}, {"Jitter angle step", kInt31}}, {}, nullptr, nullptr},
      // 2^22 tiles still shuffle; one more column of them fails rather than pass the image on.
      {"ShuffleTilesAtTheBound", "VX_Shuffle", Wiring::kImage, 32, 24,
       {{"Horizontal subdivisions", 4096}, {"Vertical subdivisions", 1024}}, {}, nullptr, nullptr},
      {"ShuffleTilesPastTheBound", "VX_Shuffle", Wiring::kImage, 32, 24,
       {{"Horizontal subdivisions", 4097}, {"Vertical subdivisions", 1024}}, {}, "Shuffle", "Horizontal subdivisions"},
      {"ShuffleVerticalHuge", "VX_Shuffle", Wiring::kImage, 32, 24, {{"Vertical subdivisions", kInt31}}, {}, "Shuffle",
       "Vertical subdivisions"},
  };
  return cases;
}

std::string Id(const char* tool) { return std::string("VessikLantry.") + tool; }

// The rendered main output of the case's tool, or the failure's text.
struct Outcome {
  Held result;
  std::string failure;
};

void Apply(const Tool& tool, const Case& c) {
  for (const auto& s : c.settings) tool.Input(s.first).Set(s.second);
  for (const Point& p : c.points) tool.Input(p.input).SetPoint(p.x, p.y);
}

Outcome Render(Harness& h, const Case& c) {
  Outcome o;
  try {
    switch (c.wiring) {
      case Wiring::kImage: {
        Dovado::Image* frame = ToolScenes::ImageOf(c.width, c.height, Texture, false);
        const Tool source = h.Source(frame);
        frame->Recycle();
        const Tool tool = h.CreateTool(Id(c.tool).c_str());
        h.Connect(source, "Output", tool, "Image");
        if (c.second_image) h.Connect(source, "Output", tool, c.second_image);
        Apply(tool, c);
        o.result = h.Render(tool);
        break;
      }
      case Wiring::kSource: {
        const Tool tool = h.CreateTool(Id(c.tool).c_str());
        Apply(tool, c);
        o.result = h.Render(tool);
        break;
      }
      case Wiring::kDuplicate3D:
      case Wiring::kDuplicate3D2: {
        const Tool cube = h.CreateTool("VessikLantry.VX_ObjectCreate3D");
        const Tool grid = h.CreateTool("VessikLantry.VX_DataPatternCreate");
        grid.Input("GridNumberX").Set(32.0);
        grid.Input("GridNumberY").Set(32.0);
        const Tool once = h.CreateTool(Id(c.tool).c_str());
        h.Connect(cube, "Output", once, "SceneInput");
        h.Connect(grid, "Output", once, "Data");
        Tool last = once;
        if (c.wiring == Wiring::kDuplicate3D2) {
          last = h.CreateTool(Id(c.tool).c_str());
          h.Connect(once, "Data3D", last, "SceneInput");
          h.Connect(grid, "Output", last, "Data");
        }
        Apply(last, c);
        o.result = h.Render(last, "Data3D");
        break;
      }
    }
  } catch (const std::exception& e) {
    o.failure = e.what();
  }
  return o;
}

class TypedValueBounds : public testing::TestWithParam<Case> {};

TEST_P(TypedValueBounds, EndsWithAResultOrAMessageNamingToolAndInput) {
  const Case& c = GetParam();
  Harness h(c.width, c.height);
  const Outcome o = Render(h, c);
  if (c.tool_name) {
    const std::string expected = std::string(c.tool_name) + ": \"" + c.input + "\" asks for more than ";
    EXPECT_NE(o.failure.find(expected), std::string::npos) << "failure: " << o.failure;
    EXPECT_FALSE(o.result) << "a refused step hands nothing on";
    return;
  }
  EXPECT_EQ(o.failure, "");
  ASSERT_TRUE(o.result);
  if (const Dovado::Image* image = o.result.AsImage()) {
    EXPECT_EQ(image->Width, c.width);
    EXPECT_EQ(image->Height, c.height);
  }
  if (c.wiring == Wiring::kDuplicate3D) {
    EXPECT_NE(DovadoTesting::AsScene(o.result), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedValueBounds, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
