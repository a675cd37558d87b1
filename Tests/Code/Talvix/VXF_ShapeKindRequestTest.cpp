// Image kinds in a request: the shape runner renders its effect's group over the source, the
// image-shape kind draws its outlines through the threads runner, and a kind without a runner
// fails the request with a message instead of handing its input on.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include <string>

#include "DovadoTesting/Harness.h"
#include "EffectsShape/KEffectImageShape.h"
#include "KShapeGroup.h"
#include "ToolBuildSupport.h"
#include "VXF_Tool.h"

using namespace Dovado;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;

KShapeGroup* CentredSquare() {
  auto* s = new KShape();
  s->MoveTo(KVector2(0.25f, 0.0f));
  s->LineTo(KVector2(0.75f, 0.0f));
  s->LineTo(KVector2(0.75f, 0.25f));
  s->LineTo(KVector2(0.25f, 0.25f), true);
  return new KShapeGroup(s, false);
}

// An image kind no runner serves.
class ToyNoRunner : public KEffectImage {
 public:
  int ProcessType() override { return 9; }
};

// Renders a square over the source: columns 10 to 29, rows 0 to 9 of a 40 x 20 image.
class ToyShapeRunner : public KEffectImageShape {
 public:
  int ProcessType() override { return 6; }
  KShapeGroup* FShape() override { return CentredSquare(); }
};

class ToyOutline : public KEffectImageShape {
 public:
  ToyOutline() { ParametersAdd(); }
  KShapeGroup* FShape() override { return CentredSquare(); }
};

struct Built : ToolBuild::Built {
  explicit Built(KEffect* effect) : ToolBuild::Built(effect) {}
  // One request on the calling thread with a white source; the image handed over, or null.
  Image* Run(Request& request) {
    request.SetInputData(tool.mainInput, DovadoTesting::MakeImage(kWidth, kHeight, [](int, int) {
                           Pixel p;
                           p.R = p.G = p.B = p.A = 65535;
                           return p;
                         }));
    tool.ProcessDo(nullptr, &request, true);
    return dynamic_cast<Image*>(request.GetOutputData(tool.mainOutput));
  }
};

}  // namespace

TEST(ShapeKindRequest, KindWithoutRunnerFailsWithAMessage) {
  ToyNoRunner effect;
  Built b(&effect);
  Request request(&b.harness.Doc(), b.op, 1.0, 0, 1, 0);
  EXPECT_EQ(b.Run(request), nullptr);
  EXPECT_TRUE(request.IsFailed());
  EXPECT_NE(request.GetFailure().find("no image runner"), std::string::npos) << request.GetFailure();
}

TEST(ShapeKindRequest, ShapeRunnerRendersTheGroupOverTheSource) {
  ToyShapeRunner effect;
  Built b(&effect);
  Request request(&b.harness.Doc(), b.op, 1.0, 0, 1, 0);
  const Image* out = b.Run(request);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(request.IsFailed());
  // The list's default fill has no colour: covered pixels keep nothing of the white.
  EXPECT_EQ(DovadoTesting::ReadPixel(out, 15, 5).R, 0u);
  EXPECT_EQ(DovadoTesting::ReadPixel(out, 15, 15).R, 65535u);
  EXPECT_EQ(DovadoTesting::ReadPixel(out, 5, 5).R, 65535u);
}

TEST(ShapeKindRequest, ImageShapeKindDrawsOutlinesOnACopy) {
  ToyOutline effect;
  Built b(&effect);
  const DovadoTesting::Tool tool(b.harness.Doc(), b.op);
  tool.Input("PenColorRed").Set(0.0);
  tool.Input("PenThickness").Set(0.05);
  Request request(&b.harness.Doc(), b.op, 1.0, 0, 1, 0);
  const Image* out = b.Run(request);
  ASSERT_NE(out, nullptr);
  // A pen without red, two pixels wide, over white: the left edge at column 10, inside and outside white.
  EXPECT_EQ(DovadoTesting::ReadPixel(out, 10, 5).R, 0u);
  EXPECT_EQ(DovadoTesting::ReadPixel(out, 15, 5).R, 65535u);
  EXPECT_EQ(DovadoTesting::ReadPixel(out, 5, 5).R, 65535u);
}
