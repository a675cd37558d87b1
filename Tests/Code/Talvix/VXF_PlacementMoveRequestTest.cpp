// Push, Positioner, Rest and Duplicate end to end through the host: their worked examples on
// integer and float images, every way of threading alike, and the inputs their choices show.
#include <gtest/gtest.h>

#include "PlacementSceneSupport.h"

using namespace DovadoTesting;
using namespace PlacementScenes;

namespace {

constexpr const char* kPush = "VessikLantry.VX_Push";
constexpr const char* kPositioner = "VessikLantry.VX_Positioner";
constexpr const char* kRest = "VessikLantry.VX_Rest";
constexpr const char* kDuplicate = "VessikLantry.VX_Duplicate";

const Dovado::FltPixel kClear = Fx(0, 0, 0, 0);

// A second image whose colours no pixel of Coded has.
Dovado::FltPixel MapColour(int x, int y) { return Fx(0.75f, float(x + 1) / 16.0f, float(y + 1) / 16.0f, 1.0f); }

// Connects a source serving image to the tool's input named input; takes the caller's reference.
void Feed(Scene& scene, const char* input, Dovado::Image* image) {
  const Tool source = scene.harness.Source(image);
  image->Recycle();
  scene.harness.Connect(source, "Output", scene.tool, input);
}

}  // namespace

// ---------------------------------------------------------------- Push

TEST(PushRequest, NoShiftPassesTheInputThrough) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPush, ImageOf(8, 4, Coded, floatImage));
    Feed(scene, "Deformation map", ImageOf(8, 4, MapColour, floatImage));
    const Held input(ImageOf(8, 4, Coded, floatImage));
    ExpectSameImage(RenderEveryWay(scene), input.AsImage());
  }
}

// Half a width: the left half shows the input's right half (tile 0), the right half the map
// (tile 1), or transparent black without one. A shift typed below 0 puts the first column in
// tile -1, which is odd too.
TEST(PushRequest, OddTilesShowTheDeformationMap) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPush, ImageOf(8, 4, Coded, floatImage));
    scene.In("Push X").Set(0.5);
    const Held bare = scene.Render(8, 1.0);
    ExpectShows(bare, 0, 1, 4, 1);
    ExpectShows(bare, 3, 3, 7, 3);
    ExpectPixel(bare, 4, 1, kClear, 0.0f);
    Feed(scene, "Deformation map", ImageOf(8, 4, MapColour, floatImage));
    const Held mapped = RenderEveryWay(scene);
    ExpectShows(mapped, 3, 3, 7, 3);
    ExpectPixel(mapped, 4, 1, MapColour(0, 1), kCode);
    ExpectPixel(mapped, 7, 2, MapColour(3, 2), kCode);
    scene.Set({{"Push X", -0.125}, {"Push Y", 0.25}});
    const Held back = scene.Render(8, 5.0);
    ExpectPixel(back, 0, 0, MapColour(7, 1), kCode);
    ExpectShows(back, 1, 0, 0, 1);
    ExpectPixel(back, 1, 3, MapColour(0, 0), kCode);
  }
}

// ---------------------------------------------------------------- Positioner

// One point with the source on the destination leaves the image; moving the destination by a
// quarter of the width shifts it two pixels, black coming in ("Edges" Black).
TEST(PositionerRequest, OnePointShifts) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPositioner, ImageOf(8, 4, Coded, floatImage));
    scene.In("Type of positioner").Set(0.0);
    scene.In("Destination 1").SetPoint(0.0, 0.0);
    const Held same = RenderEveryWay(scene);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) ExpectPixel(same, x, y, Coded(x, y), 1e-4f);
    scene.In("Destination 1").SetPoint(0.25, 0.0);
    const Held moved = scene.Render(8, 4.0);
    ExpectPixel(moved, 3, 1, Coded(1, 1), 1e-4f);
    ExpectPixel(moved, 7, 2, Coded(5, 2), 1e-4f);
    ExpectPixel(moved, 0, 1, kClear, 1e-4f);
  }
}

