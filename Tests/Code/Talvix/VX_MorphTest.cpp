// The Morph tool, its morph parameter type and their registrations, end to end through the host:
// the entries' pairs, the inputs and what shows them, the worked examples of warp and fade, the
// same pixels at any worker count, and values that are saved, loaded and keyframed.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KSpecificationMorph.h"
#include "MW_Control.h"
#include "MW_Parameter.h"
#include "RegistryEntryText.h"
#include "ToolSceneSupport.h"
#include "VX_Morph.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using namespace RegistryText;
using Dovado::FltPixel;

namespace {

// A small 24 by 16 image keeps each render cheap. Image units run from 0 to 1 over width - 1
// pixels, so one pixel to the right is 1 / 23, as ASingleMovedPointShiftsTheImage uses.
constexpr int kWidth = 24;
constexpr int kHeight = 16;
// The class ID that every Scene here is built on and that the registry test looks up.
constexpr const char* kMorph = "VessikLantry.VX_Morph";

// A chart where a one-pixel move shows: red ramps across, green ramps down, and blue is a checker
// of 3-pixel squares, all opaque. For example, Chart(5, 4) is (5/23, 4/15, 0, 1), since (1 + 1) %
// 2 = 0.
FltPixel Chart(int x, int y) {
  return Fx(float(x) / (kWidth - 1), float(y) / (kHeight - 1), float((x / 3 + y / 3) % 2), 1.0f);
}

// The target picture: fixed red 0.2, blue 0.9 and alpha 0.8, with green stepping through sevenths.
// Other(1, 1) has green (5 + 3) % 7 / 6 = 1/6. Its alpha below 1 makes a fade blend alpha too.
FltPixel Other(int x, int y) { return Fx(0.2f, float((x * 5 + y * 3) % 7) / 6.0f, 0.9f, 0.8f); }

using Pairs_ = std::vector<std::pair<KVector2, KVector2>>;

// A new value (one reference for the caller) of one curve per list of pairs.
MW_Parameter* MorphOf(const std::vector<Pairs_>& curves, bool curved = true) {
  // Each list of pairs becomes one curve, and each pair one control point made from its two
  // positions. The second position is the one read back as point[1] in KeyframesBlendToMidpoints.
  // MorphOf({}) gives a specification with no curves.
  auto* spec = new KSpecificationMorph();
  for (const Pairs_& pairs : curves) {
    auto* c = new MW_Control();
    // Every curve gets the same flag. SavedAndLoadedValuesAreEqual turns it off on the first curve
    // alone.
    c->curved = curved;
    for (const auto& p : pairs) c->AddLast(new MW_ControlPoint(p.first, p.second, 1));
    spec->AddLast(c);
  }
  return new MW_Parameter(spec, false);
}

// A bent curve across the image and a moved point: real work for both warps.
MW_Parameter* Bent() {
  // A three-point curve whose points all move, plus a one-point curve nudged by 0.05 each way, so
  // both warp types have work to do.
  return MorphOf({{{KVector2(0.1f, 0.5f), KVector2(0.1f, 0.6f)},
                   {KVector2(0.5f, 0.4f), KVector2(0.6f, 0.7f)},
                   {KVector2(0.9f, 0.5f), KVector2(0.8f, 0.4f)}},
                  {{KVector2(0.3f, 0.1f), KVector2(0.35f, 0.15f)}}});
}

// Hands the value to the setup input, then gives back the caller's reference that MorphOf made.
// The value must not be used after this call.
void SetSetup(Scene& scene, MW_Parameter* value) {
  scene.In("Morph Setup").Set(value);
  value->Recycle();
}

// The local reference to the image is given back once the harness source has been made from it.
Tool SourceOf(Scene& scene, const Painter& paint, bool floatImage) {
  Dovado::Image* image = ToolScenes::ImageOf(kWidth, kHeight, paint, floatImage);
  const Tool source = scene.harness.Source(image);
  image->Recycle();
  return source;
}

// A fresh copy of the scene's own source chart, for comparing against the output.
Held SourceImage(bool floatImage) { return Held(ToolScenes::ImageOf(kWidth, kHeight, Chart, floatImage)); }

// Throws instead of returning null, so a missing registration ends the test with the ID in the
// message rather than dereferencing null.
const Dovado::Registry& Entry(const char* id) {
  const Dovado::Registry* entry = Dovado::ClassRegistry.Find(Dovado::ID(id));
  if (!entry) throw std::runtime_error(std::string(id) + " is not registered");
  return *entry;
}

}  // namespace

