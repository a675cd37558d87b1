// Planes, Merge and Bone and Projection end to end through the host: identity placements pass
// their images through exactly, planes flattened to nothing (a size or zoom of 0) are not
// drawn, the depth order and clipping, the light wrap, the dome lookup, every way of threading
// alike on both depths, and the inputs that connections and locks show, hide and rename.
#include <gtest/gtest.h>

#include "PlacementSceneSupport.h"

using namespace DovadoTesting;
using namespace PlacementScenes;

namespace {

constexpr const char* kPlanes = "VessikLantry.VX_Planes";
constexpr const char* kMerge = "VessikLantry.VX_MergeAndBone";
constexpr const char* kProject = "VessikLantry.VX_Project";

const Dovado::FltPixel kClear = Fx(0, 0, 0, 0);

Dovado::FltPixel PlaneColour(int x, int y) { return Fx(0.75f, float(x + 1) / 16.0f, float(y + 1) / 16.0f, 1.0f); }
Dovado::FltPixel OtherColour(int, int) { return Fx(0.1f, 0.2f, 0.9f, 1.0f); }
// Premultiplied at half alpha.
Dovado::FltPixel HalfColour(int x, int) { return Fx(0.25f, float(x + 1) / 32.0f, 0.125f, 0.5f); }

void Feed(Scene& scene, const char* input, Dovado::Image* image) {
  const Tool source = scene.harness.Source(image);
  image->Recycle();
  scene.harness.Connect(source, "Output", scene.tool, input);
}

// The colour of top over bottom for premultiplied pixels.
Dovado::FltPixel Over(const Dovado::FltPixel& top, const Dovado::FltPixel& bottom) {
  const float keep = 1.0f - top.A;
  return Fx(top.R + bottom.R * keep, top.G + bottom.G * keep, top.B + bottom.B * keep, top.A + bottom.A * keep);
}

}  // namespace

// ---------------------------------------------------------------- Planes

// All defaults with a plane of the output's size: the plane covers the background exactly, in
// every filtering.
TEST(PlanesRequest, DefaultPlaneCoversTheBackgroundExactly) {
  for (const int filtering : {0, 1, 2})
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::to_string(filtering) + " " + DepthName(floatImage));
      Scene scene(kPlanes, ImageOf(8, 6, Coded, floatImage));
      Feed(scene, "Plane 1", ImageOf(8, 6, PlaneColour, floatImage));
      scene.In("Filtering").Set(double(filtering));
      const Held plane(ImageOf(8, 6, PlaneColour, floatImage));
      ExpectSameImage(RenderEveryWay(scene), plane.AsImage());
    }
}

// No image, blend 0, and a plane flattened by a size or zoom of 0 draw nothing: the background
// comes through unchanged.
TEST(PlanesRequest, PlanesThatCoverNothingLeaveTheBackground) {
  const Settings cases[] = {{{"Plane Blend 1", 0}}, {{"Plane Size X 1", 0}}, {{"Plane Size Y 1", 0}}, {{"Zoom", 0}}};
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    const Held background(ImageOf(8, 6, Coded, floatImage));
    Scene bare(kPlanes, ImageOf(8, 6, Coded, floatImage));
    ExpectSameImage(bare.Render(), background.AsImage());
    for (const Settings& settings : cases) {
      SCOPED_TRACE(settings.front().first);
      Scene scene(kPlanes, ImageOf(8, 6, Coded, floatImage));
      Feed(scene, "Plane 1", ImageOf(8, 6, PlaneColour, floatImage));
      scene.Set(settings);
      ExpectSameImage(RenderEveryWay(scene), background.AsImage());
    }
  }
}

// A half-transparent plane goes over the background; its blend scales it first.
TEST(PlanesRequest, PlanesAreLaidOverTheBackground) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPlanes, ImageOf(8, 6, Coded, floatImage));
    Feed(scene, "Plane 1", ImageOf(8, 6, HalfColour, floatImage));
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 3, 2, Over(HalfColour(3, 2), Coded(3, 2)), 3e-5f);
    scene.In("Plane Blend 1").Set(0.5);
    const Held half = scene.Render(8, 4.0);
    const Dovado::FltPixel h = HalfColour(5, 1);
    ExpectPixel(half, 5, 1, Over(Fx(h.R / 2, h.G / 2, h.B / 2, h.A / 2), Coded(5, 1)), 3e-5f);
  }
}

