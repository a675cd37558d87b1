// Canvas, Crop Monsieur, Reassemble, Clean Edges and Pixel Region end to end through the host:
// their worked examples on integer and float images, every way of threading alike, proxy
// renders at factor 2, and the inputs their choices show and hide.
#include <gtest/gtest.h>

#include "PlacementSceneSupport.h"

using namespace DovadoTesting;
using namespace PlacementScenes;

namespace {

constexpr const char* kCanvas = "VessikLantry.VX_Canvas";
constexpr const char* kCrop = "VessikLantry.VX_CropMonsieur";
constexpr const char* kReassemble = "VessikLantry.VX_Reassemble";
constexpr const char* kCleanEdges = "VessikLantry.VX_CleanEdges";
constexpr const char* kPixelRegion = "VessikLantry.VX_PixelRegion";

const Dovado::FltPixel kClear = Fx(0, 0, 0, 0);

}  // namespace

// ---------------------------------------------------------------- Canvas

// All defaults: same size and same pixels ("Rotate too" does nothing without a quarter turn).
TEST(CanvasRequest, DefaultsPassTheInputThrough) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kCanvas, ImageOf(6, 4, Coded, floatImage));
    const Held input(ImageOf(6, 4, Coded, floatImage));
    ExpectSameImage(RenderEveryWay(scene), input.AsImage());
  }
}

// "90° CW" on 6 x 4 gives 4 x 6 with the pixel aspect exchanged; output (x, y) shows input
// (y, 3 - x). The half turn and the flips read the mirrored positions.
TEST(CanvasRequest, QuarterTurnsAndFlips) {
  struct Case {
    const char* what;
    Settings settings;
    int width, height;
    int sx[2], sy[2];  // what output pixels (0, 0) and (1, 2) show
  };
  const Case cases[] = {
      {"90 CW", {{"Rotation", 3}}, 4, 6, {0, 2}, {3, 2}},
      {"90 CCW", {{"Rotation", 2}}, 4, 6, {5, 3}, {0, 1}},
      {"180", {{"Rotation", 1}}, 6, 4, {5, 4}, {3, 1}},
      {"flip both", {{"Flip Horizontal", 1}, {"Flip Vertical", 1}}, 6, 4, {5, 4}, {3, 1}},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + " " + DepthName(floatImage));
      Dovado::Image* image = ImageOf(6, 4, Coded, floatImage);
      image->XScale = 2.0;
      Scene scene(kCanvas, image);
      scene.Set(c.settings);
      const Held out = RenderEveryWay(scene);
      ASSERT_EQ(WidthOf(out), c.width);
      ASSERT_EQ(HeightOf(out), c.height);
      ExpectShows(out, 0, 0, c.sx[0], c.sy[0]);
      ExpectShows(out, 1, 2, c.sx[1], c.sy[1]);
      const bool quarter = c.width == 4;
      EXPECT_EQ(out.AsImage()->XScale, quarter ? 1.0 : 2.0);
      EXPECT_EQ(out.AsImage()->YScale, quarter ? 2.0 : 1.0);
    }
}

// A centred crop larger than the input has negative offsets: the border is the colour, the
// wrapped image or the repeated edge.
TEST(CanvasRequest, ExtendingFillsByColourWrapOrRepeat) {
  struct Case {
    int edges;
    Dovado::FltPixel corner;      // output (0, 0), input position (-2, -1)
    Dovado::FltPixel farCorner;   // output (7, 3), input position (5, 2)
  };
  const Case cases[] = {{0, Fx(1, 0, 0, 1), Fx(1, 0, 0, 1)},
                        {1, Coded(2, 1), Coded(1, 0)},
                        {2, Coded(0, 0), Coded(3, 1)}};
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::to_string(c.edges) + " " + DepthName(floatImage));
      Scene scene(kCanvas, ImageOf(4, 2, Coded, floatImage));
      scene.Set({{"Crop", 1}, {"Width", 8}, {"Height", 4}, {"Edges", double(c.edges)},
                 {"Color To Extend Canvas With", 1}, {"Color To Extend Canvas WithAlpha", 1}});
      const Held out = RenderEveryWay(scene);
      ASSERT_EQ(WidthOf(out), 8);
      ASSERT_EQ(HeightOf(out), 4);
      ExpectPixel(out, 0, 0, c.corner, kCode);
      ExpectPixel(out, 7, 3, c.farCorner, kCode);
      ExpectShows(out, 2, 1, 0, 0);
      ExpectShows(out, 5, 2, 3, 1);
    }
}

