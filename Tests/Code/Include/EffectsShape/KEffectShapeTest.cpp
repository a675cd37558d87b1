// The shape effect kinds: the dash inputs the pen line shows and hides, the style and transform
// the base gives every result, and the outlines the image-shape kind draws, each replica in a
// cleared channel of its own.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "../KImageTestSupport.h"
#include "EffectsShape/KEffectImageShape.h"
#include "EffectsShape/KEffectShape.h"
#include "KMessage.h"
#include "KShapeGroup.h"

using namespace KImageTests;

namespace {

// A closed square of half size h around c.
KShape* Square(KVector2 c, float h) {
  auto* s = new KShape();
  s->MoveTo(KVector2(c.x - h, c.y - h));
  s->LineTo(KVector2(c.x + h, c.y - h));
  s->LineTo(KVector2(c.x + h, c.y + h));
  s->LineTo(KVector2(c.x - h, c.y + h), true);
  return s;
}

class ToyShape : public KEffectShape {
 public:
  KShapeGroup* FShape() override { return made ? new KShapeGroup(Square(KVector2(0, 0), 0.1f), false) : nullptr; }
  bool made = true;
};

class ToyImageShape : public KEffectImageShape {
 public:
  ToyImageShape() { ParametersAdd(); }
  KShapeGroup* FShape() override { return new KShapeGroup(Square(KVector2(0.5f, 0.25f), 0.1f), false); }
};

// Visibility by id after telling the effect one input's value.
std::map<uint32_t, bool> Told(KEffectShape& effect, uint32_t id, int number) {
  KParameterValue value;
  value.number = number;
  value.value = float(number);
  std::unique_ptr<KMessageList> messages(effect.AffectInputs(id, value));
  std::map<uint32_t, bool> shown;
  for (KMessage* m = messages->First(); m; m = m->Next())
    if (m->type == KMT_Visible) shown[m->id] = m->value.number > 0;
  return shown;
}

}  // namespace

TEST(KEffectShape, PenLineShowsTheDashesItUses) {
  ToyShape effect;
  effect.ParametersAddShading();
  Told(effect, KId("PeLC"), 4);
  std::map<uint32_t, bool> shown = Told(effect, KId("PeLT"), 3);
  EXPECT_TRUE(shown[KId("PeLC")]);
  EXPECT_TRUE(shown[KId("PeLS")]);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(shown[KId("PeD0") + uint32_t(i)], i < 4) << "dash " << i + 1;
    EXPECT_EQ(shown[KId("PeS0") + uint32_t(i)], i < 4) << "space " << i + 1;
  }
  shown = Told(effect, KId("PeLT"), 2);  // Dotted: space 1 only
  EXPECT_FALSE(shown[KId("PeLC")]);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FALSE(shown[KId("PeD0") + uint32_t(i)]) << "dash " << i + 1;
    EXPECT_EQ(shown[KId("PeS0") + uint32_t(i)], i == 0) << "space " << i + 1;
  }
  shown = Told(effect, KId("PeLT"), 0);
  EXPECT_FALSE(shown[KId("PeLS")]);
  EXPECT_FALSE(shown[KId("PeS0")]);
  EXPECT_TRUE(Told(effect, KId("PeET"), 1)[KId("PeER")]);
  EXPECT_FALSE(Told(effect, KId("PeET"), 0)[KId("PeER")]);
  EXPECT_TRUE(Told(effect, KId("Type"), 1).empty());
  // The sixteenth dash: id "PeD?", label "Pen Line Dash 16", default 17 above the slider's 10.
  int dashes = 0;
  for (KParameter* p = effect.FirstParameter(); p; p = p->Next()) {
    if (p->Id() != KId("PeD?")) continue;
    ++dashes;
    EXPECT_STREQ(p->label.Get(), "Pen Line Dash 16");
    EXPECT_EQ(p->defaultValue, 17.0f);
  }
  EXPECT_EQ(dashes, 1);
}