// The plane nearest the camera is drawn last whatever its number; one far enough behind the
// camera that its depth comes out at or below the clip depth (-2.5 + perspective 1 <= -1) is
// clipped, unless "Perspective" 0 turns clipping off.
TEST(PlanesRequest, DepthDecidesTheOrderAndClipping) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kPlanes, ImageOf(8, 6, Coded, floatImage));
    Feed(scene, "Plane 1", ImageOf(8, 6, OtherColour, floatImage));
    Feed(scene, "Plane 2", ImageOf(8, 6, PlaneColour, floatImage));
    scene.In("Plane Position Z 1").Set(-0.5);
    const Held near = RenderEveryWay(scene);
    ExpectPixel(near, 4, 3, OtherColour(4, 3), 3e-5f);
    scene.In("Plane Position Z 1").Set(0.5);
    ExpectPixel(scene.Render(8, 4.0), 4, 3, PlaneColour(4, 3), 3e-5f);

    Scene behind(kPlanes, ImageOf(8, 6, Coded, floatImage));
    Feed(behind, "Plane 1", ImageOf(8, 6, PlaneColour, floatImage));
    behind.In("Plane Position Z 1").Set(-2.5);
    const Held clipped = behind.Render(8, 1.0);
    const Held background(ImageOf(8, 6, Coded, floatImage));
    ExpectSameImage(clipped, background.AsImage());
    behind.In("Perspective").Set(0.0);
    const Held flat = behind.Render(8, 2.0);
    const Held plane(ImageOf(8, 6, PlaneColour, floatImage));
    ExpectSameImage(flat, plane.AsImage());
  }
}

// Connecting plane 5 shows planes 1 to 6; disconnecting it shows 1 to 5, whatever planes 2 to 4
// hold.
TEST(PlanesRequest, ConnectionsShowThePlanesUpToTheNextFreeOne) {
  Scene scene(kPlanes, ImageOf(8, 6, Coded, false));
  EXPECT_TRUE(scene.Visible("Plane 2"));
  EXPECT_FALSE(scene.Visible("Plane 3"));
  Feed(scene, "Plane 2", ImageOf(8, 6, PlaneColour, false));
  EXPECT_TRUE(scene.Visible("Plane 3"));
  EXPECT_TRUE(scene.Visible("Plane Blend 3"));
  EXPECT_FALSE(scene.Visible("Plane 4"));
  // Shown by connecting plane 2, so that the next one can be connected.
  Feed(scene, "Plane 3", ImageOf(8, 6, PlaneColour, false));
  Feed(scene, "Plane 4", ImageOf(8, 6, PlaneColour, false));
  Feed(scene, "Plane 5", ImageOf(8, 6, PlaneColour, false));
  EXPECT_TRUE(scene.Visible("Plane 6"));
  EXPECT_TRUE(scene.Visible("Plane Angle Z 6"));
  EXPECT_FALSE(scene.Visible("Plane 7"));
  scene.harness.Disconnect(scene.tool, "Plane 5");
  EXPECT_TRUE(scene.Visible("Plane 5"));
  EXPECT_FALSE(scene.Visible("Plane 6"));
  scene.harness.Disconnect(scene.tool, "Plane 2");
  EXPECT_TRUE(scene.Visible("Plane 5"));
}

// ---------------------------------------------------------------- Merge and Bone

TEST(MergeAndBoneRequest, WithoutAForegroundTheInputPassesThrough) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kMerge, ImageOf(8, 6, Coded, floatImage));
    const Held input(ImageOf(8, 6, Coded, floatImage));
    ExpectSameImage(RenderEveryWay(scene), input.AsImage());
  }
}

// Defaults place a foreground of the input's size exactly over it; a size of 0 places it
// nowhere and leaves the background.
TEST(MergeAndBoneRequest, ForegroundGoesOverTheBackground) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kMerge, ImageOf(8, 6, Coded, floatImage));
    Feed(scene, "Foreground", ImageOf(8, 6, HalfColour, floatImage));
    const Held out = RenderEveryWay(scene);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) ExpectPixel(out, x, y, Over(HalfColour(x, y), Coded(x, y)), 3e-5f);
    scene.In("SizeX").Set(0.0);
    const Held background(ImageOf(8, 6, Coded, floatImage));
    ExpectSameImage(scene.Render(8, 4.0), background.AsImage());
  }
}