// Each list is compared whole and in order, so any extra, missing or reordered pair fails. The
// build and URL are read from VX_Color's entry, so they are never written out in the test.
TEST(MorphEntries, ToolAndParameterTypeHaveExactlyTheirPairs) {
  const std::string build = Entry("VessikLantry.VX_Color").GetBuild();
  const std::string url = Entry("VessikLantry.VX_Color").GetURL();
  EXPECT_EQ(Pairs(Entry(kMorph)),
            (std::vector<std::string>{
                PtrPair(Dovado::REG_InitFunc, "Operator::RegInit"), PtrPair(Dovado::REG_CleanupFunc, "Operator::RegCleanup"),
                IntPair(Dovado::REG_ClassKind, 3), TextPair(Dovado::REG_Build, build),
                PtrPair(Dovado::REG_ParentClassID, "parent VX_ThreadedOperator"),
                PtrPair(Dovado::REG_ScriptInfo, "script 1 VessikLantry.VX_Morph"), TextPair(Dovado::REG_ClassName, "VX_Morph"),
                PtrPair(Dovado::REG_Factory, "function"), TextPair(Dovado::REG_Category, "Talvix\\Image Warp"),
                TextPair(Dovado::REG_Company, "Vessik Lantry"), TextPair(Dovado::REG_URL, url),
                TextPair(Dovado::REG_ShortName, "Mor"), TextPair(Dovado::REG_Help, "Morph or warp images"),
                TextPair(Dovado::REG_Name, "Morph")}));
  // The parameter type's entry has its own class name MW_Parameter, parent Parameter and kind
  // 0x170000. It has no category, name or help pairs.
  EXPECT_EQ(Pairs(Entry("VessikLantry.VX_MorphParameter")),
            (std::vector<std::string>{
                PtrPair(Dovado::REG_InitFunc, "Object::RegInit"), PtrPair(Dovado::REG_CleanupFunc, "Object::RegCleanup"),
                IntPair(Dovado::REG_ClassKind, 0x170000), TextPair(Dovado::REG_Build, build),
                PtrPair(Dovado::REG_ParentClassID, "parent Parameter"),
                PtrPair(Dovado::REG_ScriptInfo, "script 1 VessikLantry.VX_MorphParameter"),
                TextPair(Dovado::REG_ClassName, "MW_Parameter"), PtrPair(Dovado::REG_Factory, "function")}));
}

// The setup input is found by the name "Morph/warp setup" and carries the ID "Morph Setup" that
// the other tests pass to In.
TEST(MorphTool, InputsAndWhatShowsThem) {
  Scene scene(kMorph, kWidth, kHeight, Chart, false);
  EXPECT_EQ(scene.In("Under-sample resolution")->GetAttrs().GetDouble(Dovado::INP_Default), 4.0);
  EXPECT_EQ(scene.In("Morph/warp setup")->GetID(), Dovado::ID("Morph Setup"));
  EXPECT_EQ(scene.In("Morph target")->GetMainNumber(), 2);
  // The setup input watches the subdivision count for its viewer control.
  EXPECT_EQ(scene.In("Morph Setup")->GetAttrs().GetPtr(Dovado::INP_WatchedInput), scene.In("MeCu").Get());
  // The steps run in order on one scene, so each expectation depends on the settings before it.
  // Step four sets Fade Type 1 while step three's lock is still 0, so "Fade map" shows and "Fade"
  // hides. Step five turns the lock on and hides all three fade inputs.
  struct Step {
    const char* input;
    double value;
    std::vector<const char*> shown, hidden;
  } const steps[] = {
      {"Warp Type", 0.0, {"Adherence", "Locality", "Length Influence"}, {"Radius", "Fade Type", "Fade", "Fade map"}},
      {"Warp Type", 1.0, {"Radius"}, {"Adherence", "Locality", "Length Influence"}},
      {"Lock warp and fade", 0.0, {"Fade Type", "Fade"}, {"Fade map"}},
      {"Fade Type", 1.0, {"Fade Type", "Fade map"}, {"Fade"}},
      {"Lock warp and fade", 1.0, {}, {"Fade Type", "Fade", "Fade map"}},
  };
  for (const Step& s : steps) {
    scene.In(s.input).Set(s.value);
    for (const char* name : s.shown) EXPECT_TRUE(scene.Visible(name)) << s.input << " " << s.value << ": " << name;
    for (const char* name : s.hidden) EXPECT_FALSE(scene.Visible(name)) << s.input << " " << s.value << ": " << name;
  }
}