// The default four points squeeze the unit square into 0.2 to 0.8: the centre stays, the
// corners fall outside the image; points with no mapping leave the input as it is.
TEST(PositionerRequest, FourPointsSqueezeAndDegeneratePointsPassThrough) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPositioner, ImageOf(10, 10, Coded, floatImage));
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 0, 0, kClear, 1e-4f);
    ExpectPixel(out, 9, 9, kClear, 1e-4f);
    // Output x 5 lies at 0.5 of the frame, which the pin takes to 0.5: input x 5.
    ExpectPixel(out, 5, 5, Coded(5, 5), 1e-3f);
    for (const char* point : {"Destination 1", "Destination 2", "Destination 3", "Destination 4"})
      scene.In(point).SetPoint(0.5, 0.5);
    const Held input(ImageOf(10, 10, Coded, floatImage));
    ExpectSameImage(scene.Render(8, 4.0), input.AsImage());
  }
}

// A connected map is what gets pinned, laid over the input: its transparent half shows the
// input.
TEST(PositionerRequest, MapIsLaidOverTheInput) {
  const Painter halfMap = [](int x, int y) { return x < 4 ? Fx(0, 0, 0, 0) : MapColour(x, y); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPositioner, ImageOf(8, 4, Coded, floatImage));
    Feed(scene, "Map (optional)", ImageOf(8, 4, halfMap, floatImage));
    scene.Set({{"Type of positioner", 0}, {"Filtering", 0}});
    scene.In("Destination 1").SetPoint(0.0, 0.0);
    const Held out = RenderEveryWay(scene);
    ExpectShows(out, 1, 2, 1, 2);
    ExpectPixel(out, 6, 2, MapColour(6, 2), 1e-4f);
  }
}

TEST(PositionerRequest, TypeShowsItsPointPairs) {
  Scene scene(kPositioner, ImageOf(8, 4, Coded, false));
  scene.In("Type of positioner").Set(0.0);
  EXPECT_TRUE(scene.Visible("Destination 1"));
  EXPECT_FALSE(scene.Visible("Source 2"));
  EXPECT_FALSE(scene.Visible("Destination 4"));
  scene.In("Type of positioner").Set(2.0);
  EXPECT_TRUE(scene.Visible("Destination 3"));
  EXPECT_FALSE(scene.Visible("Source 4"));
}

// ---------------------------------------------------------------- Rest

// Rows 0 to 9 transparent, content from row 10, "Up" on alpha with the floor at 0: the running
// sum reaches 1 at row 10, so every column moves by 11 and output row 0 shows input row 11. A
// sloping floor subtracts its height at the column; "Amount" 0 moves nothing.
TEST(RestRequest, ColumnsDropOntoTheFloor) {
  const Painter content = [](int x, int y) { return y < 10 ? Fx(0, 0, 0, 0) : Coded(x, y); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kRest, ImageOf(4, 16, content, floatImage));
    scene.In("Channel").Set(3.0);
    scene.In("Floor Left").SetPoint(0.0, 0.0);
    scene.In("Floor Right").SetPoint(1.0, 0.0);
    const Held flat = RenderEveryWay(scene);
    for (int x = 0; x < 4; ++x) {
      ExpectShows(flat, x, 0, x, 11);
      ExpectShows(flat, x, 4, x, 15);
      ExpectPixel(flat, x, 5, kClear, 0.0f);
    }
    scene.In("Floor Left").SetPoint(0.0, 2.0 / 16.0);
    scene.In("Floor Right").SetPoint(1.0, 6.0 / 16.0);
    const Held sloped = scene.Render(8, 4.0);
    ExpectShows(sloped, 0, 2, 0, 11);  // floor 2 at x 0: shift 9
    ExpectShows(sloped, 1, 2, 1, 10);  // floor 3 at x 1: shift 8
    scene.In("Amount").Set(0.0);
    const Held input(ImageOf(4, 16, content, floatImage));
    ExpectSameImage(scene.Render(8, 5.0), input.AsImage());
  }
}

