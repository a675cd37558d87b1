// The pack and routing tools through the host: registration, inputs shown and hidden, images
// passed on or none.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ToolSceneSupport.h"

using namespace ToolScenes;

namespace {

// R carries v unchanged, so a test reads back which flat image reached the output.
Dovado::FltPixel Flat(float v) { return Fx(v, v * 0.5f, 0.25f, 1.0f); }

// Always 16 x 8 and 16-bit.
Dovado::Image* FlatImage(float v) {
  return ImageOf(16, 8, [v](int, int) { return Flat(v); }, false);
}

}  // namespace

// The painter gives alpha 1 inside the disc of radius sqrt(300), about 17.3, around (32, 20) and
// alpha 0 elsewhere; both corners lie about 37.7 pixels away, well outside it.
TEST(VXF_Pack, PacksOnBothDepthsAtAnyWorkerCount) {
  for (const bool floatImage : {false, true}) {
    Scene scene("VessikLantry.VX_Pack", 64, 40, [](int x, int y) {
      return Fx(0.5f, 0.5f, 0.5f, (x - 32) * (x - 32) + (y - 20) * (y - 20) < 300 ? 1.0f : 0.0f);
    }, floatImage);
    scene.Set({{"Maximum Elements", 500}, {"Size Maximum", 0.05}, {"Overlap", 1}});
    const DovadoTesting::Held out = RenderEveryWay(scene);
    // Items only inside the disc; the corners stay transparent black.
    ExpectPixel(out, 0, 0, Fx(0, 0, 0, 0), 0.0f);
    ExpectPixel(out, 63, 39, Fx(0, 0, 0, 0), 0.0f);
    // Summing the centre pixel's alpha with three of its neighbours means a single item near the
    // centre is enough to pass.
    EXPECT_GT(At(out, 32, 20).A + At(out, 31, 20).A + At(out, 33, 20).A + At(out, 32, 21).A, 0.0f);
  }
}

// Image 2 turns visible once Image 1 is connected. With Image 3 connected while Image 2 is still
// empty, Image 4 shows, so visibility follows the highest connected number rather than the count
// of connections.
TEST(VXF_Switcher, ShowsOneFreeInputBeyondTheHighestInUse) {
  DovadoTesting::Harness harness(16, 8);
  const DovadoTesting::Tool tool = harness.CreateTool("VessikLantry.VX_Switcher");
  const auto visible = [&tool](const char* name) { return tool.Input(name)->IsVisible(); };
  EXPECT_TRUE(visible("Image 1"));
  EXPECT_FALSE(visible("Image 2"));
  Dovado::Image* a = FlatImage(0.2f);
  const DovadoTesting::Tool one = harness.Source(a);
  a->Recycle();
  harness.Connect(one, "Output", tool, "Image 1");
  EXPECT_TRUE(visible("Image 2"));
  EXPECT_FALSE(visible("Image 3"));
  harness.Connect(one, "Output", tool, "Image 3");
  EXPECT_TRUE(visible("Image 4"));
  EXPECT_FALSE(visible("Image 5"));
  // Disconnecting below the highest changes nothing; the highest drops by one only.
  harness.Disconnect(tool, "Image 1");
  EXPECT_TRUE(visible("Image 4"));
  // With both links gone, Image 3 stays visible and Image 4 hides again.
  harness.Disconnect(tool, "Image 3");
  EXPECT_TRUE(visible("Image 3"));
  EXPECT_FALSE(visible("Image 4"));
}

