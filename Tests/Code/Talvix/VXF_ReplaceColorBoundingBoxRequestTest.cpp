// The Replace Color and Bounding Box tools end to end through the host: the hue of HSV wrapping
// around the circle, a box with nothing above the threshold, the same image with multi-threading
// on one worker, eight, or off, and the inputs their choices show, hide and rename.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::FltPixel;

namespace {

const char kReplaceColor[] = "VessikLantry.VX_ReplaceColor";
const char kBoundingBox[] = "VessikLantry.VX_BoundingBox";

// Red with a hue of 0.02 (a fiftieth of a turn toward yellow) next to a few other hues.
FltPixel Hues(int x, int) {
  switch (x % 3) {
    case 0: return Fx(1.0f, 0.12f, 0.0f, 1.0f);
    case 1: return Fx(1.0f, 0.0f, 0.6f, 1.0f);  // hue 0.9
    default: return Fx(0.0f, 0.5f, 1.0f, 1.0f);  // hue 7/12
  }
}

}  // namespace

// HSV, hues from 0.95 to 1.0 with softness 0.1: hue 0.02 is reached through 1.0 and selected by
// 0.8, and a correction of 0.2 carries it to 0.22; hue 0.9 is half selected and wraps to 0.1.
TEST(ReplaceColorRequest, HsvHueWrapsAroundTheCircle) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(kReplaceColor, 6, 2, Hues, floatImage);
    scene.In("Color space").Set(5.0);
    scene.In("Type").Set(1.0);
    scene.In("Red Low").Set(0.95);
    scene.In("Red High").Set(1.0);
    scene.In("Red Correction").Set(0.2);
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 0, 0, Fx(0.744f, 0.824f, 0.0f, 0.84f), 2e-3f);
    ExpectPixel(out, 4, 1, Fx(1.0f, 0.3f, 0.3f, 0.75f), 2e-3f);
    ExpectPixel(out, 5, 0, Fx(0.0f, 0.5f, 1.0f, 1.0f), 1e-4f);
  }
}

// With "Selection" the alpha is the mask, also without corrections; inverted, the unselected
// pixels keep their colour at full alpha.
TEST(ReplaceColorRequest, SelectionAsAlpha) {
  Scene scene(kReplaceColor, 3, 1, Hues, true);
  scene.In("Type").Set(1.0);
  scene.In("Red Low").Set(0.9);
  scene.In("Green High").Set(0.05);
  scene.In("Alpha Output").Set(1.0);
  const Held out = RenderEveryWay(scene);
  EXPECT_NEAR(At(out, 0, 0).A, 0.3f, 5e-4f);  // green 0.12 is 0.07 past the range
  EXPECT_NEAR(At(out, 1, 0).A, 1.0f, 1e-6f);
  EXPECT_NEAR(At(out, 2, 0).A, 0.0f, 1e-6f);
  scene.In("Invert Selection").Set(1.0);
  const Held inverted = RenderEveryWay(scene);
  ExpectPixel(inverted, 2, 0, Fx(0.0f, 0.5f, 1.0f, 1.0f), 2e-5f);
  EXPECT_NEAR(At(inverted, 1, 0).A, 0.0f, 1e-6f);
}

// The selection type shows the free range or the range around the source colour, the locks the
// shared or the per-channel sliders; "Set Selection To Full Range" opens the range sliders.
TEST(ReplaceColorRequest, InputsFollowTheSelectionChoices) {
  Scene scene(kReplaceColor, 2, 2, Hues, false);
  scene.In("Type").Set(1.0);
  for (const char* shown : {"Red Low", "Red High", "Blue Low", "Set Selection Around Source Color"})
    EXPECT_TRUE(scene.In(shown)->IsVisible()) << shown;
  for (const char* hidden : {"Lock range for all channels", "Red Range", "Green Range"})
    EXPECT_FALSE(scene.In(hidden)->IsVisible()) << hidden;
  scene.In("Type").Set(0.0);
  scene.In("Lock range for all channels").Set(0.0);
  EXPECT_FALSE(scene.In("Red Low")->IsVisible());
  EXPECT_TRUE(scene.In("Green Range")->IsVisible());
  EXPECT_TRUE(scene.In("Blue Range")->IsVisible());
  scene.In("Lock Softness For All Channels").Set(0.0);
  EXPECT_FALSE(scene.In("Softness")->IsVisible());
  EXPECT_TRUE(scene.In("Green Softness")->IsVisible());

  scene.In("Set Selection To Full Range").Set(1.0);
  Held range(scene.In("Green Range")->GetValueAt(1.0));
  ASSERT_TRUE(range.AsNumber());
  EXPECT_EQ(range.AsNumber()->Value, 1.0);
}

