/*
 * Tests the rasterize effect in three ways: the grid of dot rows and columns that Init lays out on
 * a square image, the bound on grid sizes that makes Init fail with a message, and rendering
 * through the threaded runner against a one-thread reference. The reference calls F on every row
 * first and then draws each row's dots in row order. Every test calls Done after Init, including
 * when Init fails.
 */
#include "KEffectRasterize.h"

#include <gtest/gtest.h>

#include <memory>

#include "KImage.h"
#include "KImageTestSupport.h"
#include "KThreadsToolTestSupport.h"

using namespace KImageTests;

TEST(KEffectRasterize, GridOfASquareImage) {
  auto image = MakeImage(50, 50, Depth::Int16);
  KEffectRasterize effect;
  effect.Init(image.get());
  // On a 50 x 50 image the rows start at -50 and span 100, twice the height, and ThreadCount(1)
  // equals that row count.
  EXPECT_EQ(effect.firstRow, -50);
  EXPECT_EQ(effect.rows, 100);
  EXPECT_EQ(effect.ThreadCount(1), 100);
  // One more column than rows: 101 for the same image.
  EXPECT_EQ(effect.columns, 101);
  effect.Done(nullptr);
}

TEST(KEffectRasterize, HugeGridSizesAreBounded) {
  auto image = MakeImage(50, 50, Depth::Int16);
  KEffectRasterize effect;
  // 1e30 cells per side far exceeds any countable grid, so Init must refuse rather than allocate.
  effect.gridX = effect.gridY = 1e30f;
  EXPECT_FALSE(effect.Init(image.get()));
  // The message names the Y size and the 16777216-cell limit, and rows stay 0, so nothing is
  // drawn.
  EXPECT_EQ(effect.stepFailure, "Rasterize: \"Grid Size Y\" asks for more than 16777216 cells");
  EXPECT_EQ(effect.rows, 0);
  effect.Done(nullptr);
}

TEST(KEffectRasterize, DrawsLikeEveryDotInOrderOnOneThread) {
  // Both depths and all four overlap modes are covered, since overlapping dots make the drawing
  // order visible in the pixels.
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    for (const int overlap : {0, 1, 2, 3}) {
      auto image = MakeImage(80, 60, depth);
      FillPattern(*image);
      KEffectRasterize effect;
      effect.size = 0.03f;
      effect.overlapMode = overlap;
      effect.colourMode = 1;
      // With sizeWhite 1.6 and jitter, neighbouring dots overlap, so a runner that reorders dots
      // across bands would differ from the reference.
      effect.sizeWhite = 1.6f;  // dots overlap their neighbours
      effect.jitterX = effect.jitterY = 0.7f;
      effect.jitterAngle = 0.5f;
      effect.keepHorizontal = false;
      effect.type = 1;
      effect.angle = 0.3f;
      const std::unique_ptr<KImage> out = KThreadsToolTests::RenderEveryWay(effect, *image);
      ASSERT_TRUE(out);
      // One thread, straight through every step without bands.
      KEffectRasterize reference;
      reference.size = 0.03f;
      reference.overlapMode = overlap;
      reference.colourMode = 1;
      reference.sizeWhite = 1.6f;
      reference.jitterX = reference.jitterY = 0.7f;
      reference.jitterAngle = 0.5f;
      reference.keepHorizontal = false;
      reference.type = 1;
      reference.angle = 0.3f;
      reference.SetData(KThreadsToolTests::Settings(*image, false));
      ASSERT_TRUE(reference.Init(image.get()));
      // All rows are passed to F before any dot is drawn.
      for (int t = 0; t < reference.rows; ++t) reference.F(1, t, image.get(), image.get());
      auto whole = MakeImage(80, 60, depth);
      int drawn = 0;
      for (int t = 0; t < reference.rows; ++t)
        for (const KEffectRasterize::Dot& d : reference.RowDots(t)) {
          // Dots are drawn onto a fresh image in row order, then in each row's own order.
          whole->DrawDot(d.position, d.size, d.angle, false, 1, 1, 1, overlap, d.colour, nullptr);
          ++drawn;
        }
      reference.Done(nullptr);
      // More than 20 dots ensures the comparison exercises real drawing, not two empty images.
      EXPECT_GT(drawn, 20);
      EXPECT_TRUE(SamePixels(*out, *whole)) << DepthName(depth) << " overlap " << overlap;
    }
  }
}
