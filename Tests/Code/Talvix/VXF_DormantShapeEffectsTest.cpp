// The carried shape effects through the host as test-only tools: Duplicate keeps the structure
// with empty shapes, Align at 0 copies its input, Replicate hands on an empty output, and the
// Loader makes its preset scaled by the reciprocal sizes and shows or hides "Steps" and "Angle
// Start" by type.
#include <gtest/gtest.h>

#include "DormantTestTools.h"
#include "ShapeSceneSupport.h"

using namespace DovadoTesting;
using namespace ShapeScenes;

namespace {

Tool Rectangle(Harness& h) {
  const Tool prim = h.CreateTool("VessikLantry.VX_ShapePrimitiveCreate");
  prim.Input("Type").Set(2.0);
  return prim;
}

}  // namespace

TEST(DormantShapeEffects, DuplicateAlignAndReplicate) {
  ASSERT_TRUE(DormantTestTools::Enter());
  Harness h(64, 32);
  const Tool rect = Rectangle(h);
  const Held input = h.Render(rect);
  ASSERT_NE(GroupOf(input), nullptr);
  const int shapes = ShapeCount(*GroupOf(input));
  ASSERT_GT(shapes, 0);

  const Tool dup = h.CreateTool(DormantTestTools::Id("KEffectShapeDuplicate").c_str());
  h.Connect(rect, "Output", dup, "Shape");
  const Held duplicated = h.Render(dup);
  ASSERT_NE(GroupOf(duplicated), nullptr);
  EXPECT_EQ(ShapeCount(*GroupOf(duplicated)), shapes);
  EXPECT_EQ(FirstShape(*GroupOf(duplicated))->first, nullptr);

  const Tool align = h.CreateTool(DormantTestTools::Id("KEffectShapeAlign").c_str());
  h.Connect(rect, "Output", align, "Shape");
  const Held aligned = h.Render(align);
  ASSERT_NE(GroupOf(aligned), nullptr);
  EXPECT_NEAR(PolygonArea(*FirstShape(*GroupOf(aligned))), PolygonArea(*FirstShape(*GroupOf(input))), 1e-5);
  align.Input("Align X Position").Set(0.05);
  const Held grown = h.Render(align, "Output", 2.0);
  EXPECT_GT(PolygonArea(*FirstShape(*GroupOf(grown))), PolygonArea(*FirstShape(*GroupOf(input))));

  const Tool rep = h.CreateTool(DormantTestTools::Id("KEffectShapeReplicate").c_str());
  h.Connect(rect, "Output", rep, "Shape");
  const Held replicated = h.Render(rep);
  const KShapeGroup* none = GroupOf(replicated);
  EXPECT_TRUE(none == nullptr || ShapeCount(*none) == 0);
}

TEST(DormantShapeEffects, LoaderScalesByReciprocalSizesAndShowsItsInputs) {
  ASSERT_TRUE(DormantTestTools::Enter());
  Harness h(64, 32);
  const Tool loader = h.CreateTool(DormantTestTools::Id("KEffectShapeLoader").c_str());
  loader.Input("Type").Set(2.0);
  EXPECT_FALSE(loader.Input("Angle Start")->IsVisible());
  EXPECT_FALSE(loader.Input("Steps")->IsVisible());
  loader.Input("Type").Set(3.0);
  EXPECT_TRUE(loader.Input("Angle Start")->IsVisible());
  EXPECT_TRUE(loader.Input("Steps")->IsVisible());
  loader.Input("Type").Set(2.0);
  loader.Input("Size X").Set(0.0);
  loader.Input("Size Y").Set(0.5);
  const Held out = h.Render(loader);
  const KShapeGroup* g = GroupOf(out);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(ShapeCount(*g), 1);
  const KMatrix4& m = g->Get(0)->matrix;
  const KVector3 p = m * KVector3(0.2f, 0.1f, 0.0f);
  EXPECT_NEAR(p.x, 0.2f + 0.5f, 1e-5f);  // x scaled by 1 for a size of 0
  EXPECT_NEAR(p.y, 0.1f * 2.0f + 0.5f, 1e-5f);
}