TEST(KEffectShape, ResultGetsTheStyleAndTransformAndReplacesTheLastOne) {
  ToyShape effect;
  effect.ParametersAddTransform();
  effect.ParametersAddShading();
  EXPECT_EQ(effect.ProcessType(), 11);
  effect.style.fill.color = KColor(0, 1, 0, 1);
  effect.transformation.position = KVector2(0.75f, 0.5f);  // 0.25 to the right of the centre
  effect.ProcessData();
  ASSERT_NE(effect.output, nullptr);
  const KShapeList* list = effect.output->Get(0);
  ASSERT_NE(list, nullptr);
  for (const KStyle& s : list->styles) EXPECT_EQ(s.fill.color.g, 1.0f);
  EXPECT_NEAR(list->GetFirst()->first->x, 0.25f - 0.1f, 1e-6f);
  // The next request's result replaces it; a null result leaves no group.
  effect.ProcessData();
  ASSERT_NE(effect.output, nullptr);
  effect.made = false;
  effect.ProcessData();
  EXPECT_EQ(effect.output, nullptr);
}

// Rings of the square's outline at offsets 0, +-0.05 (and +0.1 with three replicas: -0.1 shrinks
// the square to nothing), 10 pixels apart on a 200-pixel-wide image; the pen composes at half
// opacity, so a ring composed twice would show three quarters.
TEST(KEffectImageShape, EveryReplicaIsComposedOnce) {
  struct Case {
    int replicas;
    int rings;  // rings right of the centre
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{3, 4}}) {
    SCOPED_TRACE(c.replicas);
    ToyImageShape effect;
    effect.replicateCount = c.replicas;
    effect.replicateOffset = 0.05f;
    effect.style.pen.thickness = 0.01f;
    effect.style.channelPen.opacity = 0.5f;
    auto in = MakeImage(200, 100, Depth::Int16);
    auto out = MakeImage(200, 100, Depth::Int16);
    SetAll(*in, Px(0, 0, 0, 65535));
    ASSERT_TRUE(effect.Init(in.get()));
    effect.F(0, 0, in.get(), out.get());
    // Along row 50 from the centre: every ring's pixels at half the white, the gaps black.
    int rings = 0;
    for (int x = 100; x < 200; ++x) {
      const Dovado::Pixel p = ReadInt(*out, x, 50);
      if (p.R == 0) continue;
      EXPECT_NEAR(p.R / 65535.0, 0.5, 0.01) << "at " << x;
      if (ReadInt(*out, x - 1, 50).R == 0) ++rings;
    }
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(ReadInt(*out, 100, 50).R, 0u);
  }
}

TEST(KEffectImageShape, WriteOnAndOffsetChangeWhatIsDrawn) {
  ToyImageShape effect;
  effect.style.pen.thickness = 0.01f;
  auto in = MakeImage(200, 100, Depth::Int16);
  auto out = MakeImage(200, 100, Depth::Int16);
  const auto drawnAt = [&](int x, int y) { return ReadInt(*out, x, y).A > 0; };
  ASSERT_TRUE(effect.Init(in.get()));
  effect.F(0, 0, in.get(), out.get());
  EXPECT_TRUE(drawnAt(120, 50));
  EXPECT_TRUE(drawnAt(80, 50));
  // Half the length: the square's path starts at its top-left corner and runs right first.
  effect.range = KRange(0.0f, 0.5f);
  effect.F(0, 0, in.get(), out.get());
  EXPECT_TRUE(drawnAt(120, 50));
  EXPECT_FALSE(drawnAt(80, 50));
  effect.range = KRange(1e-8f, 1.0f);
  effect.shapeOffset = 0.05f;
  effect.F(0, 0, in.get(), out.get());
  EXPECT_FALSE(drawnAt(120, 50));
  EXPECT_TRUE(drawnAt(130, 50) || drawnAt(110, 50));
}