// Sizes are full-resolution pixels: at proxy 2 they halve, offsets too, and never give an
// output narrower than 1 or lower than 2.
TEST(CanvasRequest, ProxyHalvesTheCropAndKeepsAtLeastOneByTwo) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kCanvas, ProxyImageOf(4, 2, 2, Coded, floatImage));
    scene.Set({{"Crop", 1}, {"Width", 4}, {"Height", 4}});
    const Held centred = RenderAtProxy(scene, 2, 1.0);
    ASSERT_EQ(WidthOf(centred), 2);
    ASSERT_EQ(HeightOf(centred), 2);
    ExpectShows(centred, 0, 0, 1, 0);
    scene.Set({{"Crop", 2}, {"Width", 1}, {"Height", 2}, {"Offset Horizontal", 3}});
    const Held tiny = RenderAtProxy(scene, 2, 2.0);
    EXPECT_EQ(WidthOf(tiny), 1);
    EXPECT_EQ(HeightOf(tiny), 2);
    ExpectShows(tiny, 0, 0, 1, 0);
  }
}

// "Set" takes the pixel aspect as given, a component of 0 raised to 1e-6.
TEST(CanvasRequest, SetAspectRaisesZeroToAMillionth) {
  Scene scene(kCanvas, ImageOf(4, 2, Coded, false));
  scene.In("Aspect").Set(3.0);
  scene.In("Pixel Aspect").SetPoint(0.0, 2.0);
  const Held out = scene.Render();
  ASSERT_TRUE(out.AsImage());
  EXPECT_NEAR(out.AsImage()->XScale, 1e-6, 1e-12);
  EXPECT_NEAR(out.AsImage()->YScale, 2.0, 1e-6);
}

TEST(CanvasRequest, ChoicesShowTheirInputs) {
  Scene scene(kCanvas, ImageOf(4, 2, Coded, false));
  EXPECT_FALSE(scene.Visible("Edges"));
  scene.In("Aspect").Set(3.0);
  EXPECT_TRUE(scene.Visible("Pixel Aspect"));
  scene.In("Aspect").Set(0.0);
  EXPECT_FALSE(scene.Visible("Pixel Aspect"));
  scene.In("Crop").Set(2.0);
  for (const char* shown : {"Offset Horizontal", "Width", "Height", "Maintain Aspect", "Edges"})
    EXPECT_TRUE(scene.Visible(shown)) << shown;
  scene.In("Edges").Set(1.0);
  EXPECT_FALSE(scene.Visible("Color To Extend Canvas With"));
  scene.In("Edges").Set(0.0);
  EXPECT_TRUE(scene.Visible("Color To Extend Canvas With"));
  scene.In("Crop").Set(1.0);
  EXPECT_FALSE(scene.Visible("Offset Horizontal"));
  EXPECT_TRUE(scene.Visible("Width"));
  scene.In("Crop").Set(0.0);
  EXPECT_FALSE(scene.Visible("Width"));
}

// ---------------------------------------------------------------- Crop Monsieur

// "Centered" with the input's own size: offsets 0, the input unchanged.
TEST(CropMonsieurRequest, CentredAtTheInputSizePassesThrough) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kCrop, ImageOf(8, 4, Coded, floatImage));
    scene.Set({{"Crop", 0}, {"Width", 8}, {"Height", 4}});
    const Held input(ImageOf(8, 4, Coded, floatImage));
    ExpectSameImage(RenderEveryWay(scene), input.AsImage());
  }
}

// The box around "Center" lies at the same place of the picture at every proxy factor: a 16 x 8
// box centred on a 40 x 20 image starts at (12, 6), and at (6, 3) of the half-size proxy.
TEST(CropMonsieurRequest, FreeBoxIsPlacedInFullResolutionPixels) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene full(kCrop, ImageOf(40, 20, Coded, floatImage));
    full.Set({{"Width", 16}, {"Height", 8}});
    const Held whole = RenderEveryWay(full);
    ASSERT_EQ(WidthOf(whole), 16);
    ASSERT_EQ(HeightOf(whole), 8);
    ExpectShows(whole, 0, 0, 12, 6);
    ExpectShows(whole, 15, 7, 27, 13);

    Scene proxy(kCrop, ProxyImageOf(20, 10, 2, Coded, floatImage));
    proxy.Set({{"Width", 16}, {"Height", 8}});
    const Held half = RenderAtProxy(proxy, 2);
    ASSERT_EQ(WidthOf(half), 8);
    ASSERT_EQ(HeightOf(half), 4);
    ExpectShows(half, 0, 0, 6, 3);
    ExpectShows(half, 7, 3, 13, 6);
  }
}