// Every pixel of the box gets the colour: one pixel above the threshold is a one-pixel box.
TEST(BoundingBoxRequest, OnePixelBoxOnBothDepths) {
  const auto spot = [](int x, int y) { return x == 10 && y == 20 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(kBoundingBox, 40, 30, spot, floatImage);
    scene.In("ColorRed").Set(0.5);
    scene.In("ColorBlue").Set(0.25);
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 10, 20, Fx(0.5f, 1.0f, 0.25f, 1.0f), 1e-4f);
    const std::pair<int, int> around[] = {{9, 20}, {11, 20}, {10, 19}, {10, 21}};
    for (const auto& at : around) ExpectPixel(out, at.first, at.second, Fx(0, 0, 0, 0), 0.0f);
  }
}

// Nothing reaches the threshold: the output is fully transparent, also with small extends.
TEST(BoundingBoxRequest, NothingAboveTheThresholdGivesNothing) {
  const auto faint = [](int x, int y) { return (x + y) % 3 ? Fx(0.004f, 0.004f, 0.004f, 0.004f) : Fx(0, 0, 0, 0); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(kBoundingBox, 30, 20, faint, floatImage);
    scene.In("Extend Left").Set(0.1);
    const Held out = RenderEveryWay(scene);
    const Dovado::Image* image = out.AsImage();
    ASSERT_TRUE(image);
    for (int y = 0; y < image->Height; ++y)
      for (int x = 0; x < image->Width; ++x) ExpectPixel(out, x, y, Fx(0, 0, 0, 0), 0.0f);
  }
}

// A spread of pixels in every channel: the box found on many workers is the box found on one.
TEST(BoundingBoxRequest, ThreadingDoesNotChangeTheBox) {
  const auto scattered = [](int x, int y) {
    const float v = float((uint32_t(x * 73 + y * 1009) * 2654435761u >> 12) & 0xFFFF) / 65535.0f;
    return x > 7 && x < 50 && y > 3 && y < 30 ? Fx(v, v * 0.5f, 1.0f - v, v) : Fx(0, 0, 0, 0);
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(kBoundingBox, 64, 36, scattered, floatImage);
    scene.In("Threshold").Set(0.97);
    scene.In("Lock").Set(2.0);
    scene.In("Extend Right").Set(0.013);
    scene.In("Extend Top").Set(-0.021);
    RenderEveryWay(scene);
  }
}

// The lock shows the extends it leaves free and names the shared one.
TEST(BoundingBoxRequest, LockShowsAndRenamesTheExtends) {
  Scene scene(kBoundingBox, 4, 4, [](int, int) { return Fx(1, 1, 1, 1); }, false);
  scene.In("Lock").Set(1.0);
  EXPECT_STREQ(scene.In("ExtendLeft")->GetName(), "Extend Left/Right");
  EXPECT_STREQ(scene.In("ExtendTop")->GetName(), "Extend Top/Bottom");
  EXPECT_TRUE(scene.In("ExtendTop")->IsVisible());
  EXPECT_FALSE(scene.In("ExtendRight")->IsVisible());
  scene.In("Lock").Set(2.0);
  EXPECT_TRUE(scene.In("ExtendBottom")->IsVisible());
  EXPECT_STREQ(scene.In("ExtendLeft")->GetName(), "Extend Left");
  EXPECT_STREQ(scene.In("ExtendTop")->GetName(), "Extend Top");
  scene.In("Lock").Set(0.0);
  EXPECT_STREQ(scene.In("ExtendLeft")->GetName(), "Extend");
  EXPECT_FALSE(scene.In("ExtendTop")->IsVisible());
  EXPECT_FALSE(scene.In("ExtendBottom")->IsVisible());
}

// The buttons work on the colour channels as they were set one by one on the host: each channel
// reaches the tool under its own id, and the answers land in the correction sliders and in both
// ends of every selection range.
TEST(ReplaceColorRequest, ButtonsSetCorrectionsAndRangesFromTheColours) {
  Scene scene(kReplaceColor, 2, 2, Hues, false);
  const float source[3] = {0.2f, 0.4f, 0.6f}, destination[3] = {0.5f, 0.1f, 0.6f};
  const char* const channels[3] = {"Red", "Green", "Blue"};
  for (int c = 0; c < 3; ++c) {
    scene.In((std::string("SourceColor") + channels[c]).c_str()).Set(source[c]);
    scene.In((std::string("DestinationColor") + channels[c]).c_str()).Set(destination[c]);
  }
  const auto value = [&](const std::string& name) {
    Held held(scene.In(name.c_str())->GetValueAt(1.0));
    return held.AsNumber() ? held.AsNumber()->Value : -100.0;
  };

  scene.In("Match source to destination").Set(1.0);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(value(std::string(channels[c]) + " Correction"), destination[c] - source[c], 1e-6) << channels[c];

  scene.In("Set Selection Around Source Color").Set(1.0);
  const double width = value("Selection Width On Setting With Button Above");
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(value(std::string(channels[c]) + " Low"), source[c] - width, 1e-6) << channels[c];
    EXPECT_NEAR(value(std::string(channels[c]) + " High"), source[c] + width, 1e-6) << channels[c];
  }

  scene.In("Set Selection To Full Range").Set(1.0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(value(std::string(channels[c]) + " Low"), 0.0) << channels[c];
    EXPECT_EQ(value(std::string(channels[c]) + " High"), 1.0) << channels[c];
  }
}