TEST(VXF_Switcher, IndexChoosesTheMainOrANumberedInput) {
  DovadoTesting::Harness harness(16, 8);
  const DovadoTesting::Tool tool = harness.CreateTool("VessikLantry.VX_Switcher");
  Dovado::Image* main = FlatImage(0.2f);
  Dovado::Image* second = FlatImage(0.8f);
  const DovadoTesting::Tool m = harness.Source(main), s = harness.Source(second);
  main->Recycle();
  second->Recycle();
  harness.Connect(m, "Output", tool, "Image");
  harness.Connect(s, "Output", tool, "Image 2");
  const struct {
    int index;
    float expect;  // below 0: no image
  } cases[] = {{0, 0.2f}, {2, 0.8f}, {5, -1.0f}, {1, -1.0f}};
  // Incremented after each render, so every case renders at its own time.
  double time = 1.0;
  for (const auto& c : cases) {
    tool.Input("Index").Set(double(c.index));
    const DovadoTesting::Held out = harness.Render(tool, "Output", time++);
    if (c.expect < 0.0f) {
      EXPECT_FALSE(out.AsImage()) << c.index;
    } else {
      ASSERT_TRUE(out.AsImage()) << c.index;
      EXPECT_NEAR(At(out, 3, 3).R, c.expect, 1e-4f) << c.index;
    }
  }
}

// Both IDs must behave alike. With nothing connected there is no image. Link 7 is connected before
// Link 2, yet Link 2's 0.4 comes out, so the lowest-numbered connected link wins. Once it is gone,
// Link 7's 0.9 follows.
TEST(VXF_WirelessLink, CopiesTheFirstConnectedLink) {
  for (const char* id : {"VessikLantry.VX_WirelessLink", "VessikLantry.VX_WirelessLinky"}) {
    DovadoTesting::Harness harness(16, 8);
    const DovadoTesting::Tool tool = harness.CreateTool(id);
    EXPECT_FALSE(harness.Render(tool, "Output", 1.0).AsImage()) << id;
    Dovado::Image* two = FlatImage(0.4f);
    Dovado::Image* seven = FlatImage(0.9f);
    const DovadoTesting::Tool t = harness.Source(two), s = harness.Source(seven);
    two->Recycle();
    seven->Recycle();
    harness.Connect(s, "Output", tool, "Link 7");
    harness.Connect(t, "Output", tool, "Link 2");
    const DovadoTesting::Held out = harness.Render(tool, "Output", 2.0);
    ASSERT_TRUE(out.AsImage()) << id;
    EXPECT_NEAR(At(out, 5, 5).R, 0.4f, 1e-4f) << id;
    harness.Disconnect(tool, "Link 2");
    EXPECT_NEAR(At(harness.Render(tool, "Output", 3.0), 5, 5).R, 0.9f, 1e-4f) << id;
  }
}

// Each pass grows the opaque area by one pixel in every direction, diagonals included, so n passes
// fill the (2n+1)-sided square around (10, 7): one pixel for 0 passes, 7 x 7 for 3. Every other
// pixel stays transparent black.
TEST(VXF_Spread, FillsASquareAroundOneOpaquePixelPerPass) {
  for (const bool floatImage : {false, true})
    for (const int passes : {0, 1, 3}) {
      Scene scene("VessikLantry.VX_Spread", 21, 15, [](int x, int y) {
        return x == 10 && y == 7 ? Fx(0.5f, 0.25f, 1.0f, 1.0f) : Fx(0, 0, 0, 0);
      }, floatImage);
      scene.Set({{"Iterations", double(passes)}});
      const DovadoTesting::Held out = RenderEveryWay(scene);
      for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 21; ++x) {
          const bool inside = std::abs(x - 10) <= passes && std::abs(y - 7) <= passes;
          ExpectPixel(out, x, y, inside ? Fx(0.5f, 0.25f, 1.0f, 1.0f) : Fx(0, 0, 0, 0), 1e-4f);
        }
    }
}

