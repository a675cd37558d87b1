#include "KEffectReplaceColor.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>

#include "KColorToolTestSupport.h"
#include "KThreadsToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;
using KThreadsToolTests::RenderEveryWay;

namespace {

constexpr int kHSV = 5;

int32_t Scaled(float v) { return int32_t(double(v) * 65535.0); }

// A free range on every channel, red (or the hue) from low to high, the others all of 0..1.
void FreeRange(KEffectReplaceColor& e, float low, float high, float softness) {
  e.selectionType = KEffectReplaceColor::kFreeRange;
  e.freeRange[0] = KRange(low, high);
  e.freeRange[1] = e.freeRange[2] = KRange(0.0f, 1.0f);
  e.softness = softness;
}

// What AffectInputs answers, by kind: visibility and values by target id.
struct Answer {
  std::map<uint32_t, bool> shown;
  std::map<uint32_t, float> values;
  int count = 0;
};

Answer Affect(KEffectReplaceColor& e, const char* id, float v) {
  KParameterValue value;
  value.value = v;
  value.number = int(v + 0.5f);
  std::unique_ptr<KMessageList> messages(e.AffectInputs(IdOf(id), value));
  Answer a;
  for (const KMessage* m = messages->First(); m; m = m->Next(), ++a.count) {
    if (m->type == KMT_Visible) a.shown[m->id] = m->value.number > 0;
    if (m->type == KMT_Value) a.values[m->id] = m->value.value;
  }
  return a;
}

}  // namespace

TEST(KEffectReplaceColorTest, DeclaresCorrectionAndSelection) {
  KEffectReplaceColor e;
  const std::vector<std::string> none;
  ExpectDeclarations(
      e, {
             {"Correction", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, none},
             {"Red Correction", "CoRe", KPT_Float, KCT_Slider, 0, &e.correction[0], 0, -1, 1, none},
             {"Green Correction", "CoGr", KPT_Float, KCT_Slider, 0, &e.correction[1], 0, -1, 1, none},
             {"Blue Correction", "CoBl", KPT_Float, KCT_Slider, 0, &e.correction[2], 0, -1, 1, none},
             {"Alpha Correction", "CoAl", KPT_Float, KCT_Slider, 0, &e.correction[3], 0, -1, 1, none},
             {"Match source to destination", "CoMa", KPT_None, KCT_Button, kNotify, nullptr, 0, 0, 0, none},
             {"Source Color", "CoSR", KPT_Color, KCT_Color, kNotify, &e.sourceColor, 0, 0, 0, none},
             {"Destination Color", "CoDR", KPT_Color, KCT_Color, kNotify, &e.destinationColor, 0, 0, 0, none},
             {"Selection", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, none},
             {"Type", "SeTy", KPT_Int, KCT_List, kNotify, &e.selectionType, 0, 0, 0,
              {"Around source color", "Free range"}},
             {"Lock range for all channels", "SeLR", KPT_Bool, KCT_Checkbox, kNotify, &e.lockRange, 1, 0, 0, none},
             {"Lock Softness For All Channels", "SeLS", KPT_Bool, KCT_Checkbox, kNotify, &e.lockSoftness, 1, 0, 0,
              none},
             {"Red Low", "SeRL", KPT_Range, KCT_Range, 0, &e.freeRange[0], 0, 0, 1, {"Red High"}},
             {"Red Range", "SeRR", KPT_Float, KCT_Slider, 0, &e.range[0], 0.1f, 0, 1, none},
             {"Red Softness", "SeRS", KPT_Float, KCT_Slider, kSoftMax, &e.channelSoftness[0], 0.1f, 0, 0.5f, none},
             {"Green Low", "SeGL", KPT_Range, KCT_Range, 0, &e.freeRange[1], 0, 0, 1, {"Green High"}},
             {"Green Range", "SeGR", KPT_Float, KCT_Slider, 0, &e.range[1], 0.1f, 0, 1, none},
             {"Green Softness", "SeGS", KPT_Float, KCT_Slider, kSoftMax, &e.channelSoftness[1], 0.1f, 0, 0.5f,
              none},
             {"Blue Low", "SeBL", KPT_Range, KCT_Range, 0, &e.freeRange[2], 0, 0, 1, {"Blue High"}},
             {"Blue Range", "SeBR", KPT_Float, KCT_Slider, 0, &e.range[2], 0.1f, 0, 1, none},
             {"Blue Softness", "SeBS", KPT_Float, KCT_Slider, kSoftMax, &e.channelSoftness[2], 0.1f, 0, 0.5f, none},
             {"Softness", "SeSo", KPT_Float, KCT_Slider, kSoftMax, &e.softness, 0.1f, 0, 0.5f, none},
             {"Invert Selection", "SeIn", KPT_Bool, KCT_Checkbox, 0, &e.invertSelection, 0, 0, 0, none},
             {"Alpha Output", "SeAl", KPT_Int, KCT_List, 0, &e.alphaOutput, 0, 0, 0, {"Processed alpha", "Selection"}},
             {"Set Selection Around Source Color", "SeSb", KPT_None, KCT_Button, kNotify, nullptr, 0, 0, 0, none},
             {"Selection Width On Setting With Button Above", "SeWi", KPT_Float, KCT_Slider, kNotify,
              &e.selectionWidth, 0.1f, 0, 1, none},
             {"Set Selection To Full Range", "SeFb", KPT_None, KCT_Button, kNotify, nullptr, 0, 0, 0, none},
             {"", "", KPT_Standard, KCT_Standard, 0, &e.colorSpace, 0, 0, 0, none},
             {"", "", KPT_Standard, KCT_Standard, 0, &e.channels, 1, 0, 0, none},
         });
  const KParameter* p = e.FirstParameter();
  while (p && p->Id() != KId("CoSR")) p = p->Next();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ids[3], KId("CoSA"));
  EXPECT_EQ(p->Next()->ids[1], KId("CoDG"));
  while (p && p->Id() != KId("SeRL")) p = p->Next();
  EXPECT_EQ(p->ids[1], KId("SeRH"));
  EXPECT_EQ(e.StepCount(), 4);
  EXPECT_EQ(e.ProcessType(), 7);
}

