// The placement tools' own rules, below the host: Crop Monsieur's box in full-resolution pixels
// and the consistency of its inputs, the Projection tool's dome lookup, and the figure points of
// the Duplicate tool.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KEffectCropMonsieur.h"
#include "KEffectProject.h"
#include "KFigure.h"
#include "KImageTestSupport.h"
#include "KMessage.h"

using namespace KImageTests;

namespace {

struct Sent {
  KMessageType type;
  uint32_t id;
  float value;
};

// What a list says, in order; the list is deleted.
std::vector<Sent> Read(KMessageList* list) {
  std::vector<Sent> out;
  for (KMessage* m = list ? list->First() : nullptr; m; m = m->Next())
    out.push_back({m->type, m->id, m->value.value});
  delete list;
  return out;
}

KMessageList* Tell(KEffect& effect, uint32_t id, float v) {
  KParameterValue value;
  value.value = v;
  value.number = int(v + 0.5f);
  return effect.AffectInputs(id, value);
}

}  // namespace

// Centre 0.5 and width 640 on a 960-pixel proxy input at factor 2 (1920 at full size): the box
// starts at 640 full-resolution pixels, 320 of the proxy.
TEST(KEffectCropMonsieurTest, BoxOffsetIsMeasuredAtFullResolution) {
  KEffectCropMonsieur crop;
  int w = 960, h = 540;
  float xs = 1.0f, ys = 1.0f;
  ASSERT_TRUE(crop.GetResize(2, w, h, xs, ys));
  EXPECT_FLOAT_EQ(crop.cropOffsetX, 320.0f);
  EXPECT_FLOAT_EQ(crop.cropOffsetY, 150.0f);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  crop.crop = KEffectCropMonsieur::kCentred;
  w = 960;
  h = 540;
  crop.GetResize(2, w, h, xs, ys);
  EXPECT_FLOAT_EQ(crop.cropOffsetX, 320.0f);
  EXPECT_FLOAT_EQ(crop.cropOffsetY, 150.0f);
}

// Init keeps the input size in full-resolution pixels, which the consistency rules measure in.
TEST(KEffectCropMonsieurTest, InitKeepsTheFullResolutionSize) {
  auto image = MakeImage(20, 10, Depth::Int16);
  image->FImage()->SetAttrsTagList(Dovado::TagList{{Dovado::IMG_FullWidth, 40}, {Dovado::IMG_FullHeight, 20}});
  KEffectCropMonsieur crop;
  ASSERT_TRUE(crop.Init(image.get()));
  EXPECT_EQ(crop.W0, 40);
  EXPECT_EQ(crop.H0, 20);
}

