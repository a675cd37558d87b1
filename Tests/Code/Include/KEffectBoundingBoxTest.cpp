#include "KEffectBoundingBox.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KColorToolTestSupport.h"
#include "KThreadsToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;
using KThreadsToolTests::RenderEveryWay;

namespace {

constexpr int kAlpha = 3;

// The output's alpha as fractions, row by row from the bottom: the readable form of a box.
std::string AlphaRows(const KImage& image, int x0, int x1, int y0, int y1) {
  std::string text;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) text += std::to_string(int(ReadFloat(image, x, y).A * 100.0f + 0.5f)) + " ";
    text += "/ ";
  }
  return text;
}

bool FullyTransparent(const KImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Dovado::FltPixel p = ReadFloat(image, x, y);
      if (p.R != 0.0f || p.G != 0.0f || p.B != 0.0f || p.A != 0.0f) return false;
    }
  return true;
}

// Pixels (x, y) of value z in every channel on a transparent image.
std::unique_ptr<KImage> Spots(int width, int height, Depth depth, std::initializer_list<KVector3> spots) {
  std::unique_ptr<KImage> image = MakeImage(width, height, depth);
  for (const KVector3& s : spots) image->SetPixel(int(s.x), int(s.y), Fx(s.z, s.z, s.z, s.z));
  return image;
}

// The edge pixels of the box found; an empty box has left past right and bottom past top.
void ExpectBox(const KEffectBoundingBox& e, int left, int right, int bottom, int top) {
  EXPECT_EQ(e.box.left, left);
  EXPECT_EQ(e.box.right, right);
  EXPECT_EQ(e.box.bottom, bottom);
  EXPECT_EQ(e.box.top, top);
}

// Values scattered over every channel inside a frame of transparent pixels.
std::unique_ptr<KImage> Scattered(int width, int height, Depth depth) {
  std::unique_ptr<KImage> image = MakeImage(width, height, depth);
  for (int y = 3; y < height - 4; ++y)
    for (int x = 5; x < width - 6; ++x) {
      auto v = [&](uint32_t salt) { return ((uint32_t(x * 73 + y * 1009) + salt) * 2654435761u >> 12) & 0xFFFFu; };
      image->SetPixel(x, y, Px(v(1), v(2), v(3), v(4)));
    }
  return image;
}

}  // namespace

TEST(KEffectBoundingBoxTest, DeclaresChannelThresholdLockExtendsAndColour) {
  KEffectBoundingBox e;
  ExpectDeclarations(
      e, {
             {"Bounding Box", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
             {"Channel", "Chan", KPT_Int, KCT_Buttons, 0, &e.channel, 4, 0, 0,
              {"Red", "Green", "Blue", "Alpha", "Lumin."}},
             {"Threshold", "Thre", KPT_Float, KCT_Slider, 0, &e.threshold, 0.01f, 0, 1, {}},
             {"Lock", "Lock", KPT_Int, KCT_Buttons, 0x1, &e.lock, 0, 0, 0, {"All Sides", "Vert./Horiz.", "None"}},
             {"Extend Left", "PixL", KPT_Float, KCT_Slider, kSoftMinMax, &e.extendLeft, 0, -0.05f, 0.1f, {}},
             {"Extend Right", "PixR", KPT_Float, KCT_Slider, kSoftMinMax, &e.extendRight, 0, -0.05f, 0.1f, {}},
             {"Extend Top", "PixT", KPT_Float, KCT_Slider, kSoftMinMax, &e.extendTop, 0, -0.05f, 0.1f, {}},
             {"Extend Bottom", "PixB", KPT_Float, KCT_Slider, kSoftMinMax, &e.extendBottom, 0, -0.05f, 0.1f, {}},
             {"Color", "ColR", KPT_Color, KCT_Color, 0, &e.color, 0, 0, 0, {}},
         });
  EXPECT_EQ(e.StepCount(), 3);
  EXPECT_EQ(e.ProcessType(), 7);
  ExpectMenuTexts<KEffectBoundingBox>("Talvix\\Image", "BBox", "Bounding Box", "Bounding Box");
}

// A single opaque pixel in the alpha channel is a one-pixel box of the full colour.
TEST(KEffectBoundingBoxTest, SinglePixelIsAOnePixelBox) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source = Spots(40, 30, depth, {KVector3(10, 20, 1)});
    KEffectBoundingBox e;
    e.channel = kAlpha;
    e.color = KColor(0.25f, 0.5f, 0.75f, 1.0f);
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    ExpectBox(e, 10, 10, 20, 20);
    const Dovado::FltPixel p = ReadFloat(*out, 10, 20);
    EXPECT_NEAR(p.R, 0.25f, 1e-4f);
    EXPECT_NEAR(p.G, 0.5f, 1e-4f);
    EXPECT_NEAR(p.B, 0.75f, 1e-4f);
    EXPECT_EQ(p.A, 1.0f);
    out->SetPixel(10, 20, Fx(0, 0, 0, 0));
    EXPECT_TRUE(FullyTransparent(*out));
  }
}