// With no setup set, the input's value at time 1 has four curves. Rendering it gives back the
// source within the tolerance for each image type, so those curves move nothing.
TEST(MorphTool, AnUnsetSetupIsTheUnmovedStartingLayout) {
  for (const bool floatImage : {false, true}) {
    Scene scene(kMorph, kWidth, kHeight, Chart, floatImage);
    Held value(scene.In("Morph Setup")->GetValueAt(1.0));
    const auto* morph = dynamic_cast<MW_Parameter*>(value.Get());
    ASSERT_TRUE(morph && morph->specification);
    EXPECT_EQ(morph->specification->Count(), 4);
    const Held out = scene.Render();
    const Held source = SourceImage(floatImage);
    ASSERT_TRUE(out.AsImage());
    EXPECT_EQ(CompareImages(out.AsImage(), source.AsImage(), floatImage ? 1e-4 : 2.0), "") << floatImage;
  }
}

// At full rate the warp runs from the source at 0 to the target at 1. Both ends are checked on
// integer and float images.
TEST(MorphTool, WarpZeroGivesTheSourceAndWarpOneTheTarget) {
  for (const bool floatImage : {false, true}) {
    Scene scene(kMorph, kWidth, kHeight, Chart, floatImage);
    SetSetup(scene, Bent());
    scene.harness.Connect(SourceOf(scene, Other, floatImage), "Output", scene.tool, "Morph target");
    scene.Set({{"Under-sample resolution", 1.0}, {"Warp", 0.0}});
    const Held atZero = scene.Render(8, 1.0);
    const Held source = SourceImage(floatImage);
    EXPECT_EQ(CompareImages(atZero.AsImage(), source.AsImage(), floatImage ? 1e-5 : 1.0), "") << floatImage;
    scene.Set({{"Warp", 1.0}});
    const Held atOne = scene.Render(8, 2.0);
    const Held target(ToolScenes::ImageOf(kWidth, kHeight, Other, floatImage));
    EXPECT_EQ(CompareImages(atOne.AsImage(), target.AsImage(), floatImage ? 1e-5 : 1.0), "") << floatImage;
  }
}

// With no target connected, unlocking and setting a mapped fade must give the same image as the
// locked render.
TEST(MorphTool, ATargetOfAnotherSizeIsResizedAndWithoutOneTheFadeInputsDoNothing) {
  Scene scene(kMorph, kWidth, kHeight, Chart, false);
  SetSetup(scene, Bent());
  scene.Set({{"Under-sample resolution", 1.0}, {"Warp", 0.6}});
  const Held locked = scene.Render(8, 1.0);
  scene.Set({{"Lock warp and fade", 0.0}, {"Fade", 0.2}, {"Fade Type", 1.0}});
  const Held unlocked = scene.Render(8, 2.0);
  EXPECT_EQ(CompareImages(locked.AsImage(), unlocked.AsImage()), "");
  // A flat target of half the size, fully faded in: the output is the flat colour everywhere.
  Dovado::Image* small = ToolScenes::ImageOf(kWidth / 2, kHeight / 2, [](int, int) { return Fx(0.25f, 0.5f, 0.75f, 1.0f); },
                                             false);
  // A half-size flat target at warp 1: every third pixel must be its colour within one 16-bit
  // step. This shows the target is stretched over the whole output.
  const Tool target = scene.harness.Source(small);
  small->Recycle();
  scene.harness.Connect(target, "Output", scene.tool, "Morph target");
  scene.Set({{"Lock warp and fade", 1.0}, {"Warp", 1.0}, {"Edges", 2.0}});
  const Held out = scene.Render(8, 3.0);
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3) ExpectPixel(out, x, y, Fx(0.25f, 0.5f, 0.75f, 1.0f), 1.0f / 65535.0f);
}