// Foreground wrap: a white square on black spills a glow onto the background around it, which
// fades with distance; far away the background stays black. Background wrap: a white background
// glows into the edges of a black square. Blur sizes are 720ths of the width: 200 is about 9
// pixels here.
TEST(MergeAndBoneRequest, LightWrapsBothWays) {
  const Painter square = [](int x, int y) {
    return x >= 12 && x < 20 && y >= 12 && y < 20 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0);
  };
  const Painter blackSquare = [](int x, int y) {
    return x >= 12 && x < 20 && y >= 12 && y < 20 ? Fx(0, 0, 0, 1) : Fx(0, 0, 0, 0);
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kMerge, ImageOf(32, 32, [](int, int) { return Fx(0, 0, 0, 1); }, floatImage));
    Feed(scene, "Foreground", ImageOf(32, 32, square, floatImage));
    scene.Set({{"Wrap Foreground Over Background", 1}, {"Wrap Foreground Steps", 2}, {"Wrap Foreground Size X", 200}});
    const Held out = RenderEveryWay(scene);
    const float nearGlow = At(out, 11, 16).R, farGlow = At(out, 8, 16).R;
    EXPECT_GT(nearGlow, 0.01f);
    EXPECT_GT(nearGlow, farGlow);
    ExpectPixel(out, 0, 0, Fx(0, 0, 0, 1), 1e-4f);
    ExpectPixel(out, 16, 16, Fx(1, 1, 1, 1), 1e-4f);

    Scene back(kMerge, ImageOf(32, 32, [](int, int) { return Fx(1, 1, 1, 1); }, floatImage));
    Feed(back, "Foreground", ImageOf(32, 32, blackSquare, floatImage));
    back.Set({{"Wrap Background Over Foreground", 1}, {"Wrap Background Size X", 200}});
    const Held wrapped = back.Render(8, 1.0);
    EXPECT_GT(At(wrapped, 12, 16).R, At(wrapped, 15, 16).R);
    EXPECT_GT(At(wrapped, 12, 16).R, 0.01f);
    ExpectPixel(wrapped, 2, 2, Fx(1, 1, 1, 1), 1e-4f);
  }
}

TEST(MergeAndBoneRequest, LocksRenameAndHideTheSizes) {
  Scene scene(kMerge, ImageOf(8, 6, Coded, false));
  scene.In("LockSize").Set(0.0);
  EXPECT_STREQ(scene.In("SizeX")->GetName(), "Size X");
  EXPECT_TRUE(scene.Visible("SizeY"));
  scene.In("LockSize").Set(1.0);
  EXPECT_STREQ(scene.In("SizeX")->GetName(), "Size");
  EXPECT_FALSE(scene.Visible("SizeY"));
  scene.In("LockBackgroundSize").Set(0.0);
  EXPECT_STREQ(scene.In("WrapBackgroundSizeX")->GetName(), "Wrap background size X");
  EXPECT_TRUE(scene.Visible("WrapBackgroundSizeY"));
  scene.In("LockForegroundSize").Set(0.0);
  scene.In("LockForegroundSize").Set(1.0);
  EXPECT_STREQ(scene.In("WrapForegroundSizeX")->GetName(), "Wrap foreground size");
  EXPECT_FALSE(scene.Visible("WrapForegroundSizeY"));
}

// ---------------------------------------------------------------- Projection

// At a camera angle of 90 the centre pixel looks straight up at the middle of the top image; a
// corner pixel misses the dome (the integer path keeps the input, the float path is clear); a
// side face without an image behaves alike.
TEST(ProjectionRequest, TheDomeShowsTheTopImage) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kProject, ImageOf(8, 8, Coded, floatImage));
    Feed(scene, "Top", ImageOf(8, 8, PlaneColour, floatImage));
    scene.In("Camera Angle").Set(90.0);
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 4, 4, PlaneColour(4, 4), kCode);
    const Dovado::FltPixel missed = floatImage ? kClear : Coded(0, 0);
    ExpectPixel(out, 0, 0, missed, kCode);
    // (0, 4) meets the dome at its rim, on the left face, which has no image.
    ExpectPixel(out, 0, 4, floatImage ? kClear : Coded(0, 4), kCode);
  }
}

// The combined image changes the view; with "Blend" 0, or flattened by a size of 0, it leaves
// the view exactly as the cube lookup made it.
TEST(ProjectionRequest, CombinedImageThatShowsNothingLeavesTheView) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene plain(kProject, ImageOf(8, 8, Coded, floatImage));
    Feed(plain, "Top", ImageOf(8, 8, PlaneColour, floatImage));
    const Held view = plain.Render();

    Scene scene(kProject, ImageOf(8, 8, Coded, floatImage));
    Feed(scene, "Top", ImageOf(8, 8, PlaneColour, floatImage));
    Feed(scene, "Image to be combined", ImageOf(8, 8, OtherColour, floatImage));
    const Held combined = RenderEveryWay(scene);
    EXPECT_NE(CompareImages(combined.AsImage(), view.AsImage()), "");
    for (const Settings& settings : {Settings{{"Blend", 0}}, Settings{{"Blend", 1}, {"Size X", 0}}}) {
      SCOPED_TRACE(settings.back().first);
      scene.Set(settings);
      ExpectSameImage(scene.Render(8, 4.0 + settings.size()), view.AsImage());
    }
  }
}

