#include "KEffectColorMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "KColorToolTestSupport.h"
#include "KThreadsToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

namespace {

const KColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
const KColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const KColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const KColor kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Depth kDepths[] = {Depth::Int16, Depth::Float32};

// One code of the integer scale, plus what float arithmetic adds to it.
constexpr float kIntStep = 1.5f / 65535.0f;

std::unique_ptr<KImage> Draw(int width, int height, Depth depth, const std::function<KColor(int, int)>& colour) {
  auto image = MakeImage(width, height, depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const KColor c = colour(x, y);
      image->SetPixel(x, y, Fx(c.r, c.g, c.b, c.a));
    }
  return image;
}

// A red disc of radius 5 about (11, 8) on opaque black: its bounding box is x 6..16, y 3..13.
bool InDisc(int x, int y) { return (x - 11) * (x - 11) + (y - 8) * (y - 8) <= 25; }
std::unique_ptr<KImage> RedDisc(Depth depth) {
  return Draw(24, 18, depth, [](int x, int y) { return InDisc(x, y) ? kRed : kBlack; });
}

// Manual mode with one colour, red, and UV maps: what most cases start from.
void OneRedRegion(KEffectColorMap& effect) {
  effect.mapType = KEffectColorMap::kUV;
  effect.colorCount = 1;
  effect.colors[0] = kRed;
}

// The same with the map stretched over the region's bounding box, so the ramp runs 0 to 1 across
// the box whatever its shape.
void OneStretchedRedRegion(KEffectColorMap& effect) {
  OneRedRegion(effect);
  effect.aspectMaintain = 0.0f;
}

// A ramp on an integer image is within a code and a half of the ideal one.
float RampTolerance(Depth depth) { return depth == Depth::Int16 ? kIntStep : 1e-5f; }

bool AllFinite(const KImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Dovado::FltPixel p = ReadFloat(image, x, y);
      if (!std::isfinite(p.R) || !std::isfinite(p.G) || !std::isfinite(p.B) || !std::isfinite(p.A)) return false;
    }
  return true;
}