TEST(KEffectReplaceColorTest, MenuTexts) {
  ExpectMenuTexts<KEffectReplaceColor>("Talvix\\Image Color", "Rpl", "Replace Color",
                                       "This color correcting tool replaces a certain color range with another");
}

// Red from 0.4 to 0.6 with softness 0.1, green and blue inside their ranges: the soft edge falls
// linearly to nothing over the softness.
TEST(KEffectReplaceColorTest, SoftEdgesOfTheRange) {
  KEffectReplaceColor e;
  FreeRange(e, 0.4f, 0.6f, 0.1f);
  e.correction[0] = 0.1f;
  ASSERT_TRUE(e.Init(nullptr));
  const struct {
    float red, w;
  } cases[] = {{0.35f, 0.5f}, {0.3f, 0.0f}, {0.1f, 0.0f}, {0.4f, 1.0f}, {0.5f, 1.0f},
               {0.6f, 1.0f},  {0.65f, 0.5f}, {0.7f, 0.0f}, {1.0f, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(e.Selection(Scaled(c.red), 30000, 30000), c.w, 2e-4f) << c.red;

  // A hard edge: softness 0 selects the range and nothing beside it.
  e.softness = 0.0f;
  ASSERT_TRUE(e.Init(nullptr));
  EXPECT_EQ(e.Selection(Scaled(0.399f), 30000, 30000), 0.0f);
  EXPECT_EQ(e.Selection(Scaled(0.45f), 30000, 30000), 1.0f);
}

// The hue of HSV is circular: a hue range of 0.95 to 1.0 with softness 0.1 reaches hue 0.02
// through 1.0, and a correction of 0.2 carries that hue to 0.22.
TEST(KEffectReplaceColorTest, HueWrapsAroundTheCircle) {
  KEffectReplaceColor e;
  e.colorSpace = kHSV;
  FreeRange(e, 0.95f, 1.0f, 0.1f);
  e.correction[0] = 0.2f;
  ASSERT_TRUE(e.Init(nullptr));
  EXPECT_TRUE(e.circular[0]);
  EXPECT_FALSE(e.circular[1] || e.circular[2]);
  EXPECT_NEAR(e.Selection(Scaled(0.02f), 65535, 65535), 0.8f, 2e-4f);
  EXPECT_NEAR(e.Selection(Scaled(0.9f), 65535, 65535), 0.5f, 2e-4f);
  EXPECT_EQ(e.Selection(Scaled(0.5f), 65535, 65535), 0.0f);

  // The whole request on both depths: pure red shifted a fiftieth of a turn toward yellow.
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source = MakeImage(3, 2, depth);
    SetAll(*source, Fx(1.0f, 0.12f, 0.0f, 1.0f));
    source->SetPixel(1, 1, Fx(1.0f, 0.0f, 1.0f, 1.0f));  // hue 5/6: beyond the soft edge
    source->SetPixel(2, 1, Fx(1.0f, 0.0f, 0.6f, 1.0f));  // hue 0.9: half selected
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    // Selected by 0.8 at hue 0.22 = (0.68, 1, 0), over the source by the rest.
    ExpectPixel(*out, 0, 0, KColor(0.744f, 0.824f, 0.0f, 0.84f), 2e-3f);
    ExpectPixel(*out, 1, 1, KColor(1.0f, 0.0f, 1.0f, 1.0f), 1e-6f);
    // Hue 0.9 + 0.2 wraps to 0.1 = (1, 0.6, 0), over (1, 0, 0.6) by half.
    ExpectPixel(*out, 2, 1, KColor(1.0f, 0.3f, 0.3f, 0.75f), 2e-3f);
  }
}

// The integer blend forms each product with the rounded division; the worked pixel is half
// selected at red 0.35.
TEST(KEffectReplaceColorTest, IntegerBlendAndAlphaOutputs) {
  KEffectReplaceColor e;
  FreeRange(e, 0.4f, 0.6f, 0.1f);
  e.correction[0] = 0.1f;
  std::unique_ptr<KImage> source = MakeImage(2, 1, Depth::Int16);
  source->SetPixel(0, 0, Px(22937, 30000, 30000, 65535));
  source->SetPixel(1, 0, Px(32768, 30000, 30000, 40000));
  {
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    const Dovado::Pixel p = ReadInt(*out, 0, 0);
    EXPECT_EQ(p.R, 26213u);
    EXPECT_EQ(p.G, 30000u);
    EXPECT_EQ(p.B, 30000u);
    // w times w plus the rest of the source alpha.
    EXPECT_EQ(p.A, 49151u);
    const Dovado::Pixel q = ReadInt(*out, 1, 0);
    EXPECT_EQ(q.R, 32768u + 6553u);
    EXPECT_EQ(q.A, 65535u);
  }
  e.alphaOutput = KEffectReplaceColor::kSelection;
  {
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    EXPECT_EQ(ReadInt(*out, 0, 0).A, 32762u);
    EXPECT_EQ(ReadInt(*out, 1, 0).A, 65535u);
  }
  e.invertSelection = true;
  {
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    EXPECT_EQ(ReadInt(*out, 0, 0).A, 32772u);
    EXPECT_EQ(ReadInt(*out, 1, 0).A, 0u);
    EXPECT_EQ(ReadInt(*out, 1, 0).R, 32768u);
  }
  // The float path blends the same working pixel in floats.
  e.invertSelection = false;
  e.alphaOutput = KEffectReplaceColor::kProcessedAlpha;
  std::unique_ptr<KImage> floats = MakeImage(1, 1, Depth::Float32);
  floats->SetPixel(0, 0, Px(22937, 30000, 30000, 65535));
  const Dovado::FltPixel f = ReadFloat(*RenderEveryWay(e, *floats), 0, 0);
  EXPECT_NEAR(f.R, 26213.0f / 65535.0f, 2e-5f);
  EXPECT_NEAR(f.G, 30000.0f / 65535.0f, 2e-5f);
  EXPECT_NEAR(f.A, 49151.0f / 65535.0f, 2e-5f);
}

// Without corrections the tool changes nothing with "Processed alpha" and passes the image
// through; with "Selection" the alpha becomes the mask.
TEST(KEffectReplaceColorTest, NoCorrectionsPassThroughUnlessTheSelectionIsWanted) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source = PatternImage(depth);
    KEffectReplaceColor e;
    FreeRange(e, 0.2f, 0.5f, 0.05f);
    EXPECT_FALSE(e.Init(nullptr));
    const std::unique_ptr<KImage> same = RenderEveryWay(e, *source);
    EXPECT_TRUE(SamePixels(*same, *source));

    e.alphaOutput = KEffectReplaceColor::kSelection;
    EXPECT_TRUE(e.Init(nullptr));
    const std::unique_ptr<KImage> mask = RenderEveryWay(e, *source);
    for (int y = 0; y < source->height; ++y)
      for (int x = 0; x < source->width; ++x) {
        const Dovado::Pixel s = ReadInt(*source, x, y);
        const float expected = e.Selection(int32_t(s.R), int32_t(s.G), int32_t(s.B));
        EXPECT_NEAR(ReadFloat(*mask, x, y).A, expected, 2e-5f) << x << "," << y;
      }
  }
}