// The strongest value of an edge column weighs that column; moving the edge out by the missing
// fraction covers it fully.
TEST(KEffectBoundingBoxTest, EdgeCoverageAndSubPixelExtend) {
  const int width = 20;
  const std::initializer_list<KVector3> spots = {KVector3(5, 2, 0.4f), KVector3(5, 3, 0.2f), KVector3(6, 2, 1),
                                                 KVector3(8, 3, 1)};
  std::unique_ptr<KImage> source = Spots(width, 6, Depth::Float32, spots);
  KEffectBoundingBox e;
  e.channel = kAlpha;
  e.lock = KEffectBoundingBox::kNone;
  const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
  EXPECT_EQ(AlphaRows(*out, 4, 9, 1, 4), "0 0 0 0 0 0 / 0 40 100 100 100 0 / 0 40 100 100 100 0 / 0 0 0 0 0 0 / ");

  e.extendLeft = 0.6f / width;
  const std::unique_ptr<KImage> covered = RenderEveryWay(e, *source);
  EXPECT_EQ(AlphaRows(*covered, 4, 9, 2, 2), "0 100 100 100 100 0 / ");
  // Moving further adds the next column in part.
  e.extendLeft = 1.1f / width;
  const std::unique_ptr<KImage> further = RenderEveryWay(e, *source);
  EXPECT_EQ(AlphaRows(*further, 3, 6, 2, 2), "0 50 100 100 / ");
}

// "All Sides" grows every side by the extend times the width, top and bottom too; a shrink larger
// than the box empties it.
TEST(KEffectBoundingBoxTest, LockedExtendsUseTheWidthAsUnit) {
  std::unique_ptr<KImage> source = Spots(1000, 60, Depth::Int16, {KVector3(500, 30, 1), KVector3(501, 31, 1)});
  KEffectBoundingBox e;
  e.channel = kAlpha;
  e.extendLeft = 0.01f;
  const std::unique_ptr<KImage> grown = RenderEveryWay(e, *source);
  // The far edges land on whole positions: their pixels are covered by nothing.
  ExpectBox(e, 490, 512, 20, 42);
  EXPECT_EQ(ReadInt(*grown, 490, 20).A, 65535u);
  EXPECT_EQ(ReadInt(*grown, 511, 41).A, 65535u);
  EXPECT_EQ(ReadInt(*grown, 489, 20).A, 0u);
  EXPECT_EQ(ReadInt(*grown, 512, 41).A, 0u);
  EXPECT_EQ(ReadInt(*grown, 500, 19).A, 0u);

  e.lock = KEffectBoundingBox::kVerticalHorizontal;
  e.extendLeft = 0.002f;
  e.extendTop = -0.0005f;
  RenderEveryWay(e, *source);
  ExpectBox(e, 498, 504, 30, 31);
  EXPECT_NEAR(e.box.topCoverage, 0.5f, 1e-4f);
  EXPECT_NEAR(e.box.bottomCoverage, 0.5f, 1e-4f);

  e.lock = KEffectBoundingBox::kAllSides;
  e.extendLeft = -0.0015f;
  EXPECT_TRUE(FullyTransparent(*RenderEveryWay(e, *source)));
}

// When no pixel reaches the threshold the box keeps its empty start and the output is fully
// transparent; only extends that together exceed the image's size make a box of the start.
TEST(KEffectBoundingBoxTest, NothingReachesTheThreshold) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    std::unique_ptr<KImage> source = Spots(100, 50, depth, {KVector3(3, 4, 0.3f)});
    KEffectBoundingBox e;
    e.channel = kAlpha;
    e.threshold = 0.5f;
    EXPECT_TRUE(FullyTransparent(*RenderEveryWay(e, *source)));
    ExpectBox(e, 100, -1, 50, -1);

    e.extendLeft = 0.1f;
    EXPECT_TRUE(FullyTransparent(*RenderEveryWay(e, *source)));

    // Left from 100 + 1 - 62.5 and right from -1 + 62.5, each half covered; every row.
    e.lock = KEffectBoundingBox::kVerticalHorizontal;
    e.extendLeft = 0.625f;
    e.extendTop = 0.625f;
    const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
    EXPECT_EQ(e.box.left, 38);
    EXPECT_EQ(e.box.right, 61);
    EXPECT_EQ(AlphaRows(*out, 36, 40, 0, 0), "0 0 50 100 100 / ");
    EXPECT_EQ(AlphaRows(*out, 59, 63, 49, 49), "100 100 50 0 0 / ");
  }
}

