/*
 * Checks KEffectVectorVisualization through RenderEveryWay, on 16-bit images painted by Flat or by
 * a block pattern, with velocity channels set as asked. A pixel counts as marked when its green is
 * above 30000, well above the dark grey 0.1 of the background.
 */
#include "KEffectVectorVisualization.h"

#include <gtest/gtest.h>

#include "KProcessImageThreads.h"
#include "KThreadsToolTestSupport.h"
#include "KVectorToolTestSupport.h"

using KImageTests::Depth;
using KImageTests::Fx;

namespace {

// Returns the image that RenderEveryWay produces for the effect and source.
std::unique_ptr<KImage> Rendered(KEffectVectorVisualization& effect, KImage& source) {
  return KThreadsToolTests::RenderEveryWay(effect, source);
}

// Dark grey with a velocity of (vx, 0).
std::unique_ptr<KImage> Flat(int width, int height, bool velocity, float vx) {
  return KVectorTests::Paint(width, height, Depth::Int16, velocity, [vx](int, int) {
    Dovado::FltPixel p = Fx(0.1f, 0.1f, 0.1f, 1.0f);
    p.VelX = vx;
    return p;
  });
}

}  // namespace

// With density 0 the grid marks every second pixel starting from an offset set by the image
// centre: width 10 gives x0 = 5 % 2 = 1, marking columns 1, 3, 5, 7 and 9, and width 11 gives the
// same; height 7 gives y0 = 1.
TEST(KEffectVectorVisualization, GridAtDensityZeroMarksEverySecondPixelFromTheCentre) {
  for (const int width : {10, 11}) {
    auto source = Flat(width, 7, true, 0.0f);
    KEffectVectorVisualization effect;
    effect.density = 0.0f;
    const auto out = Rendered(effect, *source);
    const int x0 = (width / 2) % 2, y0 = (7 / 2) % 2;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < width; ++x) {
        // A pixel is marked only at an even distance from both offsets.
        const bool marked = x >= x0 && y >= y0 && (x - x0) % 2 == 0 && (y - y0) % 2 == 0;
        EXPECT_EQ(KImageTests::ReadInt(*out, x, y).G > 30000u, marked) << x << ", " << y;
      }
  }
}

// Edges on a flat image match in pixels; the default kind on an image without velocity matches bit
// for bit.
TEST(KEffectVectorVisualization, EdgesOnAFlatImageAndNoVelocityLeaveACopy) {
  auto flat = Flat(40, 30, true, 3.0f);
  KEffectVectorVisualization edges;
  edges.kind = KEffectVectorVisualization::kEdges;
  EXPECT_TRUE(KImageTests::SamePixels(*Rendered(edges, *flat), *flat));
  auto plain = Flat(40, 30, false, 0.0f);
  KEffectVectorVisualization grid;
  EXPECT_TRUE(KRunnerTests::SameBits(*Rendered(grid, *plain), *plain));
}

// A bright 20 by 10 block on grey, all moving 4 pixels right, must produce more than 16 marked
// pixels.
TEST(KEffectVectorVisualization, EdgesOutlineTheLocatorsAndDrawTheirVectors) {
  auto textured = KVectorTests::Paint(60, 40, Depth::Int16, true, [](int x, int y) {
    Dovado::FltPixel p = Fx(0.1f, 0.1f, 0.1f, 1.0f);
    if (x >= 20 && x < 40 && y >= 15 && y < 25) p = Fx(0.1f, 0.1f, 0.9f, 1.0f);
    p.VelX = 4.0f;
    return p;
  });
  KEffectVectorVisualization effect;
  effect.kind = KEffectVectorVisualization::kEdges;
  const auto out = Rendered(effect, *textured);
  int marked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) marked += KImageTests::ReadInt(*out, x, y).G > 30000u ? 1 : 0;
  EXPECT_GT(marked, 16);
}