// "Reset" after a proxy render sets the box to the whole full-resolution input.
TEST(CropMonsieurRequest, ResetAfterAProxyRenderTakesTheFullSize) {
  Scene scene(kCrop, ProxyImageOf(20, 10, 2, Coded, false));
  scene.Set({{"Width", 6}, {"Height", 4}});
  ASSERT_TRUE(RenderAtProxy(scene, 2).AsImage());
  scene.In("Reset").Set(1.0);
  EXPECT_EQ(NumberIn(scene, "Width"), 40.0);
  EXPECT_EQ(NumberIn(scene, "Height"), 20.0);
  EXPECT_EQ(NumberIn(scene, "Normalized width"), 1.0);
  EXPECT_EQ(NumberIn(scene, "Offset horizontal"), 0.0);
}

// Never narrower or lower than 2; without sub-pixel sampling positions truncate and "Edges"
// fills, wraps or repeats outside the input.
TEST(CropMonsieurRequest, WholePixelCutsAndTheirEdges) {
  struct Case {
    int edges;
    Dovado::FltPixel corner;  // output (0, 0), input position (-2, -1)
  };
  const Case cases[] = {{0, Fx(0, 1, 0, 1)}, {1, Coded(6, 3)}, {2, Coded(0, 0)}};
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::to_string(c.edges) + " " + DepthName(floatImage));
      Scene scene(kCrop, ImageOf(8, 4, Coded, floatImage));
      scene.Set({{"Width", 4}, {"Height", 2}, {"Sub-pixel sampling", 0}, {"Edges", double(c.edges)},
                 {"Color to extend canvas withGreen", 1}, {"Color to extend canvas withAlpha", 1}});
      // Last: a new size moves the offsets, and they the centre, to keep the box consistent.
      scene.In("Center").SetPoint(0.0, 0.0);
      const Held out = RenderEveryWay(scene);
      ASSERT_EQ(WidthOf(out), 4);
      ExpectPixel(out, 0, 0, c.corner, kCode);
      ExpectShows(out, 3, 1, 1, 0);
    }
  Scene narrow(kCrop, ImageOf(8, 4, Coded, false));
  narrow.Set({{"Width", 1}, {"Height", 2}});
  const Held out = narrow.Render();
  EXPECT_EQ(WidthOf(out), 2);
  EXPECT_EQ(HeightOf(out), 2);
}

TEST(CropMonsieurRequest, ChoicesShowTheirInputs) {
  Scene scene(kCrop, ImageOf(8, 4, Coded, false));
  scene.In("Crop").Set(0.0);
  for (const char* hidden : {"Center", "Offset horizontal", "Offset vertical"}) EXPECT_FALSE(scene.Visible(hidden));
  scene.In("Crop").Set(1.0);
  EXPECT_TRUE(scene.Visible("Offset vertical"));
  scene.In("Edges").Set(2.0);
  EXPECT_FALSE(scene.Visible("Color to extend canvas with"));
  EXPECT_FALSE(scene.Visible("Color to extend canvas withAlpha"));
  scene.In("Edges").Set(0.0);
  EXPECT_TRUE(scene.Visible("Color to extend canvas withBlue"));
}

// ---------------------------------------------------------------- Reassemble

// The default tool makes 640 x 480 with only the 50 x 50 box at 50..99 filled, from the input
// at the same place.
TEST(ReassembleRequest, DefaultCopiesOneBoxIntoA640By480Frame) {
  Scene scene(kReassemble, ImageOf(128, 128, Coded, false));
  const Held out = scene.Render();
  ASSERT_EQ(WidthOf(out), 640);
  ASSERT_EQ(HeightOf(out), 480);
  ExpectShows(out, 50, 50, 50, 50);
  ExpectShows(out, 99, 99, 99, 99);
  for (const auto& at : {std::make_pair(49, 50), std::make_pair(100, 99), std::make_pair(300, 300)})
    ExpectPixel(out, at.first, at.second, kClear, 0.0f);
}

