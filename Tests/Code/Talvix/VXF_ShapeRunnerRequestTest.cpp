// The shape runner through the host: a test-only tool of process type 6 draws a filled square
// over a copy of its input, the same at any worker count and depth; without a group, or with
// every channel switched off, the output is the copy alone.
#include <gtest/gtest.h>

#include "../Include/KImageChannelTestSupport.h"
#include "EffectsShape/KEffectImageShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "ToolSceneSupport.h"
#include "VXF_ThreadedOperator.h"
#include "VXF_ToolClass.h"

namespace {

// Process type 6; FShape fills the square 0.25..0.75 in red, or hands back nothing.
class ToyShapeEffect : public KEffectImageShape {
 public:
  ToyShapeEffect() { parameters.AddCheckbox(&draw, true, "Draw", KId("Draw"), 0, 1); }
  int ProcessType() override { return 6; }
  KShapeGroup* FShape() override {
    if (!draw) return nullptr;
    auto* list = new KShapeList();
    KStyle& s = list->styles[0];
    s.fill.color = KColor(1, 0, 0, 1);
    s.channelFill.enabled = true;
    s.channelPen.enabled = false;
    auto* shape = new KShape();
    channeltest::AddPolygon(*shape, {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}, true);
    list->AddLast(shape);
    return new KShapeGroup(list, false);
  }
  static const char* Category() { return "TalvixTest"; }
  static const char* Name(KProcessNameType) { return "Toy Shape"; }
  bool draw = true;
};

#define TOY_SHAPE_ROW(TOOL) TOOL(VX_ToyShape, VX_ThreadedOperator, ToyShapeEffect, "TalvixTest.VX_ToyShape", kImage)
TOY_SHAPE_ROW(VX_DECLARE_TOOL)
TOY_SHAPE_ROW(VX_DEFINE_TOOL_STATICS)

void EnterToyShape() {
  static const VX_ToolRow rows[] = {TOY_SHAPE_ROW(VX_TOOL_ROW)};
  static const bool entered = VX_EnterTool(rows[0]);
  ASSERT_TRUE(entered);
}

}  // namespace

using namespace ToolScenes;
using DovadoTesting::Held;

TEST(ShapeRunnerRequest, DrawsTheGroupOverACopyOfTheInput) {
  EnterToyShape();
  const Painter picture = [](int x, int y) { return Fx(0.1f * float(x % 7), 0.5f, 0.05f * float(y % 9), 1.0f); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("TalvixTest.VX_ToyShape", 32, 32, picture, floatImage);
    const Held out = RenderEveryWay(scene);
    ASSERT_TRUE(out.AsImage());
    ExpectColour(out, 16, 16, 1.0f, 0.0f, 0.0f, 1e-4f);
    ExpectColour(out, 3, 2, 0.3f, 0.5f, 0.1f, 1e-4f);

    scene.Set({{"Draw", 0}});
    const Held plain = RenderEveryWay(scene);
    ExpectColour(plain, 16, 16, 0.2f, 0.5f, 0.35f, 1e-4f);
    scene.Set({{"Draw", 1}, {"Red", 0}, {"Green", 0}, {"Blue", 0}, {"Alpha", 0}});
    const Held off = RenderEveryWay(scene);
    ExpectColour(off, 16, 16, 0.2f, 0.5f, 0.35f, 1e-4f);
  }
}