// Where the combined image lands. With the camera angle 60 the top face covers the middle of a
// 40 x 40 view: pixel (x, y) casts the ray from (0, 0, K), K = -1 / tan 30, through
// (x / 20 - 1, y / 20 - 1, 0) onto the dome at P and reads the top face at
// (u, v) = (px / pz, py / pz) / 2 + 0.5. The 20 x 20 combined image is placed by the 4 x 4 chain
// move (-0.5, -0.5), scale ("Size X" / 2, 1 / 2), projection by 2, move (0.5, 0.5), read as a
// 3 x 3 map whose last column (the moves) divides; its inverse scaled by 20 takes (u, v) to the
// combined pixel shown. Worked through for each pixel below; the quadrants of the combined image
// have colours of their own, and where it does not reach the view keeps the input (integer) or
// stays clear (float, no top image).
TEST(ProjectionRequest, TheCombinedImageLandsWhereTheFaceMapsIt) {
  const auto quadrant = [](int x, int y) {
    return x < 10 ? (y < 10 ? Fx(1, 0, 0, 1) : Fx(0, 1, 0, 1)) : (y < 10 ? Fx(0, 0, 1, 1) : Fx(1, 1, 0, 1));
  };
  const Dovado::FltPixel grey = Fx(0.25f, 0.25f, 0.25f, 1.0f);
  struct Case {
    double sizeX;
    int x, y;
    // The combined pixel it shows, or -1 for none.
    int cx, cy;
  };
  const Case cases[] = {
      {1.0, 13, 13, 5, 5},     // (5.3, 5.3)
      {1.0, 18, 18, 11, 11},   // (11.8, 11.8)
      {1.0, 19, 13, 13, 5},    // (13.8, 5.8)
      {1.0, 14, 20, 7, 14},    // (7.1, 14.6)
      {1.0, 26, 12, -1, -1},   // (22.0, 2.8)
      {1.0, 20, 29, -1, -1},   // (11.7, 21.6)
      {0.5, 14, 13, 12, 4},    // (12.2, 4.7); at size 1 (7.2, 5.6)
      {0.5, 15, 21, 13, 12},   // (13.7, 12.7); at size 1 (8.2, 15.3)
      {0.5, 21, 13, -1, -1},   // (22.8, 4.0); at size 1 (15.9, 5.6)
      {0.5, 25, 25, -1, -1},   // (23.6, 11.8); at size 1 (16.7, 16.7)
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(DepthName(floatImage));
    Scene scene(kProject, ImageOf(40, 40, [&grey](int, int) { return grey; }, floatImage));
    Feed(scene, "Image to be combined", ImageOf(20, 20, quadrant, floatImage));
    for (const double sizeX : {1.0, 0.5}) {
      SCOPED_TRACE(sizeX);
      scene.Set({{"Size X", sizeX}});
      const Held out = scene.Render(8, 1.0 + sizeX);
      for (const Case& c : cases) {
        if (c.sizeX != sizeX) continue;
        const Dovado::FltPixel expected = c.cx >= 0 ? quadrant(c.cx, c.cy) : (floatImage ? kClear : grey);
        ExpectPixel(out, c.x, c.y, expected, 1e-4f);
      }
    }
  }
}

// ---------------------------------------------------------------- all twelve

// Every placement tool, with its defaults and a plane or second image where it takes one, at
// proxy 2 on both depths: one worker and eight give the same pixels.
TEST(PlacementRequest, EveryToolAgreesOnOneAndEightWorkersAtProxyTwo) {
  struct Case {
    const char* id;
    const char* secondInput;
  };
  const Case cases[] = {{"VessikLantry.VX_Canvas", nullptr},       {"VessikLantry.VX_CropMonsieur", nullptr},
                        {"VessikLantry.VX_Reassemble", nullptr},   {"VessikLantry.VX_Push", "Deformation map"},
                        {"VessikLantry.VX_Positioner", "Map (optional)"}, {"VessikLantry.VX_Planes", "Plane 1"},
                        {"VessikLantry.VX_MergeAndBone", "Foreground"},   {"VessikLantry.VX_Project", "Top"},
                        {"VessikLantry.VX_Rest", nullptr},         {"VessikLantry.VX_Duplicate", nullptr},
                        {"VessikLantry.VX_CleanEdges", nullptr},   {"VessikLantry.VX_PixelRegion", nullptr}};
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.id) + " " + DepthName(floatImage));
      Scene scene(c.id, ProxyImageOf(24, 12, 2, Coded, floatImage));
      if (c.secondInput) Feed(scene, c.secondInput, ProxyImageOf(24, 12, 2, HalfColour, floatImage));
      Held many, one;
      {
        const Workers w(8);
        many = RenderAtProxy(scene, 2, 1.0);
      }
      {
        const Workers w(1);
        one = RenderAtProxy(scene, 2, 2.0);
      }
      ASSERT_TRUE(many.AsImage() && one.AsImage());
      EXPECT_EQ(CompareImages(many.AsImage(), one.AsImage()), "");
    }
}
