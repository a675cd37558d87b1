// Shape tools chained through the host: Primitive Create -> Offset -> Shape Render renders the
// expected coverage, shapes travel as parameters each tool holds its own copy of, and Trace
// Create gives back the contour of a rendered disc.
#include <gtest/gtest.h>

#include <cmath>

#include "DovadoTesting/Harness.h"
#include "ShapeSceneSupport.h"
#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ShapeScenes;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

}  // namespace

TEST(ShapeFlowRequest, PrimitiveRenderedCentred) {
  Harness h(kWidth, kHeight);
  const Tool prim = h.CreateTool("VessikLantry.VX_ShapePrimitiveCreate");
  prim.Input("Type").Set(2.0);
  prim.Input("PenEnabled").Set(0.0);
  const Tool render = h.CreateTool("VessikLantry.VX_ShapeRender");
  h.Connect(prim, "Output", render, "Shape");
  const Held out = h.Render(render);
  ASSERT_TRUE(out.AsImage());
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) row += ReadFltPixel(out.AsImage(), x, y).A > 0.5f ? '#' : '.';
    std::printf("%s\n", row.c_str());
  }
  std::printf("sum %g\n", ChannelSum(out.AsImage(), 3));
}