// Region 2 stretches 4 x 4 source pixels over an 8 x 8 box on top of region 1; at proxy 2 every
// box and origin halves while the stretch stays.
TEST(ReassembleRequest, LaterRegionsWinAndProxyHalvesTheBoxes) {
  const Settings regions = {{"Width", 32},
                            {"Height", 32},
                            {"Number of regions", 2},
                            {"Source X 1", 0},
                            {"Source Y 1", 0},
                            {"Source Width 1", 8},
                            {"Source Height 1", 8},
                            {"Destination X 1", 8},
                            {"Destination Y 1", 8},
                            {"Destination Corner 1", 3},
                            {"Source Corner 2", 1},
                            {"Source X 2", 20},
                            {"Source Y 2", 16},
                            {"Source Width 2", 4},
                            {"Source Height 2", 4},
                            {"Destination X 2", 4},
                            {"Destination Y 2", 4},
                            {"Destination Size 2", 1},
                            {"Destination Width 2", 8},
                            {"Destination Height 2", 8}};
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kReassemble, ImageOf(32, 32, Coded, floatImage));
    scene.Set(regions);
    const Held out = RenderEveryWay(scene);
    ASSERT_EQ(WidthOf(out), 32);
    ExpectShows(out, 1, 2, 1, 2);
    ExpectShows(out, 4, 4, 16, 16);
    ExpectShows(out, 6, 8, 17, 18);
    ExpectPixel(out, 12, 12, kClear, 0.0f);

    Scene proxy(kReassemble, ProxyImageOf(16, 16, 2, Coded, floatImage));
    proxy.Set(regions);
    const Held half = RenderAtProxy(proxy, 2);
    ASSERT_EQ(WidthOf(half), 16);
    ASSERT_EQ(HeightOf(half), 16);
    ExpectShows(half, 1, 1, 1, 1);
    ExpectShows(half, 2, 2, 8, 8);
    ExpectShows(half, 4, 4, 9, 9);
    ExpectPixel(half, 6, 6, kClear, 0.0f);
  }
}

// A destination of width 0 covers nothing; a 1 x 2 output stays 1 x 2 at proxy 2.
TEST(ReassembleRequest, EmptyBoxesAndTheSmallestOutput) {
  Scene scene(kReassemble, ProxyImageOf(16, 16, 2, Coded, false));
  scene.Set({{"Width", 1}, {"Height", 2}, {"Destination Size 1", 1}, {"Destination Width 1", 0}});
  const Held tiny = RenderAtProxy(scene, 2);
  EXPECT_EQ(WidthOf(tiny), 1);
  EXPECT_EQ(HeightOf(tiny), 2);
  scene.Set({{"Width", 200}, {"Height", 200}});
  const Held out = scene.Render();
  ExpectPixel(out, 60, 60, kClear, 0.0f);
}

TEST(ReassembleRequest, CountAndSizeChoiceShowTheRegions) {
  Scene scene(kReassemble, ImageOf(8, 8, Coded, false));
  EXPECT_FALSE(scene.Visible("Source X 2"));
  scene.In("Number of regions").Set(2.0);
  EXPECT_TRUE(scene.Visible("Source X 2"));
  EXPECT_FALSE(scene.Visible("Destination Width 2"));
  scene.In("Destination Size 3").Set(1.0);
  EXPECT_FALSE(scene.Visible("Destination Width 3"));
  scene.In("Destination Size 2").Set(1.0);
  EXPECT_TRUE(scene.Visible("Destination Height 2"));
  scene.In("Number of regions").Set(3.0);
  EXPECT_TRUE(scene.Visible("Destination Width 3"));
  scene.In("Number of regions").Set(1.0);
  EXPECT_FALSE(scene.Visible("Destination Width 2"));
  EXPECT_FALSE(scene.Visible("Region 2"));
}

// ---------------------------------------------------------------- Clean Edges

// Borders of 2, 1, 1 and 0 repeat the nearest inner pixel or take the colour; all sides at 10 on
// a 12 x 6 image are limited to 6 and 3, so every pixel shows the pixel next to the seam.
TEST(CleanEdgesRequest, BordersRepeatTheInnerRectangleOrTakeTheColour) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kCleanEdges, ImageOf(12, 6, Coded, floatImage));
    // By input IDs: "Lock" renames the widths.
    scene.Set({{"Lock", 2}, {"PixelsLeft", 2}, {"PixelsRight", 1}, {"PixelsTop", 1}, {"PixelsBottom", 0}});
    const Held out = RenderEveryWay(scene);
    ExpectShows(out, 0, 0, 2, 1);
    ExpectShows(out, 11, 5, 10, 5);
    ExpectShows(out, 5, 3, 5, 3);
    scene.Set({{"Type", 0}, {"ColorBlue", 1}, {"ColorAlpha", 1}});
    const Held solid = scene.Render(8, 4.0);
    ExpectPixel(solid, 0, 0, Fx(0, 0, 1, 1), kCode);
    ExpectShows(solid, 2, 1, 2, 1);
    scene.Set({{"Type", 1}, {"Lock", 0}, {"PixelsLeft", 10}});
    const Held all = scene.Render(8, 5.0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x) ExpectShows(all, x, y, 5, 2);
  }
}