// The rows searched on many workers give the box of one search in row order, whichever channel
// chooses the pixels (the luminance truncated on integer images).
TEST(KEffectBoundingBoxTest, RowSearchMatchesThePixelByPixelSearch) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    std::unique_ptr<KImage> source = Scattered(37, 23, depth);
    for (int channel = 0; channel <= 4; ++channel) {
      SCOPED_TRACE(std::string(DepthName(depth)) + " channel " + std::to_string(channel));
      KEffectBoundingBox e;
      e.channel = channel;
      e.threshold = 0.9f;
      RenderEveryWay(e, *source);
      KEffectBoundingBox serial;
      serial.channel = channel;
      serial.threshold = 0.9f;
      serial.Init(source.get());
      for (int y = 0; y < source->height; ++y)
        for (int x = 0; x < source->width; ++x) {
          const Dovado::FltPixel f = ReadFloat(*source, x, y);
          const float values[4] = {f.R, f.G, f.B, f.A};
          float v = channel < 4 ? values[channel] : 0.299f * f.R + 0.587f * f.G + 0.114f * f.B;
          if (channel == 4 && depth == Depth::Int16)
            v = float(PixelChannelValue(ReadInt(*source, x, y), 4)) / 65535.0f;
          serial.AddValue(x, y, v);
        }
      const KEffectBoundingBox::Box &a = e.box, &b = serial.box;
      EXPECT_GE(a.right, a.left);
      EXPECT_EQ(a.left, b.left);
      EXPECT_EQ(a.right, b.right);
      EXPECT_EQ(a.bottom, b.bottom);
      EXPECT_EQ(a.top, b.top);
      EXPECT_EQ(a.leftCoverage, b.leftCoverage);
      EXPECT_EQ(a.rightCoverage, b.rightCoverage);
      EXPECT_EQ(a.bottomCoverage, b.bottomCoverage);
      EXPECT_EQ(a.topCoverage, b.topCoverage);
    }
  }
}

// Values that are not numbers or beyond any image leave the request safe: a coverage above 1
// weighs like 1, an extend that is not a number leaves its side, a huge one reaches the border.
TEST(KEffectBoundingBoxTest, BadValuesFailSafe) {
  std::unique_ptr<KImage> source = Spots(30, 20, Depth::Float32, {KVector3(10, 5, 3.0f), KVector3(12, 7, 1.0f)});
  KEffectBoundingBox e;
  e.channel = kAlpha;
  e.lock = KEffectBoundingBox::kNone;
  const std::unique_ptr<KImage> bright = RenderEveryWay(e, *source);
  EXPECT_EQ(ReadFloat(*bright, 10, 5).A, 1.0f);

  e.extendLeft = std::numeric_limits<float>::quiet_NaN();
  e.extendRight = 1e30f;
  e.extendTop = std::numeric_limits<float>::infinity();
  e.extendBottom = std::numeric_limits<float>::infinity();
  const std::unique_ptr<KImage> out = RenderEveryWay(e, *source);
  EXPECT_EQ(e.box.left, 10);
  EXPECT_EQ(ReadFloat(*out, 9, 7).A, 0.0f);
  EXPECT_EQ(ReadFloat(*out, 29, 19).A, 1.0f);
  EXPECT_EQ(ReadFloat(*out, 10, 0).A, 1.0f);

  int edge = 5;
  float coverage = 0.5f;
  KEffectBoundingBox::Offset(edge, coverage, std::numeric_limits<float>::quiet_NaN(), true);
  EXPECT_EQ(edge, 5);
  EXPECT_EQ(coverage, 0.5f);
  KEffectBoundingBox::Offset(edge, coverage, -std::numeric_limits<float>::max(), true);
  EXPECT_LT(edge, -1000000);
}

// The lock shows the extends it leaves free and names the shared ones.
TEST(KEffectBoundingBoxTest, LockShowsAndRenamesExtends) {
  struct Case {
    int lock;
    bool top, rightAndBottom;
    std::vector<std::pair<std::string, std::string>> names;
  };
  const Case cases[] = {
      {0, false, false, {{"PixL", "Extend"}}},
      {1, true, false, {{"PixL", "Extend Left/Right"}, {"PixT", "Extend Top/Bottom"}}},
      {2, true, true, {{"PixL", "Extend Left"}, {"PixT", "Extend Top"}, {"PixR", "Extend Right"},
                       {"PixB", "Extend Bottom"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    KEffectBoundingBox e;
    KParameterValue value;
    value.number = c.lock;
    value.value = float(c.lock);
    std::unique_ptr<KMessageList> messages(e.AffectInputs(KId("Lock"), value));
    std::map<uint32_t, bool> shown;
    std::vector<std::pair<std::string, std::string>> names;
    for (const KMessage* m = messages->First(); m; m = m->Next()) {
      if (m->type == KMT_Visible) shown[m->id] = m->value.number > 0;
      if (m->type == KMT_Name) {
        const uint32_t id = m->id;
        const char text[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
        names.emplace_back(text, m->value.text.Get());
      }
    }
    EXPECT_EQ(shown.at(KId("PixT")), c.top);
    EXPECT_EQ(shown.at(KId("PixR")), c.rightAndBottom);
    EXPECT_EQ(shown.at(KId("PixB")), c.rightAndBottom);
    EXPECT_EQ(names, c.names);
  }
  // No other input has a reaction.
  KEffectBoundingBox e;
  for (const KParameter* p = e.FirstParameter(); p; p = p->Next()) {
    if (p->Id() == KId("Lock")) continue;
    KParameterValue value;
    value.number = 1;
    std::unique_ptr<KMessageList> messages(e.AffectInputs(p->Id(), value));
    EXPECT_TRUE(messages->Empty()) << LabelOf(*p);
  }
}