std::vector<Declared> ExpectedDeclarations(KEffectColorMap& e) {
  const uint32_t notify = KPFL_Notify;
  std::vector<Declared> d = {
      {"Color Map", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
      {"Pre-Divide / Post-Multiply", "PDPM", KPT_Bool, KCT_Checkbox, 0, &e.preDivide, 1, 0, 0, {}},
      {"Map Type", "Mapp", KPT_Int, KCT_Buttons, notify, &e.mapType, 1, 0, 0, {"UV", "External"}},
      {"Map Aspect (UV)", "MapA", KPT_Float, KCT_Slider, kSoftMax, &e.mapAspectUV, 1, 0.001f, 2, {}},
      {"Output Type", "Type", KPT_Int, KCT_List, 0, &e.outputType, 0, 0, 0,
       {"Mapped Colors", "Left.Right.Top.Bottom to R.G.B.A"}},
      {"Mode", "Mode", KPT_Int, KCT_Buttons, notify, &e.mode, 0, 0, 0, {"Manual", "Automatic"}},
      {"Tolerance", "Tole", KPT_Float, KCT_Slider, kSoftMax, &e.tolerance, 0.01f, 0, 0.1f, {}},
      {"Other Pixels", "Othe", KPT_Int, KCT_Buttons, notify, &e.otherPixels, 0, 0, 0,
       {"Keep", "Global Map", "Clear"}},
      {"Number of colors", "Coun", KPT_Int, KCT_Slider, notify, &e.colorCount, 3, 1, 63, {}},
      {"Pixels Minimum", "AuFr", KPT_Float, KCT_Slider, 0, &e.pixelsMinimum, 0.01f, 0, 0.1f, {}},
      {"Opacity Minimum", "OpMi", KPT_Float, KCT_Slider, 0, &e.opacityMinimum, 0.5f, 0, 0.1f, {}},
  };
  static std::string labels[KEffectColorMap::kColorSlots];
  static std::string ids[KEffectColorMap::kColorSlots];
  for (int n = 1; n <= KEffectColorMap::kColorSlots; ++n) {
    labels[n - 1] = "Color " + std::to_string(n);
    const uint32_t id = KEffectColorMap::ColorId(n);
    ids[n - 1] = {char(id >> 24), char(id >> 16 & 0xFF), char(id >> 8 & 0xFF), char(id & 0xFF)};
    d.push_back({labels[n - 1].c_str(), ids[n - 1].c_str(), KPT_Color, KCT_Color, 0, &e.colors[n - 1], 0, 0, 0, {}});
  }
  const std::vector<Declared> rest = {
      {"Position", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
      {"Size Absolute", "SiAb", KPT_Float, KCT_Slider, kSoftMax, &e.sizeAbsolute, 1, 0.001f, 1, {}},
      {"Size Relative", "SiRe", KPT_Float, KCT_Slider, 0, &e.sizeRelative, 1, 0, 1, {}},
      {"Size Multiplier", "SiMu", KPT_Float, KCT_Slider, kSoftMax, &e.sizeMultiplier, 1, 0.001f, 2, {}},
      {"Size Minimum", "SiMi", KPT_Float, KCT_Slider, kSoftMax, &e.sizeMinimum, 0, 0, 0.5f, {}},
      {"Aspect Maintain", "AspM", KPT_Float, KCT_Slider, 0, &e.aspectMaintain, 1, 0, 1, {}},
      {"Angle", "Angl", KPT_Float, KCT_Angle, 0x1000004, &e.angle, 0, 0, 0, {}},
      {"Randomize", "Rand", KPT_None, KCT_GroupStart, 0, nullptr, 0, 0, 0, {}},
      {"Random Seed", "SEED", KPT_Int, KCT_Slider, 0, &e.seed, 0, 0, 32768, {}},
      {"Randomize on Color", "RaCo", KPT_Bool, KCT_Checkbox, 0, &e.randomizeOnColor, 1, 0, 0, {}},
      {"Randomize on Position", "RaPo", KPT_Bool, KCT_Checkbox, 0, &e.randomizeOnPosition, 0, 0, 0, {}},
      {"RandomOffset", "RaOf", KPT_Point, KCT_Point, 0x4, &e.randomOffset, 0, 0, 0, {}},
      {"Random Angle", "RaAn", KPT_Float, KCT_Angle, 0, &e.randomAngle, 0, 0, 0, {}},
      {"Random Scale", "RaSc", KPT_Float, KCT_Slider, kSoftMax, &e.randomScale, 0, 0, 0.5f, {}},
      {"", "", KPT_None, KCT_GroupEnd, 0, nullptr, 0, 0, 0, {}},
      {"Overlay", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
      {"Do Overlay", "OvDo", KPT_Bool, KCT_Checkbox, 0, &e.doOverlay, 0, 0, 0, {}},
      {"Overlay", "Over", KPT_Float, KCT_Slider, 0, &e.overlay, 0.3f, 0, 1, {}},
      {"Overlay Edge", "OvEd", KPT_Int, KCT_Slider, kSoftMax, &e.overlayEdge, 2, 0, 10, {}},
      {"Map", "\x02", KPT_Image, KCT_Image, 0x8, &e.map, 0, 0, 0, {}},
  };
  d.insert(d.end(), rest.begin(), rest.end());
  return d;
}

// The colours whose visibility a message list sets, in order, and whether each is shown.
std::vector<std::pair<uint32_t, int>> Visibility(const KMessageList& messages) {
  std::vector<std::pair<uint32_t, int>> v;
  for (const KMessage* m = messages.First(); m; m = m->Next()) {
    EXPECT_EQ(m->type, KMT_Visible);
    v.emplace_back(m->id, m->value.number);
  }
  return v;
}

std::vector<std::pair<uint32_t, int>> ColoursShownUpTo(int count) {
  std::vector<std::pair<uint32_t, int>> v;
  for (int n = 1; n <= KEffectColorMap::kColorSlots; ++n) v.emplace_back(KEffectColorMap::ColorId(n), n <= count);
  return v;
}

std::unique_ptr<KMessageList> Tell(KEffectColorMap& effect, const char* id, int number) {
  KParameterValue value;
  value.number = number;
  value.value = float(number);
  return std::unique_ptr<KMessageList>(effect.AffectInputs(IdOf(id), value));
}

}  // namespace

TEST(KEffectColorMapTest, DeclaresItsInputsInOrder) {
  KEffectColorMap effect;
  // The map input's id is its main-input number, 2.
  ExpectDeclarations(effect, ExpectedDeclarations(effect));

  // Colour ids run "ColR", "ComR", "ConR", …; the other channels end in G, B and A.
  const KParameter* first = effect.FirstParameter();
  while (first && first->control != KCT_Color) first = first->Next();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Id(), IdOf("ColR"));
  EXPECT_EQ(first->Next()->Id(), IdOf("ComR"));
  EXPECT_EQ(first->Next()->Next()->Id(), IdOf("ConR"));
  EXPECT_EQ(first->ids[1], IdOf("ColG"));
  EXPECT_EQ(first->ids[2], IdOf("ColB"));
  EXPECT_EQ(first->ids[3], IdOf("ColA"));
  for (const KParameter* p = first; p && p->control == KCT_Color; p = p->Next()) {
    EXPECT_EQ(p->defaultColor.r, 1.0f);
    EXPECT_EQ(p->defaultColor.a, 1.0f);
  }
  EXPECT_EQ(effect.ProcessType(), 7);
  EXPECT_EQ(effect.StepCount(), 4);
}

TEST(KEffectColorMapTest, MenuTexts) {
  ExpectMenuTexts<KEffectColorMap>("Talvix\\Image", "CMap", "Color Map", "Place map in color regions");
}

// The count shows the colours up to it in Manual mode; Automatic hides every colour and shows
// the two minimums; the other notifying inputs change nothing.
TEST(KEffectColorMapTest, AffectInputsShowsColoursAndMinimums) {
  KEffectColorMap effect;
  EXPECT_EQ(Visibility(*Tell(effect, "Coun", 5)), ColoursShownUpTo(5));

  auto automatic = ColoursShownUpTo(0);
  automatic.insert(automatic.begin(), {{IdOf("AuFr"), 1}, {IdOf("OpMi"), 1}});
  EXPECT_EQ(Visibility(*Tell(effect, "Mode", 1)), automatic);
  EXPECT_EQ(Visibility(*Tell(effect, "Coun", 9)), ColoursShownUpTo(0)) << "no colours in Automatic mode";

  auto manual = ColoursShownUpTo(9);
  manual.insert(manual.begin(), {{IdOf("AuFr"), 0}, {IdOf("OpMi"), 0}});
  EXPECT_EQ(Visibility(*Tell(effect, "Mode", 0)), manual) << "back to Manual with the remembered count";

  EXPECT_TRUE(Tell(effect, "Mapp", 0)->Empty());
  EXPECT_TRUE(Tell(effect, "Othe", 2)->Empty());
}

// A red disc on black with "Color 1" red and UV maps: a red-green ramp over the disc's bounding
// box, (0, 0) at its lower left to (1, 1) at its upper right; the black stays.
TEST(KEffectColorMapTest, RedDiscGetsAUVRampOverItsBoundingBox) {
  for (const Depth depth : kDepths) {
    SCOPED_TRACE(DepthName(depth));
    KEffectColorMap effect;
    OneStretchedRedRegion(effect);
    auto source = RedDisc(depth);
    const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
    const float tolerance = RampTolerance(depth);
    for (int y = 0; y < out->height; ++y)
      for (int x = 0; x < out->width; ++x) {
        const KColor expected = InDisc(x, y) ? KColor((x - 6) / 10.0f, (y - 3) / 10.0f, 0.0f, 1.0f) : kBlack;
        ExpectPixel(*out, x, y, expected, tolerance);
      }
    ExpectPixel(*out, 6, 8, KColor(0.0f, 0.5f, 0.0f, 1.0f), tolerance);
    ExpectPixel(*out, 16, 8, KColor(1.0f, 0.5f, 0.0f, 1.0f), tolerance);
    ExpectPixel(*out, 11, 13, KColor(0.5f, 1.0f, 0.0f, 1.0f), tolerance);
  }
}

// "Angle" turns the map about its centre: half a turn runs the ramp the other way.
TEST(KEffectColorMapTest, AngleTurnsTheMapAboutItsCentre) {
  KEffectColorMap effect;
  OneStretchedRedRegion(effect);
  effect.angle = float(M_PI);
  auto source = RedDisc(Depth::Float32);
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
  ExpectPixel(*out, 6, 8, KColor(1.0f, 0.5f, 0.0f, 1.0f), 1e-4f);
  ExpectPixel(*out, 11, 3, KColor(0.5f, 1.0f, 0.0f, 1.0f), 1e-4f);
  ExpectPixel(*out, 13, 10, KColor(0.3f, 0.3f, 0.0f, 1.0f), 1e-4f);
}

// A region 20 wide and 4 high keeps a square map square: the placement grows to 20 high about
// the region's centre row, so the region shows the middle fifth of the map's height.
TEST(KEffectColorMapTest, AspectMaintainKeepsTheMapShape) {
  KEffectColorMap effect;
  OneRedRegion(effect);
  auto source = Draw(26, 16, Depth::Float32, [](int x, int y) {
    return x >= 2 && x <= 22 && y >= 6 && y <= 10 ? kRed : kBlack;
  });
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
  const KColorMapRect& p = effect.regions[0].placement;
  EXPECT_DOUBLE_EQ(p.Width(), 20.0);
  EXPECT_DOUBLE_EQ(p.Height(), 20.0);
  ExpectPixel(*out, 2, 8, KColor(0.0f, 0.5f, 0.0f, 1.0f), 1e-5f);
  ExpectPixel(*out, 22, 10, KColor(1.0f, 0.6f, 0.0f, 1.0f), 1e-5f);
  ExpectPixel(*out, 12, 6, KColor(0.5f, 0.4f, 0.0f, 1.0f), 1e-5f);
}

// 70 % white and 30 % blue with one colour wanted: white is found though it sorts last; with two,
// both, the larger share first. The found colours are written into the colour inputs.
TEST(KEffectColorMapTest, AutomaticFindsTheMostFrequentColours) {
  auto source = Draw(10, 10, Depth::Int16, [](int x, int y) { return y * 10 + x < 70 ? kWhite : kBlue; });
  for (const int count : {1, 2}) {
    SCOPED_TRACE(count);
    KEffectColorMap effect;
    effect.mode = KEffectColorMap::kAutomatic;
    effect.mapType = KEffectColorMap::kUV;
    effect.colorCount = count;
    effect.aspectMaintain = 0.0f;
    effect.colors[0] = effect.colors[1] = kRed;
    const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
    ASSERT_EQ(effect.regionCount, count);
    ExpectPixel(*out, 0, 0, KColor(0.0f, 0.0f, 0.0f, 1.0f), kIntStep);  // white is mapped
    EXPECT_EQ(effect.colors[0].r, 1.0f);
    EXPECT_EQ(effect.colors[0].b, 1.0f);
    if (count == 2) {
      EXPECT_EQ(effect.colors[1].r, 0.0f);
      EXPECT_EQ(effect.colors[1].b, 1.0f);
      EXPECT_EQ(effect.colors[1].a, 1.0f);
    } else {
      ExpectPixel(*out, 5, 9, kBlue, 0.0f);  // blue is no region and is kept
    }
  }
}

// A run below "Pixels Minimum", or of pixels at or below "Opacity Minimum", finds no colour; an
// image without collected pixels finds none at all and keeps every pixel.
TEST(KEffectColorMapTest, AutomaticSkipsRareAndTransparentColours) {
  auto source = Draw(10, 10, Depth::Float32, [](int x, int y) {
    if (x == 0 && y == 0) return kRed;
    return y < 5 ? KColor(0.0f, 0.2f, 0.0f, 0.2f) : kBlue;
  });
  KEffectColorMap effect;
  effect.mode = KEffectColorMap::kAutomatic;
  effect.colorCount = 5;
  effect.pixelsMinimum = 0.05f;
  KThreadsToolTests::RenderEveryWay(effect, *source);
  ASSERT_EQ(effect.regionCount, 1);
  EXPECT_EQ(effect.colors[0].b, 1.0f);

  effect.opacityMinimum = 2.0f;
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
  EXPECT_EQ(effect.regionCount, 0);
  EXPECT_TRUE(SamePixels(*out, *source));
}

// What becomes of the pixels no region takes, on a red region, a green pixel and a transparent
// one.
TEST(KEffectColorMapTest, OtherPixels) {
  auto source = Draw(12, 8, Depth::Float32, [](int x, int y) {
    if (x >= 2 && x <= 6 && y >= 2 && y <= 6) return kRed;
    if (x == 10 && y == 4) return KColor(0.0f, 0.5f, 0.0f, 0.5f);
    if (x == 11 && y == 7) return KColor(0.0f, 0.0f, 0.0f, 0.0f);
    return kBlack;
  });
  struct Case {
    const char* what;
    int other;
    KColor green, transparent;
  };
  // The global rectangle covers every pixel of alpha above 0: 0..11 by 0..7; its map keeps the
  // map square (11 x 11 about y 3.5) and is multiplied by the pixel's alpha.
  const float v = (4.0f - (3.5f - 5.5f)) / 11.0f;
  const Case cases[] = {
      {"Keep", KEffectColorMap::kKeep, KColor(0.0f, 0.5f, 0.0f, 0.5f), KColor()},
      {"Global Map", KEffectColorMap::kGlobalMap, KColor(0.5f * 10.0f / 11.0f, 0.5f * v, 0.0f, 0.5f), KColor()},
      {"Clear", KEffectColorMap::kClear, KColor(), KColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectColorMap effect;
    OneRedRegion(effect);
    effect.otherPixels = c.other;
    const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
    ExpectPixel(*out, 4, 4, KColor(0.5f, 0.5f, 0.0f, 1.0f), 1e-5f);
    ExpectPixel(*out, 10, 4, c.green, 1e-5f);
    ExpectPixel(*out, 11, 7, c.transparent, 0.0f);
  }
}

// A region pixel of alpha 0.5 is matched with twice the tolerance. "Left.Right.Top.Bottom to
// R.G.B.A" writes the region's bounding rectangle into the channels as pixel numbers and clears
// every pixel no region takes.
TEST(KEffectColorMapTest, HalfAlphaDoublesTheToleranceAndLRTBWritesTheRectangle) {
  const KColor region(0.5f, 0.0f, 0.0f, 1.0f);
  auto source = Draw(8, 3, Depth::Float32, [&](int x, int y) {
    if (y != 1) return kBlack;
    if (x == 1 || x == 6) return region;
    if (x == 3) return KColor(0.515f, 0.0f, 0.0f, 0.5f);
    if (x == 4) return KColor(0.515f, 0.0f, 0.0f, 1.0f);
    return kBlack;
  });
  KEffectColorMap effect;
  effect.preDivide = false;
  effect.colorCount = 1;
  effect.colors[0] = region;
  effect.outputType = KEffectColorMap::kLRTB;
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
  const KColor rectangle(1.0f, 6.0f, 1.0f, 1.0f);
  ExpectPixel(*out, 1, 1, rectangle, 0.0f);
  ExpectPixel(*out, 3, 1, rectangle, 0.0f);
  ExpectPixel(*out, 4, 1, KColor(), 0.0f);
  ExpectPixel(*out, 0, 0, KColor(), 0.0f);
}

// The "Map" image fills the region, tiling where the placement runs past it; its frame aspect
// replaces "Map Aspect (UV)". Without a map the tool falls back to UV.
TEST(KEffectColorMapTest, ExternalMapFillsTheRegion) {
  auto map = Draw(8, 2, Depth::Int16, [](int, int) { return KColor(0.0f, 1.0f, 0.0f, 1.0f); });
  auto source = Draw(14, 14, Depth::Float32, [](int x, int y) {
    return x >= 2 && x <= 12 && y >= 2 && y <= 12 ? kRed : kBlack;
  });
  KEffectColorMap effect;
  OneRedRegion(effect);
  effect.mapType = KEffectColorMap::kExternal;
  effect.map = map.get();
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
  EXPECT_FLOAT_EQ(effect.mapAspect, 4.0f);
  EXPECT_DOUBLE_EQ(effect.regions[0].placement.Width(), 40.0);
  EXPECT_DOUBLE_EQ(effect.regions[0].placement.Height(), 10.0);
  for (const auto& at : {std::make_pair(2, 2), std::make_pair(7, 7), std::make_pair(12, 12)})
    ExpectPixel(*out, at.first, at.second, KColor(0.0f, 1.0f, 0.0f, 1.0f), 1e-5f);
  ExpectPixel(*out, 0, 0, kBlack, 0.0f);

  KEffectColorMap fallback;
  OneRedRegion(fallback);
  fallback.mapType = KEffectColorMap::kExternal;
  fallback.aspectMaintain = 0.0f;
  const auto uv = KThreadsToolTests::RenderEveryWay(fallback, *source);
  EXPECT_EQ(fallback.mapType, KEffectColorMap::kUV);
  ExpectPixel(*uv, 12, 7, KColor(1.0f, 0.5f, 0.0f, 1.0f), 1e-5f);
}

// The overlay tints each region's bounding box, tints its placement's border band once more and
// paints its swatch in the region's colour.
TEST(KEffectColorMapTest, OverlayShowsRegionsPlacementsAndSwatches) {
  auto source = Draw(30, 24, Depth::Float32, [](int x, int y) {
    return x >= 2 && x <= 9 && y >= 2 && y <= 9 ? kRed : kBlack;
  });
  KEffectColorMap effect;
  OneRedRegion(effect);
  effect.doOverlay = true;
  effect.overlay = 0.5f;
  effect.overlayEdge = 2;
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
  // Inside, away from the band: mapped (3/7, 3/7) tinted once.
  ExpectPixel(*out, 5, 5, KColor(0.5f + 0.5f * 3.0f / 7.0f, 0.5f * 3.0f / 7.0f, 0.0f, 1.0f), 1e-5f);
  // In the band at the corner: mapped (0, 0) tinted twice.
  ExpectPixel(*out, 2, 2, KColor(0.75f, 0.0f, 0.0f, 1.0f), 1e-5f);
  ExpectPixel(*out, 15, 15, kRed, 0.0f);
  ExpectPixel(*out, 25, 22, kBlack, 0.0f);
}

// A region one row high gets a placement one pixel high instead of none: the row reads the
// middle row of the map, with no infinity or NaN on the way. A region one column wide keeps no
// placement at all.
TEST(KEffectColorMapTest, ARegionOneRowHighIsPlacedOnePixelHigh) {
  for (const Depth depth : kDepths) {
    SCOPED_TRACE(DepthName(depth));
    KEffectColorMap effect;
    OneStretchedRedRegion(effect);
    auto source = Draw(16, 6, depth, [](int x, int y) { return y == 3 && x >= 2 && x <= 12 ? kRed : kBlack; });
    const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
    EXPECT_DOUBLE_EQ(effect.regions[0].placement.Height(), 1.0);
    const float tolerance = RampTolerance(depth);
    for (int x = 2; x <= 12; ++x) ExpectPixel(*out, x, 3, KColor((x - 2) / 10.0f, 0.5f, 0.0f, 1.0f), tolerance);
    EXPECT_TRUE(AllFinite(*out));
  }
  // One column wide is too narrow to place: the map coordinates are the pixel's own.
  KEffectColorMap effect;
  OneRedRegion(effect);
  auto column = Draw(8, 8, Depth::Float32, [](int x, int y) { return x == 5 && y >= 1 && y <= 6 ? kRed : kBlack; });
  const auto out = KThreadsToolTests::RenderEveryWay(effect, *column);
  for (int y = 1; y <= 6; ++y) ExpectPixel(*out, 5, y, KColor(0.005f, y / 1000.0f, 0.0f, 1.0f), 1e-6f);
}

// Settings that divide by 0, overflow, are not numbers or count far past the limits: every render
// ends, agrees across threads, and writes only finite pixels.
TEST(KEffectColorMapTest, BadSettingsFailSafe) {
  struct Case {
    const char* what;
    std::function<void(KEffectColorMap&)> set;
  };
  const Case cases[] = {
      {"map aspect 0", [](KEffectColorMap& e) { e.mapAspectUV = 0.0f; }},
      {"map aspect negative", [](KEffectColorMap& e) { e.mapAspectUV = -2.0f; }},
      {"map aspect NaN", [](KEffectColorMap& e) { e.mapAspectUV = kNaN; }},
      {"map aspect huge", [](KEffectColorMap& e) { e.mapAspectUV = 3e38f; }},
      {"size multiplier 0", [](KEffectColorMap& e) { e.sizeMultiplier = 0.0f; }},
      {"size absolute 0", [](KEffectColorMap& e) { e.sizeRelative = 0.0f; e.sizeAbsolute = 0.0f; }},
      {"size multiplier huge", [](KEffectColorMap& e) { e.sizeMultiplier = 3e38f; }},
      {"size minimum infinite", [](KEffectColorMap& e) { e.sizeMinimum = kInf; }},
      {"aspect maintain NaN", [](KEffectColorMap& e) { e.aspectMaintain = kNaN; }},
      {"random scale 5", [](KEffectColorMap& e) { e.randomScale = 5.0f; }},
      {"random scale NaN", [](KEffectColorMap& e) { e.randomScale = kNaN; }},
      {"random angle NaN", [](KEffectColorMap& e) { e.randomAngle = kNaN; }},
      {"angle infinite", [](KEffectColorMap& e) { e.angle = kInf; }},
      {"tolerance NaN", [](KEffectColorMap& e) { e.tolerance = kNaN; }},
      {"tolerance huge", [](KEffectColorMap& e) { e.tolerance = 1e30f; }},
      {"colour NaN", [](KEffectColorMap& e) { e.colors[0] = KColor(kNaN, 0.0f, 0.0f, 1.0f); }},
      {"colour huge on position", [](KEffectColorMap& e) {
         e.colorCount = 2;
         e.colors[1] = KColor(3e38f, 3e38f, 0.0f, 1.0f);
         e.randomizeOnPosition = true;
       }},
      {"count 0", [](KEffectColorMap& e) { e.colorCount = 0; }},
      {"count negative", [](KEffectColorMap& e) { e.colorCount = -7; }},
      {"count huge", [](KEffectColorMap& e) { e.colorCount = INT_MAX; }},
      {"seed extreme", [](KEffectColorMap& e) { e.seed = INT_MIN; e.randomizeOnPosition = true; }},
      {"overlay edge extreme", [](KEffectColorMap& e) { e.doOverlay = true; e.overlayEdge = INT_MIN; }},
      {"overlay NaN", [](KEffectColorMap& e) { e.doOverlay = true; e.overlay = kNaN; }},
      {"automatic, count huge", [](KEffectColorMap& e) { e.mode = KEffectColorMap::kAutomatic; e.colorCount = INT_MAX; }},
      {"automatic, minimums NaN", [](KEffectColorMap& e) {
         e.mode = KEffectColorMap::kAutomatic;
         e.pixelsMinimum = kNaN;
         e.opacityMinimum = kNaN;
       }},
      {"automatic, tolerance NaN", [](KEffectColorMap& e) { e.mode = KEffectColorMap::kAutomatic; e.tolerance = kNaN; }},
  };
  for (const Depth depth : kDepths) {
    auto source = RedDisc(depth);
    for (const Case& c : cases)
      for (const int other : {int(KEffectColorMap::kGlobalMap), int(KEffectColorMap::kClear)}) {
        SCOPED_TRACE(std::string(c.what) + " " + DepthName(depth));
        KEffectColorMap effect;
        OneRedRegion(effect);
        effect.otherPixels = other;
        c.set(effect);
        const auto out = KThreadsToolTests::RenderEveryWay(effect, *source);
        EXPECT_TRUE(AllFinite(*out));
        EXPECT_LE(effect.regionCount, KEffectColorMap::kMaxColors);
      }
  }
}

// Float pixels that are not numbers are never sorted into the colour search nor matched.
TEST(KEffectColorMapTest, AutomaticSkipsPixelsThatAreNotNumbers) {
  auto source = Draw(9, 9, Depth::Float32, [](int x, int y) {
    if ((x + y) % 3 == 0) return KColor(kNaN, 0.5f, kInf, 1.0f);
    return x < 5 ? kRed : kBlue;
  });
  KEffectColorMap effect;
  effect.mode = KEffectColorMap::kAutomatic;
  effect.colorCount = 2;
  KThreadsToolTests::RenderEveryWay(effect, *source);
  ASSERT_EQ(effect.regionCount, 2);
  EXPECT_EQ(effect.colors[0].r, 1.0f);
  EXPECT_EQ(effect.colors[1].b, 1.0f);
}