// Around the source colour: the range is the source channel plus and minus the red range, or
// each channel's own range when the lock is off.
TEST(KEffectReplaceColorTest, RangesAroundTheSourceColour) {
  KEffectReplaceColor e;
  e.sourceColor = KColor(0.5f, 0.2f, 0.8f, 1.0f);
  e.range[0] = 0.1f;
  e.range[1] = 0.3f;
  e.range[2] = 0.05f;
  e.correction[2] = 0.5f;
  ASSERT_TRUE(e.Init(nullptr));
  EXPECT_EQ(e.low[1], Scaled(0.2f - 0.1f));
  EXPECT_EQ(e.high[2], Scaled(0.8f + 0.1f));
  e.lockRange = false;
  ASSERT_TRUE(e.Init(nullptr));
  EXPECT_EQ(e.low[1], Scaled(0.2f - 0.3f));
  EXPECT_EQ(e.high[2], Scaled(0.8f + 0.05f));
  // Unlocked softness is per channel.
  e.lockSoftness = false;
  e.channelSoftness[2] = 0.25f;
  ASSERT_TRUE(e.Init(nullptr));
  EXPECT_EQ(e.soft[2], Scaled(0.25f));
  EXPECT_EQ(e.soft[0], Scaled(0.1f));
}

// Typed values the sliders would not allow, and values that are not numbers: the request never
// overflows, and a setting that is not a number passes the image through.
TEST(KEffectReplaceColorTest, BadSettingsFailSafe) {
  std::unique_ptr<KImage> source = PatternImage(Depth::Int16);
  {
    KEffectReplaceColor e;
    FreeRange(e, 0.2f, 0.5f, kNaN);
    e.correction[0] = 0.5f;
    EXPECT_FALSE(e.Init(nullptr));
    EXPECT_TRUE(SamePixels(*RenderEveryWay(e, *source), *source));
  }
  {
    KEffectReplaceColor e;
    e.correction[1] = kNaN;
    EXPECT_FALSE(e.Init(nullptr));
  }
  {
    // A softness beyond any range selects about everything, softly.
    KEffectReplaceColor e;
    FreeRange(e, 0.5f, 0.5f, 1e30f);
    e.correction[0] = 0.5f;
    ASSERT_TRUE(e.Init(nullptr));
    EXPECT_GT(e.Selection(0, 0, 0), 0.99f);
    EXPECT_LE(e.Selection(0, 0, 0), 1.0f);
  }
  {
    // Corrections and ranges beyond their sliders stop at the sliders' ends.
    KEffectReplaceColor e;
    e.sourceColor = KColor(0.5f, 0.5f, 0.5f, 1.0f);
    e.range[0] = 1e30f;
    e.correction[0] = 1e30f;
    e.correction[1] = -std::numeric_limits<float>::infinity();
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    for (int y = 0; y < source->height; ++y)
      for (int x = 0; x < source->width; ++x) {
        ASSERT_EQ(ReadInt(*out, x, y).R, 65535u) << x << "," << y;
        ASSERT_EQ(ReadInt(*out, x, y).G, 0u) << x << "," << y;
      }
  }
}

