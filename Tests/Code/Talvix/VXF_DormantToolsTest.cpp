// The dormant effects through the host: this test program, never the plug-in, enters them as
// tools made with the catalogue's class macro under "TalvixTest.<Class>" IDs. They render on 16-bit
// and float images on one worker and on many, identically; the plug-in itself registers none.
#include <gtest/gtest.h>

#include <Dovado/Plugin.h>
#include <Dovado/Registry.h>
#include <Dovado/Sources.h>

#include <cmath>
#include <string>

#include "KEffectClouds.h"
#include "KEffectFlow.h"
#include "KEffectLIC.h"
#include "KEffectVectorBlurOld.h"
#include "KEffectVectorFlow.h"
#include "ToolSceneSupport.h"
#include "VXF_ToolClass.h"

namespace {

// The rows need menu texts; the dormant effects have none of their own.
template <class Effect>
struct Dormant : Effect {
  // Both statics hide those of the wrapped effect, so each dormant row files under "TalvixTest"
  // with the menu text "Dormant", whatever name type is asked for.
  static const char* Category() { return "TalvixTest"; }
  static const char* Name(KProcessNameType) { return "Dormant"; }
};

using TestClouds = Dormant<KEffectClouds>;
using TestLIC = Dormant<KEffectLIC>;
using TestFlow = Dormant<KEffectFlow>;
using TestVectorFlow = Dormant<KEffectVectorFlow>;
using TestVectorBlurOld = Dormant<KEffectVectorBlurOld>;

}  // namespace

// Each entry gives the tool class, its operator base, the effect wrapper, the registry ID and a
// kind; VectorFlow alone is kImageTime, the others kImage. Expanding this one list three times
// keeps the declarations, the statics and the rows in step, so an entry added here reaches all
// three.
#define VX_DORMANT_TOOLS(TOOL)                                                          \
  TOOL(VXT_Clouds, VX_ThreadedOperator, TestClouds, "TalvixTest.KEffectClouds", kImage) \
  TOOL(VXT_LIC, VX_ThreadedOperator, TestLIC, "TalvixTest.KEffectLIC", kImage)       \
  TOOL(VXT_Flow, VX_ThreadedOperator, TestFlow, "TalvixTest.KEffectFlow", kImage)    \
  TOOL(VXT_VectorFlow, VX_ThreadedOperator, TestVectorFlow, "TalvixTest.KEffectVectorFlow", kImageTime) \
  TOOL(VXT_VectorBlurOld, VX_ThreadedOperator, TestVectorBlurOld, "TalvixTest.KEffectVectorBlurOld", kImage)

// The declarations and statics must come before kDormantRows, whose initialiser names the classes
// these two expansions produce.
VX_DORMANT_TOOLS(VX_DECLARE_TOOL)
VX_DORMANT_TOOLS(VX_DEFINE_TOOL_STATICS)

static const VX_ToolRow kDormantRows[] = {VX_DORMANT_TOOLS(VX_TOOL_ROW)};

// Runs during static initialisation, so every row is entered before any test creates a tool by its
// ID; the bool exists only to make the lambda run at load time.
static const bool s_DormantEntered = [] {
  for (const VX_ToolRow& row : kDormantRows) VX_EnterTool(row);
  return true;
}();