// The seed sits at column 20, so distances 0 to 20 reach the right edge of the 41-pixel row. The
// swapped case must give the same band of 5 to 12 as the ordered one. Channel Low 0.6 lies above
// the image's 0.5, and its range of -1 to -1 expects alpha 0 at every distance.
TEST(VXF_Grow, EachSharedIdInputSetsItsOwnTarget) {
  // Luminance 0.5 everywhere; the one seed in the middle (20, 5).
  const struct {
    const char* name;
    Settings settings;
    int visibleFrom;  // distances from the seed that show, along the row
    int visibleTo;
  } cases[] = {
      {"band", {{"Grow Start", 0.1}, {"Grow End", 0.3}}, 5, 12},
      {"swapped", {{"Grow Start", 0.3}, {"Grow End", 0.1}}, 5, 12},
      {"channel low above the image", {{"Channel Low", 0.6}, {"Grow Start", 0.1}, {"Grow End", 0.3}}, -1, -1},
  };
  for (const bool floatImage : {false, true})
    for (const auto& c : cases) {
      Scene scene("VessikLantry.VX_Grow", 41, 11, [](int, int) { return Fx(0.5f, 0.5f, 0.5f, 1.0f); }, floatImage);
      // Zero softness keeps the band edges hard, so each alpha checked is exactly 0 or 1.
      scene.Set({{"Softness Start", 0.0}, {"Softness End", 0.0}});
      scene.Set(c.settings);
      const DovadoTesting::Held out = RenderEveryWay(scene);
      for (int d = 0; d <= 20; ++d) {
        // The seed pixel itself keeps its distance 0 even outside the channel range.
        const bool shown = d >= c.visibleFrom && d <= c.visibleTo;
        EXPECT_NEAR(At(out, 20 + d, 5).A, shown ? 1.0f : 0.0f, 1e-4f) << c.name << " at distance " << d;
      }
    }
}

// The left ten columns are opaque orange and the rest transparent. The pixel inside keeps its
// colour within 1e-3, while the far pixel at column 30 is allowed 2e-2.
TEST(VXF_GrowColor, FillsTransparentPartsWithTheEdgeColour) {
  for (const bool floatImage : {false, true}) {
    Scene scene("VessikLantry.VX_GrowColor", 40, 20, [](int x, int) {
      return x < 10 ? Fx(0.8f, 0.4f, 0.2f, 1.0f) : Fx(0, 0, 0, 0);
    }, floatImage);
    // Blur sizes are 720ths of the width: 5 x 2^7 reaches across the 40 pixels.
    scene.Set({{"Resolution", 5.0}});
    const DovadoTesting::Held out = RenderEveryWay(scene);
    ExpectPixel(out, 5, 10, Fx(0.8f, 0.4f, 0.2f, 1.0f), 1e-3f);
    // Far from the edge the colour is the edge colour, opaque.
    ExpectPixel(out, 30, 10, Fx(0.8f, 0.4f, 0.2f, 1.0f), 2e-2f);
  }
}

// The sizes compare sqrt(area / 800), 800 being the 40 x 20 image. A limit of 0.2 lies between the
// small square's 0.141 and the large square's 0.354, so a maximum drops the large square and a
// minimum drops the small one. Channel Low 0.9 above their 0.6 drops both. The gap at (12, 10)
// stays transparent in every case.
TEST(VXF_Fragments, ShowsFragmentsWithinTheSizeLimits) {
  // Two squares: 4 x 4 on the left, 10 x 10 on the right, of a 40 x 20 image.
  const Painter paint = [](int x, int y) {
    const bool small = x >= 2 && x < 6 && y >= 2 && y < 6;
    const bool large = x >= 20 && x < 30 && y >= 5 && y < 15;
    return small || large ? Fx(0.6f, 0.6f, 0.6f, 1.0f) : Fx(0, 0, 0, 0);
  };
  const struct {
    const char* name;
    Settings settings;
    float small;
    float large;
  } cases[] = {
      {"defaults", {}, 0.6f, 0.6f},
      // sqrt(100 / 800) = 0.354, sqrt(16 / 800) = 0.141
      {"size maximum 0.2", {{"Size Maximum", 0.2}}, 0.6f, 0.0f},
      {"size minimum 0.2", {{"Size Minimum", 0.2}}, 0.0f, 0.6f},
      {"channel low above", {{"Channel Low", 0.9}}, 0.0f, 0.0f},
  };
  for (const bool floatImage : {false, true})
    for (const auto& c : cases) {
      Scene scene("VessikLantry.VX_Fragments", 40, 20, paint, floatImage);
      scene.Set(c.settings);
      const DovadoTesting::Held out = RenderEveryWay(scene);
      EXPECT_NEAR(At(out, 3, 3).R, c.small, 1e-4f) << c.name;
      EXPECT_NEAR(At(out, 25, 10).R, c.large, 1e-4f) << c.name;
      EXPECT_NEAR(At(out, 12, 10).A, 0.0f, 1e-4f) << c.name;
    }
}