// Input changes: the type shows either the free range or the range around the source, the locks
// show the shared or the per-channel sliders.
TEST(KEffectReplaceColorTest, AffectInputsShowsWhatTheSelectionUses) {
  KEffectReplaceColor e;
  const Answer free = Affect(e, "SeTy", 1.0f);
  for (const char* id : {"SeRL", "SeRH", "SeGL", "SeGH", "SeBL", "SeBH", "SeSb", "SeWi"})
    EXPECT_TRUE(free.shown.at(IdOf(id))) << id;
  for (const char* id : {"SeLR", "SeRR", "SeGR", "SeBR"})
    EXPECT_FALSE(free.shown.at(IdOf(id))) << id;

  // Unlocking the range shows green and blue only around the source colour.
  EXPECT_FALSE(Affect(e, "SeLR", 0.0f).shown.at(KId("SeGR")));
  const Answer around = Affect(e, "SeTy", 0.0f);
  EXPECT_TRUE(around.shown.at(KId("SeGR")));
  EXPECT_TRUE(around.shown.at(KId("SeBR")));
  EXPECT_TRUE(around.shown.at(KId("SeRR")));
  EXPECT_FALSE(around.shown.at(KId("SeRL")));
  EXPECT_FALSE(Affect(e, "SeLR", 1.0f).shown.at(KId("SeBR")));

  const Answer ownSoftness = Affect(e, "SeLS", 0.0f);
  EXPECT_FALSE(ownSoftness.shown.at(KId("SeSo")));
  EXPECT_TRUE(ownSoftness.shown.at(KId("SeRS")));
  EXPECT_TRUE(ownSoftness.shown.at(KId("SeBS")));
  const Answer sharedSoftness = Affect(e, "SeLS", 1.0f);
  EXPECT_TRUE(sharedSoftness.shown.at(KId("SeSo")));
  EXPECT_FALSE(sharedSoftness.shown.at(KId("SeGS")));

  // Inputs without a reaction answer nothing.
  EXPECT_EQ(Affect(e, "CoRe", 0.3f).count, 0);
  EXPECT_EQ(Affect(e, "SeIn", 1.0f).count, 0);
}