TEST(CleanEdgesRequest, ProxyHalvesTheWidths) {
  Scene scene(kCleanEdges, ProxyImageOf(12, 6, 2, Coded, false));
  scene.In("PixelsLeft").Set(4.0);
  const Held out = RenderAtProxy(scene, 2);
  ExpectShows(out, 1, 1, 2, 2);
  ExpectShows(out, 2, 2, 2, 2);
  ExpectShows(out, 9, 3, 9, 3);
  ExpectShows(out, 10, 3, 9, 3);
}

TEST(CleanEdgesRequest, LockAndTypeShowAndRenameTheWidths) {
  Scene scene(kCleanEdges, ImageOf(12, 6, Coded, false));
  scene.In("Lock").Set(1.0);
  EXPECT_TRUE(scene.Visible("PixelsTop"));
  EXPECT_FALSE(scene.Visible("PixelsRight"));
  EXPECT_STREQ(scene.In("PixelsLeft")->GetName(), "Pixels Left/Right");
  EXPECT_STREQ(scene.In("PixelsTop")->GetName(), "Pixels Top/Bottom");
  scene.In("Lock").Set(2.0);
  EXPECT_TRUE(scene.Visible("PixelsBottom"));
  EXPECT_STREQ(scene.In("PixelsBottom")->GetName(), "Pixels Bottom");
  scene.In("Lock").Set(0.0);
  EXPECT_FALSE(scene.Visible("PixelsTop"));
  EXPECT_STREQ(scene.In("PixelsLeft")->GetName(), "Pixels");
  scene.In("Type").Set(0.0);
  EXPECT_TRUE(scene.Visible("ColorAlpha"));
  scene.In("Type").Set(1.0);
  EXPECT_FALSE(scene.Visible("ColorRed"));
}

// ---------------------------------------------------------------- Pixel Region

// The default paints one white 50 x 50 box at 50..99; region 2 on the same box wins with its own
// colour; at proxy 2 the box halves.
TEST(PixelRegionRequest, BoxesPaintTheirColours) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPixelRegion, ImageOf(128, 128, Coded, floatImage));
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 50, 50, Fx(1, 1, 1, 1), 0.0f);
    ExpectPixel(out, 99, 99, Fx(1, 1, 1, 1), 0.0f);
    ExpectShows(out, 49, 50, 49, 50);
    ExpectShows(out, 100, 99, 100, 99);
    scene.Set({{"Number of regions", 2}, {"Color Type 2", 1}, {"Region Color 2Green", 0}, {"Region Color 2Blue", 0}});
    const Held two = scene.Render(8, 4.0);
    ExpectPixel(two, 70, 70, Fx(1, 0, 0, 1), 0.0f);
    scene.Set({{"Region Width 2", 0}});
    ExpectPixel(scene.Render(8, 5.0), 70, 70, Fx(1, 1, 1, 1), 0.0f);
  }
  Scene proxy(kPixelRegion, ProxyImageOf(64, 64, 2, Coded, false));
  const Held half = RenderAtProxy(proxy, 2);
  ExpectShows(half, 24, 30, 24, 30);
  ExpectPixel(half, 25, 30, Fx(1, 1, 1, 1), 0.0f);
  ExpectPixel(half, 49, 49, Fx(1, 1, 1, 1), 0.0f);
  ExpectShows(half, 50, 30, 50, 30);
}

TEST(PixelRegionRequest, CountShowsTheRegionsAndTheirChosenColours) {
  Scene scene(kPixelRegion, ImageOf(8, 8, Coded, false));
  scene.In("Color Type 3").Set(1.0);
  // "Color Type" tells no change; the count shows a region's colour by the type last rendered.
  ASSERT_TRUE(scene.Render().AsImage());
  scene.In("Number of regions").Set(3.0);
  EXPECT_TRUE(scene.Visible("Region X 3"));
  EXPECT_TRUE(scene.Visible("Region Color 3"));
  EXPECT_FALSE(scene.Visible("Region Color 2"));
  scene.In("Number of regions").Set(1.0);
  EXPECT_FALSE(scene.Visible("Region X 3"));
  EXPECT_FALSE(scene.Visible("Region Color 3"));
  EXPECT_FALSE(scene.Visible("Region 2"));
}