TEST(VXF_Analyzer, DrawsOneBarPerChannelClass) {
  const struct {
    const char* name;
    float value;
    int column;
  } cases[] = {{"half", 32768.0f / 65535.0f, 128}, {"top counts in the last class", 1.0f, 255}, {"zero", 0.0f, 0}};
  for (const auto& c : cases) {
    Scene scene("VessikLantry.VX_Analyzer", 64, 40, [&c](int, int) { return Fx(c.value, c.value, c.value, 1.0f); },
                false);
    const DovadoTesting::Held out = RenderEveryWay(scene);
    ASSERT_TRUE(out.AsImage()) << c.name;
    // The histogram is 256 x 256 whatever the 64 x 40 input.
    EXPECT_EQ(out.AsImage()->Width, 256) << c.name;
    EXPECT_EQ(out.AsImage()->Height, 256) << c.name;
    // The class of every sampled pixel holds a bar reaching the bottom row; its neighbours none.
    EXPECT_NEAR(At(out, c.column, 255).R, 1.0f, 1e-6f) << c.name;
    // The bottom-right pixel is opaque in every case, including the case whose bar stands at
    // column 0.
    EXPECT_NEAR(At(out, 255, 255).A, 1.0f, 1e-6f) << c.name;
    // Class 0 has no left neighbour, so column 1 is checked instead.
    EXPECT_NEAR(At(out, c.column == 0 ? 1 : c.column - 1, 255).R, 0.0f, 1e-6f) << c.name;
  }
}

// Red fills the left half and blue the right. Blur Size Y starts hidden and appears only once the
// lock is off.
TEST(VXF_BlurSpace, LockRenamesAndZeroSizesPass) {
  Scene scene("VessikLantry.VX_BlurSpace", 32, 16, [](int x, int) {
    return x < 16 ? Fx(1, 0, 0, 1) : Fx(0, 0, 1, 1);
  }, false);
  EXPECT_FALSE(scene.Visible("Blur Size Y"));
  scene.Set({{"Lock X/Y", 0}});
  EXPECT_TRUE(scene.Visible("Blur Size Y"));
  scene.Set({{"Lock X/Y", 1}, {"Blur Size", 40.0}});
  const DovadoTesting::Held blurred = RenderEveryWay(scene);
  // Across the edge the colours mix; far from it they stay.
  EXPECT_GT(At(blurred, 15, 8).B, 0.05f);
  EXPECT_NEAR(At(blurred, 0, 8).R, 1.0f, 0.05f);
  scene.Set({{"Blur Size", 0.0}});
  // A blur size of 0 must hand the input through exactly.
  const DovadoTesting::Held passed = scene.Render(8, 5.0);
  ExpectPixel(passed, 15, 8, Fx(1, 0, 0, 1), 0.0f);
}

// Only requires an image at each depth for every way RenderEveryWay renders.
TEST(VXF_GrowthTools, RasterizeDrawsAtAnyWorkerCount) {
  for (const bool floatImage : {false, true}) {
    Scene scene("VessikLantry.VX_Rasterize", 60, 40, [](int x, int) {
      return Fx(x / 60.0f, 0.5f, 0.5f, 1.0f);
    }, floatImage);
    scene.Set({{"Size", 0.02}, {"Size white", 1.5}, {"Shape color", 1}});
    const DovadoTesting::Held out = RenderEveryWay(scene);
    ASSERT_TRUE(out.AsImage());
  }
}