// The buttons work from the colours and width as last changed, converted into the colour space
// of the last request.
TEST(KEffectReplaceColorTest, ButtonsSetCorrectionsAndRanges) {
  KEffectReplaceColor e;
  const struct {
    const char* id;
    float v;
  } colours[] = {{"CoSR", 1.0f}, {"CoSG", 0.0f}, {"CoSB", 0.0f}, {"CoDR", 0.0f}, {"CoDG", 1.0f}, {"CoDB", 0.5f}};
  for (const auto& c : colours) EXPECT_EQ(Affect(e, c.id, c.v).count, 0);
  EXPECT_EQ(Affect(e, "CoMa", 0.0f).count, 0) << "a release is no press";

  const Answer match = Affect(e, "CoMa", 1.0f);
  EXPECT_FLOAT_EQ(match.values.at(KId("CoRe")), -1.0f);
  EXPECT_FLOAT_EQ(match.values.at(KId("CoGr")), 1.0f);
  EXPECT_FLOAT_EQ(match.values.at(KId("CoBl")), 0.5f);

  Affect(e, "SeWi", 0.25f);
  const Answer around = Affect(e, "SeSb", 1.0f);
  EXPECT_FLOAT_EQ(around.values.at(KId("SeRL")), 0.75f);
  EXPECT_FLOAT_EQ(around.values.at(KId("SeRH")), 1.25f);
  EXPECT_FLOAT_EQ(around.values.at(KId("SeGL")), -0.25f);
  EXPECT_FLOAT_EQ(around.values.at(KId("SeBH")), 0.25f);

  // In HSV red has hue 0 and the destination's green-cyan 5/12 of a turn.
  e.colorSpace = kHSV;
  const Answer hsv = Affect(e, "CoMa", 1.0f);
  EXPECT_NEAR(hsv.values.at(KId("CoRe")), 5.0f / 12.0f, 1e-4f);
  EXPECT_NEAR(hsv.values.at(KId("CoGr")), 0.0f, 1e-4f);

  const Answer full = Affect(e, "SeFb", 1.0f);
  EXPECT_EQ(full.count, 9);
  for (const char* id : {"SeRL", "SeGL", "SeBL"}) EXPECT_EQ(full.values.at(IdOf(id)), 0.0f);
  for (const char* id : {"SeRH", "SeGH", "SeBH", "SeRR", "SeGR", "SeBR"})
    EXPECT_EQ(full.values.at(IdOf(id)), 1.0f);
}

// "Set Selection To Full Range" followed by "Free range" selects every pixel, in every colour
// space, and the result is the same however the rows are spread.
TEST(KEffectReplaceColorTest, FullFreeRangeSelectsEverything) {
  for (int space = 0; space <= 7; ++space)
    for (const Depth depth : {Depth::Int16, Depth::Float32}) {
      SCOPED_TRACE(std::to_string(space) + " " + DepthName(depth));
      KEffectReplaceColor e;
      e.colorSpace = space;
      FreeRange(e, 0.0f, 1.0f, 0.1f);
      e.alphaOutput = KEffectReplaceColor::kSelection;
      std::unique_ptr<KImage> source = PatternImage(depth);
      const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
      for (int y = 0; y < source->height; ++y)
        for (int x = 0; x < source->width; ++x) ASSERT_EQ(ReadInt(*out, x, y).A, 65535u) << x << "," << y;
    }
}
