// The effect root, the kind bases and the messages effects answer with.
#include "KEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KData.h"
#include "KEffectColor.h"
#include "KEffectData.h"
#include "KEffectDataCreate.h"
#include "KEffectNumber.h"
#include "KEffectPixel.h"
#include "KEffectPosition.h"
#include "KEffectText.h"
#include "KEffectThreads.h"
#include "KEffectWarp.h"
#include "KImage.h"
#include "KImageTestSupport.h"

namespace {

// A minimal root effect: only the process type is overridden, so every other answer read below is
// the root's default.
class Bare : public KEffect {
 public:
  int ProcessType() override { return 8; }
};

// One minimal subclass per kind base, each supplying at most F, so the outputs and process types
// seen are the base's own.
class Copy : public KEffectColor {
 public:
  KColor F(const KColor& c) override { return c; }
};
class Shift : public KEffectWarp {
 public:
  bool F(KVector2& s, const KVector2& d) override {
    s = d;
    return true;
  }
};
class Pixel : public KEffectPixel {
 public:
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }
};
class Position : public KEffectPosition {
 public:
  Dovado::Pixel F(Dovado::Pixel& p, KVector2&) override { return p; }
};
class Threads : public KEffectThreads {
 public:
  void F(int, int, KImage*, KImage*) override {}
};
class Number : public KEffectNumber {};
class Text : public KEffectText {};

// Counts FData calls, so the test can tell that each ProcessData asks for a new data set.
class Made : public KEffectDataCreate {
 public:
  KData* FData() override {
    ++made;
    return new KData(0);
  }
  int made = 0;
};

}  // namespace

TEST(KEffectTest, BaseAnswersEveryQuestionWithItsDefault) {
  Bare e;
  for (const KProcessFlag f : {KPF_Source, KPF_Resize, KPF_Velocity, KPF_ImageOptional}) EXPECT_FALSE(e.GetFlag(f));
  int w = 7, h = 8;
  float xs = 0.5f, ys = 2.0f;
  // GetResize answers false; the sums and products checked after it hold for the values passed in
  // (7 + 8 = 15, 0.5 × 2 = 1).
  EXPECT_FALSE(e.GetResize(2, w, h, xs, ys));
  EXPECT_EQ(w + h, 15);
  EXPECT_EQ(xs * ys, 1.0f);
  // Codes -1 to 14 are swept: codes 4, 6, 7 and 8 default to 1, and every other code in the range
  // defaults to 0.
  for (int code = -1; code <= 14; ++code) {
    const bool one = code == 4 || code == 6 || code == 7 || code == 8;
    EXPECT_EQ(e.Default(KParameterStandard(code)), one ? 1.0f : 0.0f) << code;
  }
  EXPECT_TRUE(e.Init(nullptr));
  float times[2] = {-1.0f, -1.0f};
  // One input time is reported, and a times array passed in is left untouched, so times[0] stays
  // at -1.
  EXPECT_EQ(e.GetInputTimes(0, 3.0f, nullptr), 1);
  EXPECT_EQ(e.GetInputTimes(0, 3.0f, times), 1);
  EXPECT_EQ(times[0], -1.0f);
  KParameterValue value;
  // The caller owns the returned list; the root answers with an empty list, not with null.
  std::unique_ptr<KMessageList> messages(e.AffectInputs(KId("Anyt"), value));
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->Empty());
}

TEST(KEffectTest, SetDataCopiesTheWholeRecord) {
  Bare e;
  KProcessImageData d;
  d.time = 12.0f;
  d.alpha = false;
  d.superSampling = 8;
  // The mask pointer is only compared, never used as an image, so any distinct address serves.
  KImage* mask = reinterpret_cast<KImage*>(&d);
  d.warpMask = mask;
  e.SetData(d);
  EXPECT_EQ(e.settings.time, 12.0f);
  EXPECT_FALSE(e.settings.alpha);
  EXPECT_EQ(e.settings.superSampling, 8);
  EXPECT_EQ(e.settings.warpMask, mask);
}

TEST(KEffectTest, KindsAnswerTheirProcessTypeAndDeclareTheirOutputs) {
  Copy color;
  Shift warp;
  Pixel pixel;
  Position position;
  Threads threads;
  Number number;
  Text text;
  Made data;
  struct Row {
    KEffect* effect;
    int type;
    KParameterType output;
    const char* name;
    uint32_t id;
  };
  // Process types per kind: colour 0, warp 2, pixel 4, position 5, threads 7, number 8, data 10
  // and text 12. OutputCount(KPT_None) counts every output, and each kind has exactly one, of its
  // own type.
  for (const Row& row : {Row{&color, 0, KPT_Image, "Output", 1}, Row{&warp, 2, KPT_Image, "Output", 1},
                         Row{&pixel, 4, KPT_Image, "Output", 1}, Row{&position, 5, KPT_Image, "Output", 1},
                         Row{&threads, 7, KPT_Image, "Output", 1}, Row{&number, 8, KPT_Float, "Number", KId("PFlt")},
                         Row{&data, 10, KPT_Data, "Output", KId("PDta")},
                         Row{&text, 12, KPT_Text, "Output", KId("PTxt")}}) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(row.effect->ProcessType(), row.type);
    EXPECT_EQ(row.effect->OutputCount(KPT_None), 1);
    EXPECT_EQ(row.effect->OutputCount(row.output), 1);
    EXPECT_EQ(row.effect->OutputCount(row.output == KPT_Image ? KPT_Data : KPT_Image), 0);
    const KOutput* o = row.effect->FirstOutput();
    EXPECT_EQ(std::string(o->name.Get()), row.name);
    EXPECT_EQ(o->id, row.id);
    EXPECT_EQ(o->flags, 1u);
    EXPECT_EQ(o->output, nullptr);
  }
  // Number and text outputs point at the effect's own fields; an image output has no target.
  EXPECT_EQ(number.FirstOutput()->target, &number.number);
  EXPECT_EQ(text.FirstOutput()->target, &text.text);
  EXPECT_EQ(color.FirstOutput()->target, nullptr);
}