TEST(VXF_RadialStreaks, LengthOneSpreadsTheCentreAndLengthZeroKeepsTheSeeds) {
  for (const bool floatImage : {false, true}) {
    const Painter paint = [](int x, int y) {
      return x == 10 && y == 7 ? Fx(0.9f, 0.3f, 0.6f, 1.0f) : Fx(0.2f, 0.2f, 0.2f, 1.0f);
    };
    Scene flur("VessikLantry.VX_Flur", 21, 15, paint, floatImage);
    flur.Set({{"Length", 1.0}});
    const DovadoTesting::Held spread = RenderEveryWay(flur);
    // With Length 1 the centre colour of (10, 7) covers the corners and an arbitrary inner pixel
    // alike.
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(20, 14), std::make_pair(5, 9)})
      ExpectPixel(spread, p.first, p.second, Fx(0.9f, 0.3f, 0.6f, 1.0f), 1e-4f);

    Scene rays("VessikLantry.VX_Microwaves", 21, 15, paint, floatImage);
    rays.Set({{"Length", 0.0}, {"Blend original", 0.0}});
    const DovadoTesting::Held seeds = RenderEveryWay(rays);
    // With Length 0 and no original blended, each pixel comes out as 0.05 times its input in all
    // four channels: grey 0.2 gives 0.01, and the centre's 0.9, 0.3, 0.6 give 0.045, 0.015, 0.03.
    ExpectPixel(seeds, 3, 3, Fx(0.01f, 0.01f, 0.01f, 0.05f), 1e-4f);
    ExpectPixel(seeds, 10, 7, Fx(0.045f, 0.015f, 0.03f, 0.05f), 1e-4f);
  }
}

TEST(VXF_RadialStreaks, RaysRadiateAndCentresFarOutsideFinish) {
  for (const bool floatImage : {false, true}) {
    Scene rays("VessikLantry.VX_Microwaves", 40, 30, [](int x, int y) {
      return x == 20 && y == 15 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0);
    }, floatImage);
    rays.Set({{"Length", 1.0}, {"Brightness", 0.1}});
    const DovadoTesting::Held out = RenderEveryWay(rays);
    // With no decay the centre's light reaches the border along every straight ray.
    EXPECT_GT(At(out, 39, 15).R, 0.05f);
    EXPECT_GT(At(out, 20, 0).R, 0.05f);
    // Centres a billion pixels outside the frame only need to finish with an image, for both
    // tools.
    rays.In("Center").SetPoint(1e9, -1e9);
    EXPECT_TRUE(rays.Render(8, 7.0).AsImage());
    Scene flur("VessikLantry.VX_Flur", 40, 30, [](int x, int) { return Fx(x / 40.0f, 0, 0, 1); }, floatImage);
    flur.In("Center").SetPoint(-1e9, 1e9);
    EXPECT_TRUE(flur.Render(8, 7.0).AsImage());
  }
}

TEST(VXF_Find, MarksABlackRectangleWithItsMargin) {
  // A black 6 x 4 rectangle at columns 10-15, rows 8-11 of a white image.
  for (const bool floatImage : {false, true}) {
    Scene scene("VessikLantry.VX_Find", 30, 20, [](int x, int y) {
      return x >= 10 && x <= 15 && y >= 8 && y <= 11 ? Fx(0, 0, 0, 1) : Fx(1, 1, 1, 1);
    }, floatImage);
    const DovadoTesting::Held out = RenderEveryWay(scene);
    // Inside the rectangle B is 1, R marks its top row and left column, and G marks its bottom row
    // and right column. The rows just above and below, over the same columns, get B 0.5. Alpha is
    // 0 everywhere.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool inside = x >= 10 && x <= 15 && y >= 8 && y <= 11;
        const bool margin = x >= 10 && x <= 15 && (y == 7 || y == 12);
        const bool red = inside && (y == 8 || x == 10), green = inside && (y == 11 || x == 15);
        ExpectPixel(out, x, y, Fx(red ? 1.0f : 0.0f, green ? 1.0f : 0.0f, inside ? 1.0f : (margin ? 0.5f : 0.0f), 0.0f),
                    1e-4f);
      }
  }
}