namespace {

using ToolScenes::Scene;

// Fragments that no ID registered by the plug-in may contain: "TalvixTest" catches anything under
// the test category, the others anything named after a dormant effect.
const char* const kDormantNames[] = {"Clouds", "LIC", "Flow", "VectorFlow", "VectorBlurOld", "TalvixTest"};

// Every channel changes with x or y, so a moved or altered pixel shows up in an exact comparison.
Dovado::FltPixel Painted(int x, int y) {
  return ToolScenes::Fx(float(x) / 13.0f, float(y) / 7.0f, 0.3f + 0.01f * float(x * y), 0.25f + 0.05f * float(y));
}

// Rings of brightness for the convolution to follow.
Dovado::FltPixel Rings(int x, int y) {
  // Distance from (15, 8), near the middle of the 30 x 17 scene; sin(d) makes R ring outwards
  // while G and B are plain ramps in x and y.
  const float d = std::hypot(float(x) - 15.0f, float(y) - 8.0f);
  return ToolScenes::Fx(0.5f + 0.5f * std::sin(d), float(x) / 30.0f, float(y) / 17.0f, 1.0f);
}

// The non-empty check keeps the ID scan from passing trivially on a module that registered
// nothing.
TEST(VXF_DormantTools, PluginRegistersNoneOfThem) {
  std::string error;
  Dovado::PluginModule* module = Dovado::LoadPlugin(DovadoTesting::PluginPath("Talvix").c_str(), &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_FALSE(module->Entries.empty());
  for (const Dovado::Registry* entry : module->Entries) {
    const std::string id = entry->GetID().Text();
    for (const char* name : kDormantNames) EXPECT_EQ(id.find(name), std::string::npos) << id;
  }
  Dovado::UnloadPlugin(module);
}

// An empty string from CompareImages means no pixel differs, so Clouds must hand its input through
// unchanged at both depths and at every worker count RenderEveryWay tries.
TEST(VXF_DormantTools, CloudsPassesEveryPixelThroughAtBothDepths) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "16-bit");
    Scene scene("TalvixTest.KEffectClouds", 13, 7, Painted, floatImage);
    const DovadoTesting::Held out = ToolScenes::RenderEveryWay(scene);
    ASSERT_NE(out.AsImage(), nullptr);
    Dovado::Image* expected = ToolScenes::ImageOf(13, 7, Painted, floatImage);
    EXPECT_EQ(DovadoTesting::CompareImages(out.AsImage(), expected), "");
    expected->Recycle();
  }
}

TEST(VXF_DormantTools, LICSmearsAndKeepsRowZeroAtBothDepths) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "16-bit");
    Scene scene("TalvixTest.KEffectLIC", 30, 17, Rings, floatImage);
    scene.Set({{"Length", 6.0}, {"Filter", 3.0}});
    const DovadoTesting::Held out = ToolScenes::RenderEveryWay(scene);
    ASSERT_NE(out.AsImage(), nullptr);
    // A 16-bit result is quantised to steps of 1/65535, so half a step covers rounding; a float
    // result gets only the 1e-6 added below.
    const float tolerance = floatImage ? 0.0f : 0.5f / 65535.0f;
    for (int x = 0; x < 30; x++) ToolScenes::ExpectPixel(out, x, 0, Rings(x, 0), tolerance + 1e-6f);
    int changed = 0;
    for (int y = 1; y < 17; y++)
      for (int x = 0; x < 30; x++) changed += std::fabs(ToolScenes::At(out, x, y).G - Rings(x, y).G) > 0.01f;
    EXPECT_GT(changed, 20);
  }
}

// Columns of colour: a shift straight up or down keeps every inner row.
Dovado::FltPixel Columns(int x, int) { return ToolScenes::Fx(float(x) / 20.0f, 0.5f, 1.0f - float(x) / 20.0f, 1.0f); }
Dovado::FltPixel Grey(int, int) { return ToolScenes::Fx(0.5f, 0.5f, 0.5f, 1.0f); }

TEST(VXF_DormantTools, FlowOnAFlatMapShiftsAlongTheColumns) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "16-bit");
    Scene scene("TalvixTest.KEffectFlow", 20, 12, Columns, floatImage);
    // A flat grey map feeds the "Flow map" input; since Columns is constant down each column, only
    // rows 0 to 8 are checked, leaving the bottom three rows free to differ.
    Dovado::Image* grey = ToolScenes::ImageOf(20, 12, Grey, floatImage);
    const DovadoTesting::Tool map = scene.harness.Source(grey);
    grey->Recycle();
    scene.harness.Connect(map, "Output", scene.tool, "Flow map");
    scene.Set({{"Scale", 0.1}});
    const DovadoTesting::Held out = ToolScenes::RenderEveryWay(scene);
    ASSERT_NE(out.AsImage(), nullptr);
    for (int y = 0; y < 9; y++)
      for (int x = 0; x < 20; x++) ToolScenes::ExpectColour(out, x, y, Columns(x, y).R, 0.5f, Columns(x, y).B, 1e-3f);
  }
}