TEST(MorphTool, AFadeMapBlendsByItsAlphaOnlyWhileTheLockIsOff) {
  // 32767 / 65535 is just under a half. The integer path below is built on this exact code.
  const uint32_t half = 32767;
  for (const bool floatImage : {false, true}) {
    Scene scene(kMorph, kWidth, kHeight, Chart, floatImage);
    SetSetup(scene, MorphOf({}));
    scene.harness.Connect(SourceOf(scene, Other, floatImage), "Output", scene.tool, "Morph target");
    // Only the map's alpha carries the fade; its colour channels are 0.
    const Painter map = [](int, int) { return Fx(0, 0, 0, float(32767) / 65535.0f); };
    scene.harness.Connect(SourceOf(scene, map, floatImage), "Output", scene.tool, "Fade map");
    // Lock on: the fade is the warp (0 here), whatever the fade type and the map.
    scene.Set({{"Warp", 0.0}, {"Lock warp and fade", 1.0}, {"Fade Type", 1.0}, {"Under-sample resolution", 1.0}});
    const Held locked = scene.Render(8, 1.0);
    const Held source = SourceImage(floatImage);
    EXPECT_EQ(CompareImages(locked.AsImage(), source.AsImage(), floatImage ? 1e-5 : 1.0), "") << floatImage;
    scene.Set({{"Lock warp and fade", 0.0}});
    const Held mapped = scene.Render(8, 2.0);
    // Every fifth row and third column is checked, so each side of the blue checks is sampled.
    for (int y = 0; y < kHeight; y += 5)
      for (int x = 0; x < kWidth; x += 3) {
        const FltPixel d = Chart(x, y), t = Other(x, y);
        if (floatImage) {
          const float a = float(half) / 65535.0f;
          ExpectPixel(mapped, x, y,
                      Fx(d.R * (1 - a) + t.R * a, d.G * (1 - a) + t.G * a, d.B * (1 - a) + t.B * a,
                         d.A * (1 - a) + t.A * a),
                      1e-5f);
        } else {
          // Float to 16-bit code, rounding half up. For example, 0.5 gives 32767.5 + 0.5 = 32768.
          const auto code = [](float f) { return uint64_t(f * 65535.0f + 0.5f); };
          // Division by 65535 with rounding. For 65535 * 32768 = 2147450880, adding 32768 gives
          // 2^31. That plus its top bits (32768) is shifted down by 16 to give 32768, so a channel
          // of 1 mixed into 0 lands on 32768 / 65535.
          const auto D = [](uint64_t v) { return ((v + 32768) + ((v + 32768) >> 16)) >> 16; };
          // Each side is divided on its own and then the two are summed. The 1e-7 tolerance
          // therefore asks for exactly these 16-bit codes, with both roundings.
          const auto mix = [&](float a, float b) {
            return float(D(code(a) * (65535 - half)) + D(code(b) * half)) / 65535.0f;
          };
          ExpectPixel(mapped, x, y, Fx(mix(d.R, t.R), mix(d.G, t.G), mix(d.B, t.B), mix(d.A, t.A)), 1e-7f);
        }
      }
  }
}

// Each case renders on eight workers and on one, and the two images must match. Float images must
// also stay finite everywhere, including the radius-0 and adherence-0 cases.
TEST(MorphTool, SamePixelsOnOneWorkerAndManyForEveryWarp) {
  struct Case {
    const char* name;
    Settings settings;
  } const cases[] = {
      {"field", {{"Warp Type", 0.0}, {"Warp", 0.7}}},
      {"field sharp", {{"Warp Type", 0.0}, {"Adherence", 0.0}, {"Locality", 15.0}, {"Length Influence", 5.0}}},
      {"radial", {{"Warp Type", 1.0}, {"Radius", 0.2}}},
      {"radial radius 0", {{"Warp Type", 1.0}, {"Radius", 0.0}}},
      {"full resolution", {{"Under-sample resolution", 1.0}, {"Curve subdivisions", 1.0}}},
      {"area filtering", {{"Filtering", 2.0}, {"Edges", 2.0}}},
  };
  for (const bool floatImage : {false, true})
    for (const Case& c : cases) {
      Scene scene(kMorph, kWidth, kHeight, Chart, floatImage);
      SetSetup(scene, Bent());
      scene.harness.Connect(SourceOf(scene, Other, floatImage), "Output", scene.tool, "Morph target");
      scene.Set(c.settings);
      const Held many = scene.Render(8, 1.0);
      const Held one = scene.Render(1, 2.0);
      ASSERT_TRUE(many.AsImage() && one.AsImage()) << c.name;
      EXPECT_EQ(CompareImages(many.AsImage(), one.AsImage()), "") << c.name << " " << floatImage;
      if (floatImage)
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) {
            const FltPixel p = At(many, x, y);
            ASSERT_TRUE(std::isfinite(p.R) && std::isfinite(p.G) && std::isfinite(p.B) && std::isfinite(p.A))
                << c.name << " at " << x << ", " << y;
          }
    }
}