// Columns without content take the shift of the one column that has some; an image without
// content anywhere is left as it is.
TEST(RestRequest, EmptyColumnsTakeTheirNeighboursShift) {
  const Painter oneColumn = [](int x, int y) {
    return x == 2 && y >= 3 ? Fx(1, 0, 0.5f, 1) : Fx(0, float(y + 1) / 32.0f, 0.25f, 1);
  };
  Scene scene(kRest, ImageOf(5, 16, oneColumn, false));
  scene.In("Channel").Set(0.0);
  scene.In("Floor Left").SetPoint(0.0, 0.0);
  scene.In("Floor Right").SetPoint(1.0, 0.0);
  const Held out = scene.Render();
  for (int x = 0; x < 5; ++x) ExpectPixel(out, x, 0, oneColumn(x, 4), kCode);
  Scene empty(kRest, ImageOf(5, 4, [](int, int) { return Fx(0, 0, 0, 0); }, true));
  empty.In("Channel").Set(3.0);
  const Held input(ImageOf(5, 4, [](int, int) { return Fx(0, 0, 0, 0); }, true));
  ExpectSameImage(empty.Render(), input.AsImage());
}

// ---------------------------------------------------------------- Duplicate

// With the figure's centre in the middle and size 0 every copy lies on the input, so every way
// of combining gives the input back (integer sums divide exactly; a float sum of five equal
// values may lose its last bit).
TEST(DuplicateRequest, CopiesOnTheInputGiveTheInput) {
  for (const int combine : {0, 1, 2})
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::to_string(combine) + " " + DepthName(floatImage));
      Scene scene(kDuplicate, ImageOf(8, 4, Coded, floatImage));
      scene.Set({{"Combine", double(combine)}, {"Shape size 1", 0}, {"Number of duplicates", 5}});
      const Held input(ImageOf(8, 4, Coded, floatImage));
      ExpectSameImage(RenderEveryWay(scene), input.AsImage(), floatImage ? 1e-6 : 0.0);
    }
}

// One copy on a circle of size 0.5 lies at the turn "Angle": at 0 a quarter of the width to the
// right of the centre, so output x shows input x - 2. At 90 it lies a quarter of the height up instead; "Shape morph" 1 takes figure 2.
TEST(DuplicateRequest, OneCopyMovesByItsFigurePoint) {
  struct Case {
    const char* what;
    Settings settings;
    int dx, dy;
  };
  const Case cases[] = {
      {"angle 0", {{"Shape size 1", 0.5}}, -2, 0},
      {"angle 90", {{"Shape size 1", 0.5}, {"Angle 1", 90}}, 0, -1},
      {"morph", {{"Shape size 2", 0.25}, {"Shape morph", 1}}, -1, 0},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + " " + DepthName(floatImage));
      Scene scene(kDuplicate, ImageOf(8, 4, Coded, floatImage));
      scene.In("Number of duplicates").Set(1.0);
      scene.Set(c.settings);
      const Held out = RenderEveryWay(scene);
      // A turn through floats leaves weights a hair from whole: within two integer codes.
      ExpectPixel(out, 3, 2, Coded(3 + c.dx, 2 + c.dy), 3e-5f);
      ExpectPixel(out, 0, 0, c.dx < 0 || c.dy < 0 ? kClear : Coded(0, 0), 3e-5f);
    }
}

// The integer average sums 65535 over 40000 copies, beyond 32 bits, and still gives white.
TEST(DuplicateRequest, AverageOfManyCopiesDoesNotOverflow) {
  Scene scene(kDuplicate, ImageOf(2, 2, [](int, int) { return Fx(1, 1, 1, 1); }, false));
  scene.Set({{"Number of duplicates", 40000}, {"Shape size 1", 0}});
  const Held out = scene.Render();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) ExpectPixel(out, x, y, Fx(1, 1, 1, 1), 0.0f);
}

// Copies that all fall outside the image with "Edges" Black: the minimum is 0; "Wrap" brings
// them back.
TEST(DuplicateRequest, MinimumOutsideTheImageIsZero) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kDuplicate, ImageOf(8, 4, Coded, floatImage));
    scene.Set({{"Combine", 2}, {"Shape size 1", 4}, {"Number of duplicates", 4}});
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 3, 1, kClear, 0.0f);
  }
}

TEST(DuplicateRequest, PolygonShowsItsSides) {
  Scene scene(kDuplicate, ImageOf(8, 4, Coded, false));
  scene.In("Shape 2").Set(2.0);
  EXPECT_TRUE(scene.Visible("Shape sides 2"));
  scene.In("Shape 2").Set(3.0);
  EXPECT_FALSE(scene.Visible("Shape sides 2"));
  scene.In("Shape 1").Set(1.0);
  EXPECT_FALSE(scene.Visible("Shape sides 1"));
}