TEST(VXF_Find, BandsLargerThanTheImageFindNothing) {
  const struct {
    const char* name;
    Settings settings;
  } cases[] = {
      {"wider than the image", {{"Size Horizontal", 20}}},
      {"taller than the image", {{"Size Vertical", 20}}},
      {"threshold 1", {{"Threshold Border", 1.0}}},
  };
  for (const auto& c : cases) {
    Scene scene("VessikLantry.VX_Find", 16, 12, [](int x, int y) {
      // Black falls on every third diagonal; bands of 20 exceed both the 16 width and the 12
      // height.
      return (x + y) % 3 == 0 ? Fx(0, 0, 0, 1) : Fx(1, 1, 1, 1);
    }, false);
    scene.Set(c.settings);
    const DovadoTesting::Held out = RenderEveryWay(scene);
    // Only the "Threshold Border" case, the one name starting with 'T', must leave the whole image
    // transparent black; the size cases check only that row 0 has B 0.
    if (c.settings[0].first[0] == 'T') {
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ExpectPixel(out, x, y, Fx(0, 0, 0, 0), 0.0f);
    }
    for (int x = 0; x < 16; ++x) EXPECT_EQ(At(out, x, 0).B, 0.0f) << c.name;
  }
}

TEST(VXF_Extend, DarkPixelsRepeatTheLastBrightOne) {
  // Row: bright at columns 3 and 12, dark elsewhere; the walk starts at column 8.
  const Painter paint = [](int x, int) {
    return x == 3 ? Fx(0.9f, 0.9f, 0.9f, 1) : (x == 12 ? Fx(0.7f, 0.7f, 0.7f, 1) : Fx(0.1f, 0.1f, 0.1f, 1));
  };
  for (const bool floatImage : {false, true}) {
    Scene scene("VessikLantry.VX_Extend", 16, 4, paint, floatImage);
    // Range low 0.5 makes only the 0.9 and 0.7 columns count as bright.
    scene.Set({{"Channel", 4}, {"Range low", 0.5}, {"Hold", 0}});
    scene.In("Start").SetPoint(8.2 / 16.0, 0.5);  // fractions of the frame, read as pixels
    const DovadoTesting::Held out = RenderEveryWay(scene);
    // Along row 2, columns 0 to 3 expect 0.9, columns 4 to 11 expect 0 and columns 12 to 15 expect
    // 0.7.
    for (int x = 0; x < 16; ++x) {
      const float v = x <= 3 ? 0.9f : (x < 12 ? 0.0f : 0.7f);
      const float expected = x > 3 && x < 12 ? 0.0f : v;
      EXPECT_NEAR(At(out, x, 2).R, expected, 1e-4f) << x;
    }
  }
}

TEST(VXF_GrowthTools, ShapeToolsDrawAtAnyWorkerCount) {
  for (const char* id : {"VessikLantry.VX_Connect", "VessikLantry.VX_Spiral", "VessikLantry.VX_Worm"})
    for (const bool floatImage : {false, true}) {
      Scene scene(id, 48, 32, [](int, int) { return Fx(0, 0, 0, 1); }, floatImage);
      const DovadoTesting::Held out = RenderEveryWay(scene);
      float sum = 0.0f;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) sum += At(out, x, y).R;
      EXPECT_GT(sum, 1.0f) << id << " draws a path";
    }
}

TEST(VXF_Connect, NumberOfPointsShowsThePoints) {
  Scene scene("VessikLantry.VX_Connect", 16, 8, [](int, int) { return Fx(0, 0, 0, 1); }, false);
  // By default Points 1 to 4 show, and Subdivision stays hidden until Type is 1; setting six
  // points reveals Point 6 but not Point 7.
  EXPECT_TRUE(scene.Visible("Point 4"));
  EXPECT_FALSE(scene.Visible("Point 5"));
  EXPECT_FALSE(scene.Visible("Subdivision"));
  scene.Set({{"Number Of Points", 6}, {"Type", 1}});
  EXPECT_TRUE(scene.Visible("Point 6"));
  EXPECT_FALSE(scene.Visible("Point 7"));
  EXPECT_TRUE(scene.Visible("Subdivision"));
}