// Frame k of a slowly drifting pattern; the still scene uses the same frame for every k.
Dovado::Image* Drift(int k, bool moving, bool floatImage) {
  return ToolScenes::ImageOf(
      24, 16,
      [k, moving](int x, int y) {
        // When moving, the sine shifts one pixel right per frame, so frame k+1 is frame k moved
        // right; the still scene ignores k.
        const float s = 0.5f + 0.3f * std::sin((float(x) - (moving ? float(k) : 0.0f)) * 0.5f) * std::cos(float(y) * 0.4f);
        return ToolScenes::Fx(s, 0.5f * s, 1.0f - s, 1.0f);
      },
      floatImage);
}

TEST(VXF_DormantTools, VectorFlowReadsTheSequence) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "16-bit");
    for (const bool moving : {false, true}) {
      DovadoTesting::Harness harness(24, 16);
      DovadoTesting::Tool tool = harness.CreateTool("TalvixTest.KEffectVectorFlow");
      DovadoTesting::Tool source = harness.Source(nullptr);
      auto* frames = dynamic_cast<Dovado::ImageSource*>(source.Get());
      ASSERT_NE(frames, nullptr);
      // Frames 0 to 4 surround the render time 2, so the tool can read frames on both sides of it.
      for (int k = 0; k <= 4; k++) {
        Dovado::Image* image = Drift(k, moving, floatImage);
        frames->SetFrame(k, image);
        image->Recycle();
      }
      harness.Connect(source, "Output", tool, "Input");
      tool.Input("Iterations").Set(8.0);
      DovadoTesting::Held many, one;
      {
        const ToolScenes::Workers w(8);
        many = harness.Render(tool, "Output", 2.0);
      }
      {
        const ToolScenes::Workers w(1);
        // The second render uses one worker, a changed Lambda and a slightly different time; the
        // comparison below still demands an identical image.
        tool.Input("Lambda").Set(30.0);
        one = harness.Render(tool, "Output", 2.0 + 1e-6);
      }
      ASSERT_NE(many.AsImage(), nullptr);
      ASSERT_NE(one.AsImage(), nullptr);
      EXPECT_EQ(DovadoTesting::CompareImages(many.AsImage(), one.AsImage()), "");
      const Dovado::Image* out = many.AsImage();
      ASSERT_TRUE(out->HasChannel(Dovado::CHAN_VELX));
      const Dovado::FltPixel centre = DovadoTesting::ReadFltPixel(out, 12, 8);
      if (moving) {
        // Frame 1 lies a pixel to the left of frame 2.
        EXPECT_LT(centre.VelX, 0.0f);
      } else {
        // A still sequence must give exactly zero velocity at every pixel, not merely near zero.
        for (int y = 0; y < 16; y++)
          for (int x = 0; x < 24; x++) {
            const Dovado::FltPixel p = DovadoTesting::ReadFltPixel(out, x, y);
            ASSERT_EQ(p.VelX, 0.0f);
            ASSERT_EQ(p.VelY, 0.0f);
          }
      }
    }
  }
}

TEST(VXF_DormantTools, OldVectorBlurSmearsAlongItsAngleAtBothDepths) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "16-bit");
    Scene scene("TalvixTest.KEffectVectorBlurOld", 30, 17, Rings, floatImage);
    scene.Set({{"Length", 0.1}, {"Quality", 3.0}});
    const DovadoTesting::Held out = ToolScenes::RenderEveryWay(scene);
    ASSERT_NE(out.AsImage(), nullptr);
    // A horizontal line: rows of one colour keep it, and colours mix along the rows.
    int changed = 0;
    // Columns 0 to 2 and 27 to 29 are skipped at the edges. B depends on y alone, so a horizontal
    // smear keeps it within 1e-3, while R rings along x and must change in more than 50 of the 408
    // pixels checked.
    for (int y = 0; y < 17; y++)
      for (int x = 3; x < 27; x++) {
        ASSERT_NEAR(ToolScenes::At(out, x, y).B, Rings(x, y).B, 1e-3f);
        changed += std::fabs(ToolScenes::At(out, x, y).R - Rings(x, y).R) > 0.01f;
      }
    EXPECT_GT(changed, 50);
  }
}

TEST(VXF_DormantTools, CloudsHoldsOnlyItsChapter) {
  // Built directly rather than through the host; its parameter list holds exactly one entry.
  KEffectClouds clouds;
  ASSERT_EQ(clouds.parameters.Count(), 1);
}

}  // namespace