// One point moved right by one pixel (1 / 23) at full rate. Each checked pixel x shows the chart
// at x - 1, on odd columns and every third row.
TEST(MorphTool, ASingleMovedPointShiftsTheImage) {
  Scene scene(kMorph, kWidth, kHeight, Chart, true);
  // One pixel to the right: x units are 1 / (width - 1).
  const float step = 1.0f / (kWidth - 1);
  SetSetup(scene, MorphOf({{{KVector2(0.5f, 0.5f), KVector2(0.5f + step, 0.5f)}}}));
  scene.Set({{"Under-sample resolution", 1.0}});
  const Held out = scene.Render();
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 1; x < kWidth; x += 2) ExpectPixel(out, x, y, Chart(x - 1, y), 1e-4f);
}

// The first curve's flag is turned off, so the two curves differ and the round trip must keep each
// one's own. The test passes when the text of a second save matches the first.
TEST(MorphParameter, SavedAndLoadedValuesAreEqual) {
  // The deleter gives back the reference through Recycle, even when an ASSERT below ends the test
  // early.
  std::unique_ptr<MW_Parameter, void (*)(MW_Parameter*)> value(Bent(), [](MW_Parameter* p) { p->Recycle(); });
  value->specification->FirstCurve()->curved = false;
  Dovado::ScriptVal saved;
  ASSERT_TRUE(value->Save(saved, Dovado::TagList()));
  EXPECT_STREQ(saved.FindKey("Type").GetText(), "Morph");
  // The loaded value is made by the parameter type's registry entry from the saved script value,
  // the same entry checked in MorphEntries.
  Dovado::Object* made = Entry("VessikLantry.VX_MorphParameter").New(saved, Dovado::TagList());
  auto* loaded = dynamic_cast<MW_Parameter*>(made);
  ASSERT_TRUE(loaded);
  Dovado::ScriptVal again;
  loaded->Save(again, Dovado::TagList());
  EXPECT_EQ(Dovado::ScriptValToText(again), Dovado::ScriptValToText(saved));
  EXPECT_EQ(loaded->GetDataType(), Dovado::ID("VessikLantry.VX_MorphParameter"));
  loaded->Recycle();
}

// The keys differ only in point[1]: (0.2, 0.2) at time 0 and (0.6, 0.4) at time 10. Time 5 must
// give (0.4, 0.3), and time 2.5 must give x = 0.2 + 0.25 * 0.4 = 0.3. Both fit a straight blend
// between the keys.
TEST(MorphParameter, KeyframesBlendToMidpoints) {
  Scene scene(kMorph, kWidth, kHeight, Chart, false);
  MW_Parameter* a = MorphOf({{{KVector2(0.2f, 0.2f), KVector2(0.2f, 0.2f)}}});
  MW_Parameter* b = MorphOf({{{KVector2(0.2f, 0.2f), KVector2(0.6f, 0.4f)}}});
  scene.In("Morph Setup")->SetKey(a, 0.0);
  scene.In("Morph Setup")->SetKey(b, 10.0);
  // The test gives back its own references once both keys are set on the input.
  a->Recycle();
  b->Recycle();
  Held mid(scene.In("Morph Setup")->GetValueAt(5.0));
  const auto* m = dynamic_cast<MW_Parameter*>(mid.Get());
  ASSERT_TRUE(m && m->specification && m->specification->FirstCurve());
  const MW_ControlPoint* p = m->specification->FirstCurve()->FirstPoint();
  EXPECT_NEAR(p->point[1].x, 0.4f, 1e-6f);
  EXPECT_NEAR(p->point[1].y, 0.3f, 1e-6f);
  Held quarter(scene.In("Morph Setup")->GetValueAt(2.5));
  const auto* q = dynamic_cast<MW_Parameter*>(quarter.Get());
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->specification->FirstCurve()->FirstPoint()->point[1].x, 0.3f, 1e-6f);
}