// Each edit sets the inputs that depend on it, on a 1000 x 500 input; a value equal to what was
// last seen sends nothing.
TEST(KEffectCropMonsieurTest, EditsKeepTheBoxConsistent) {
  KEffectCropMonsieur crop;
  crop.W0 = 1000;
  crop.H0 = 500;
  struct Case {
    const char* what;
    uint32_t id;
    float value;
    std::vector<std::pair<uint32_t, float>> sets;
  };
  const Case cases[] = {
      {"normalised width", KId("CrNW"), 0.5f, {{KId("CrWi"), 500.0f}, {KId("CrOH"), 250.0f}}},
      {"same again", KId("CrNW"), 0.5f, {}},
      {"width", KId("CrWi"), 200.0f, {{KId("CrNW"), 0.2f}, {KId("CrOH"), 400.0f}}},
      {"height", KId("CrHe"), 100.0f, {{KId("CrNH"), 0.2f}, {KId("CrOV"), 200.0f}}},
      {"normalised height", KId("CrNH"), 0.5f, {{KId("CrHe"), 250.0f}, {KId("CrOV"), 125.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Sent> sent = Read(Tell(crop, c.id, c.value));
    ASSERT_EQ(sent.size(), c.sets.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].type, KMT_Value);
      EXPECT_EQ(sent[i].id, c.sets[i].first);
      EXPECT_NEAR(sent[i].value, c.sets[i].second, 1e-3f);
    }
  }
  // An offset moves the centre: (100 + 0.5 x 200) / 1000.
  KParameterValue offset;
  offset.value = 100.0f;
  KMessageList* list = crop.AffectInputs(KId("CrOH"), offset);
  ASSERT_TRUE(list && list->First());
  EXPECT_EQ(list->First()->id, KId("CrCe"));
  EXPECT_NEAR(list->First()->value.point.x, 0.2f, 1e-6f);
  delete list;
}

TEST(KEffectCropMonsieurTest, ResetSetsTheWholeInputInOrder) {
  KEffectCropMonsieur crop;
  crop.W0 = 1000;
  crop.H0 = 500;
  EXPECT_TRUE(Read(Tell(crop, KId("Rest"), 0.0f)).empty());
  const std::vector<Sent> sent = Read(Tell(crop, KId("Rest"), 1.0f));
  const uint32_t order[] = {KId("CrCe"), KId("CrOH"), KId("CrOV"), KId("CrWi"), KId("CrHe"), KId("CrNW"), KId("CrNH")};
  // The centre comes as a point, (0.5, 0.5); the others as numbers.
  const float values[] = {0.0f, 0.0f, 0.0f, 1000.0f, 500.0f, 1.0f, 1.0f};
  ASSERT_EQ(sent.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(sent[i].id, order[i]);
    if (i > 0) {
      EXPECT_EQ(sent[i].value, values[i]);
    }
  }
}

// At a camera angle of 90 the centre looks straight up at the middle of the top face; a ray to
// the rim meets a side face, whose lower half "Use top half only" leaves out.
TEST(KEffectProjectTest, DomeLookup) {
  auto image = MakeImage(8, 8, Depth::Int16);
  KEffectProject project;
  project.cameraAngle = 90.0f;
  ASSERT_TRUE(project.Init(image.get()));
  EXPECT_FLOAT_EQ(project.K, -1.0f);
  int face = -1;
  KVector2 uv;
  ASSERT_TRUE(project.GetSource(4, 4, face, uv));
  EXPECT_EQ(face, KEffectProject::kTop);
  EXPECT_NEAR(uv.x, 0.5f, 1e-6f);
  EXPECT_NEAR(uv.y, 0.5f, 1e-6f);
  EXPECT_FALSE(project.GetSource(0, 0, face, uv));
  ASSERT_TRUE(project.GetSource(0, 4, face, uv));
  EXPECT_EQ(face, KEffectProject::kLeft);
  const float full = uv.y;
  project.topHalf[KEffectProject::kLeft] = 1;
  ASSERT_TRUE(project.GetSource(0, 4, face, uv));
  EXPECT_NEAR(uv.y, full * 0.5f + 0.5f, 1e-6f);
  // The sides are seen from inside the dome: the ray towards negative y, where the back face
  // lies, shows the front image, and the reverse.
  ASSERT_TRUE(project.GetSource(4, 0, face, uv));
  EXPECT_EQ(face, KEffectProject::kFront);
  ASSERT_TRUE(project.GetSource(4, 7, face, uv));
  EXPECT_EQ(face, KEffectProject::kBack);
}

TEST(KFigureTest, PointsOfEachShape) {
  struct Case {
    const char* what;
    int type, count, index;
    float angle;
    float x, y;
  };
  const float h = 0.5f * std::sqrt(0.5f);
  const Case cases[] = {
      {"line of one is the centre", KFigure::kLine, 1, 0, 0.0f, 0.0f, 0.0f},
      {"line start", KFigure::kLine, 2, 0, 0.0f, -0.5f, 0.0f},
      {"line end", KFigure::kLine, 2, 1, 0.0f, 0.5f, 0.0f},
      {"circle quarter", KFigure::kCircle, 4, 1, 0.0f, 0.0f, 0.5f},
      {"circle turned", KFigure::kCircle, 4, 0, float(M_PI), -0.5f, 0.0f},
      {"square mid-edge", KFigure::kPolygon, 8, 1, 0.0f, 0.25f, 0.25f},
      {"octagon corner", KFigure::kPolygon, 8, 1, 0.0f, h, h},
      {"spiral starts at the centre", KFigure::kSpiral, 5, 0, 0.0f, 0.0f, 0.0f},
      {"spiral ends on the rim", KFigure::kSpiral, 5, 4, 0.0f, 0.5f * std::cos(1.6f * float(M_PI)),
       0.5f * std::sin(1.6f * float(M_PI))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KFigure f;
    f.type = c.type;
    f.count = c.count;
    f.size = 1.0f;
    f.angle = c.angle;
    f.sides = std::string(c.what).find("octagon") != std::string::npos ? 8 : 4;
    const KVector2 p = f.Calculate(c.index);
    EXPECT_NEAR(p.x, c.x, 1e-5f);
    EXPECT_NEAR(p.y, c.y, 1e-5f);
  }
}