TEST(KEffectTest, DataEffectOwnsEachNewOutputSet) {
  Made effect;
  EXPECT_EQ(effect.output, nullptr);
  effect.ProcessData();
  KData* first = effect.output;
  ASSERT_NE(first, nullptr);
  // The output target is the address of the output pointer itself, so it follows each replacement
  // of the set.
  EXPECT_EQ(effect.FirstOutput()->target, &effect.output);
  effect.ProcessData();  // the first set is freed, not leaked
  EXPECT_EQ(effect.made, 2);
  EXPECT_NE(effect.output, nullptr);
}

TEST(KEffectTest, ImageEffectRemembersTheGeometryOfInit) {
  Copy e;
  auto image = KImageTests::MakeImage(40, 20, KImageTests::Depth::Int16);
  EXPECT_TRUE(e.Init(image.get()));
  EXPECT_EQ(e.width, 40);
  EXPECT_EQ(e.height, 20);
  EXPECT_FLOAT_EQ(e.frameAspect, 2.0f);
  EXPECT_FLOAT_EQ(e.pixelAspect, 1.0f);
  // Init without an image resets both aspects to 1 but keeps the width and height of the last
  // image.
  EXPECT_TRUE(e.Init(nullptr));
  EXPECT_EQ(e.frameAspect, 1.0f);
  EXPECT_EQ(e.pixelAspect, 1.0f);
  EXPECT_EQ(e.width, 40) << "no image leaves the size";
}

TEST(KEffectTest, BufferSlotsAreFreedByDoneAndTrailsByReplacement) {
  Copy none;
  none.ImagesInitialise(0);
  EXPECT_EQ(none.images, nullptr);
  KImage* destination = nullptr;
  none.Done(&destination);

  Copy e;
  e.ImagesInitialise(3);
  ASSERT_NE(e.images, nullptr);
  e.images[0] = new KImage(4, 4, 0.0f, false);
  e.images[2] = new KImage(4, 4, 0.0f, false);
  // Done frees the filled slots and sets every slot back to null, including the empty ones.
  e.Done(&destination);
  EXPECT_TRUE(e.images[0] == nullptr && e.images[1] == nullptr && e.images[2] == nullptr);
  e.images[1] = new KImage(2, 2, 0.0f, false);  // freed with the effect

  // Setting a trail image replaces the one held; setting the held pointer again must leave it in
  // place and still readable.
  e.BufferTrailsSet(new KImage(2, 2, 0.0f, false));
  KImage* kept = new KImage(3, 3, 0.0f, false);
  e.BufferTrailsSet(kept);
  EXPECT_EQ(e.BufferTrailsGet(), kept);
  e.BufferTrailsSet(kept);
  EXPECT_EQ(e.BufferTrailsGet(), kept);
}

TEST(KEffectTest, ColourDefaultConvertsThroughTheFloatForm) {
  class Halve : public KEffectColor {
   public:
    KColor F(const KColor& c) override { return KColor(c.r * 0.5f, c.g, 2.0f, -1.0f); }
  } e;
  KEffectColor& base = e;
  // The base's KColor32 overload goes through the float form: 65535 → 1 → halved to 0.5 → 32767
  // after truncation. Blue 2.0 clamps to 65535 and alpha -1 clamps to 0.
  const KColor32 out = base.F(KColor32(65535, 13107, 0, 65535));
  EXPECT_EQ(out.r, 32767);
  EXPECT_EQ(out.b, 65535);
  EXPECT_EQ(out.a, 0);
}

TEST(KEffectTest, MessagesRoundTheirNumberHalfUpTowardZero) {
  struct Row {
    float f;
    int number;
  };
  // The results match adding 0.5 and truncating toward zero: 2.5 → 3, -2.5 → -2, 3.7 → 4.2 → 4,
  // -0.7 → -0.2 → 0. The float itself is kept unrounded in value.
  for (const Row row : {Row{2.5f, 3}, Row{-2.5f, -2}, Row{3.7f, 4}, Row{-0.7f, 0}, Row{0.0f, 0}}) {
    const KMessage m(KMT_Visible, KId("Mesg"), row.f);
    EXPECT_EQ(m.value.number, row.number) << row.f;
    EXPECT_EQ(m.value.value, row.f);
  }
  const KMessage named(KMT_Name, KId("Name"), "New label");
  EXPECT_EQ(std::string(named.value.text.Get()), "New label");
  EXPECT_EQ(named.type, KMT_Name);
  EXPECT_EQ(named.id, KId("Name"));
  // A point message leaves the image null and the transformation at its default aspect.
  const KMessage moved(KMT_Value, KId("Pnt0"), KVector2(0.25f, 0.5f));
  EXPECT_EQ(moved.value.point.y, 0.5f);
  EXPECT_EQ(moved.value.image, nullptr);
  EXPECT_EQ(moved.value.transformation.aspect, 0.5625f);
}
