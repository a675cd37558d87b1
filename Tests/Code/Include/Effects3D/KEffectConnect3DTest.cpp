// Connect 3D's connections, spheres and curves on small point meshes built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Effects3D/K3Object.h"
#include "Effects3D/KEffectConnect3D.h"
#include "KMessage.h"

namespace {

// Points along x at the given spacing, the first red, the rest white.
std::unique_ptr<K3Object> Row(int count, float spacing) {
  auto mesh = std::make_unique<K3Object>();
  for (int i = 0; i < count; ++i)
    mesh->AddVertex(KVector3(float(i) * spacing, 0, 0), KVector2(0, 0),
                    i == 0 ? KColor(1, 0, 0, 1) : KColor(1, 1, 1, 1), 1.0f);
  return mesh;
}

int PolygonsOfMaterial(const K3Object& mesh, int material) {
  int n = 0;
  for (const K3Poly* p : mesh.polys) n += p->material == material;
  return n;
}

std::unique_ptr<K3Object> Connect(KEffectConnect3D& connect, const K3Object& mesh) {
  return std::unique_ptr<K3Object>(connect.ProcessGeometry(const_cast<K3Object*>(&mesh)));
}

}  // namespace

TEST(KEffectConnect3DTest, OneTubeBetweenTwoNearVerticesAndNoneWhenTooFar) {
  KEffectConnect3D connect;
  const auto near = Row(2, 0.4f);
  const auto tube = Connect(connect, *near);
  ASSERT_GT(tube->GetPolyCount(), 0);
  EXPECT_EQ(PolygonsOfMaterial(*tube, 1), 0);
  KVector3 lo, hi;
  tube->BoundingBox(lo, hi);
  EXPECT_NEAR(lo.x, 0.0f, 1e-5f);
  EXPECT_NEAR(hi.x, 0.4f, 1e-5f);
  // Radius 1 is a tube of radius 0.01 (three sides by default).
  EXPECT_LE(std::max(hi.y, hi.z), 0.01f + 1e-6f);
  EXPECT_GT(std::max(hi.y, hi.z), 0.008f);
  // The first vertex's colour, at the full colour factor.
  for (const K3Vertex* v : tube->vertices) {
    EXPECT_EQ(v->color.r, 1.0f);
    EXPECT_EQ(v->color.g, 0.0f);
  }
  const auto far = Row(2, 1.0f);
  EXPECT_EQ(Connect(connect, *far)->GetPolyCount(), 0);
  EXPECT_EQ(connect.GetMaterialCount(), 2);
  EXPECT_STREQ(connect.GetMaterialName(0), "Connection");
  EXPECT_STREQ(connect.GetMaterialName(1), "Vertex");
  EXPECT_EQ(connect.GetTypes(), 63);
}

TEST(KEffectConnect3DTest, ProbabilityZeroDrawsNothingAndChainsGetOneSpherePerVertex) {
  const auto row = Row(4, 0.3f);
  KEffectConnect3D connect;
  connect.data.vertexType = 1;
  connect.data.probability = 0.0f;
  EXPECT_EQ(Connect(connect, *row)->GetPolyCount(), 0);

  connect.data.probability = 1.0f;
  connect.data.type = K3ObjectConnectData::kContinuous;
  const auto chain = Connect(connect, *row);
  KEffectConnect3D single;
  single.data.vertexType = 1;
  const auto two = Row(2, 0.3f);
  const auto one = Connect(single, *two);
  // Two vertices, two spheres; four vertices on a chain of three connections, four spheres.
  const int perSphere = PolygonsOfMaterial(*one, 1) / 2;
  ASSERT_GT(perSphere, 0);
  EXPECT_EQ(PolygonsOfMaterial(*chain, 1), 4 * perSphere);
  EXPECT_EQ(PolygonsOfMaterial(*chain, 0), 3 * PolygonsOfMaterial(*one, 0));
}

TEST(KEffectConnect3DTest, CurvesNeedAChainOfThreeConnections) {
  KEffectConnect3D connect;
  connect.data.type = K3ObjectConnectData::kContinuous;
  connect.data.shape = K3ObjectConnectData::kCurves;
  const auto four = Row(4, 0.3f);
  EXPECT_GT(Connect(connect, *four)->GetPolyCount(), 0);
  const auto three = Row(3, 0.3f);
  EXPECT_EQ(Connect(connect, *three)->GetPolyCount(), 0);
}

TEST(KEffectConnect3DTest, AllStopsAtTheLimitWithinAStepAndRefusesTooManyPairs) {
  KEffectConnect3D connect;
  const auto cluster = Row(60, 0.001f);
  const auto one = Connect(connect, *Row(2, 0.3f));
  connect.data.limit = 0;
  const auto limited = Connect(connect, *cluster);
  // The first connection passes the limit of 0: the run stops right there.
  EXPECT_EQ(limited->GetPolyCount(), one->GetPolyCount());
  EXPECT_TRUE(connect.failure.empty());

  const auto crowd = Row(10001, 0.0f);
  const auto refused = Connect(connect, *crowd);
  EXPECT_EQ(refused->GetPolyCount(), 0);
  EXPECT_FALSE(connect.failure.empty());
}

namespace {

// Where one appended connection piece lies: its first and last point along its axis and its
// centre across it. Pieces are appended one after another, each with the template's vertices.
struct Segment {
  float from[3], to[3];
  float red;  // the colour of the connection's first vertex
};

void ExpectPieces(const K3Object& out, const std::vector<Segment>& expected, const char* name) {
  ASSERT_GT(out.GetVertexCount(), 0) << name;
  ASSERT_EQ(out.GetVertexCount() % int(expected.size()), 0) << name;
  const int perPiece = out.GetVertexCount() / int(expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int v = int(k) * perPiece; v < int(k + 1) * perPiece; ++v) {
      const K3Vertex* vertex = out.GetVertex(v);
      const float p[3] = {vertex->position.x, vertex->position.y, vertex->position.z};
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
      EXPECT_NEAR(vertex->color.r, expected[k].red, 1e-6f) << name << " piece " << k;
    }
    for (int a = 0; a < 3; ++a) {
      const float a0 = std::min(expected[k].from[a], expected[k].to[a]);
      const float a1 = std::max(expected[k].from[a], expected[k].to[a]);
      // Along the piece its ends; across it the tube's radius of 0.01 about the line.
      const float slack = a0 == a1 ? 0.0101f : 1e-5f;
      EXPECT_NEAR(lo[a], a0, slack) << name << " piece " << k << " axis " << a;
      EXPECT_NEAR(hi[a], a1, slack) << name << " piece " << k << " axis " << a;
    }
  }
}

}  // namespace

TEST(KEffectConnect3DTest, EdgesRunFromEachPreviousCornerAndGrowAlongTheRange) {
  // A quad 0.4 x 0.3 and a triangle; vertex i has red i / 10. The first polygon has four
  // corners, so the range has 4 x 2 = 8 entries: the quad's edges 0 to 3, the triangle's 4 to 6.
  // "Range Max" 0.5625 is t 4.5: entries 0 to 3 are whole, entry 4 (the triangle's edge from its
  // last corner to its first) is half drawn from its start, entries 5 and 6 not at all.
  auto mesh = std::make_unique<K3Object>();
  const float points[7][2] = {{0, 0}, {0.4f, 0}, {0.4f, 0.3f}, {0, 0.3f}, {1, 0}, {1.4f, 0}, {1, 0.3f}};
  for (int i = 0; i < 7; ++i)
    mesh->AddVertex(KVector3(points[i][0], points[i][1], 0), KVector2(0, 0), KColor(0.1f * float(i), 1, 1, 1), 1.0f);
  mesh->AddQuad(0, 1, 2, 3, 0, false);
  mesh->AddTriangle(4, 5, 6, 0, false);
  KEffectConnect3D connect;
  connect.data.type = K3ObjectConnectData::kEdges;
  connect.data.range.range = KRange(0.0f, 0.5625f);
  const auto out = Connect(connect, *mesh);
  ExpectPieces(*out,
               {{{0, 0.3f, 0}, {0, 0, 0}, 0.3f},
                {{0, 0, 0}, {0.4f, 0, 0}, 0.0f},
                {{0.4f, 0, 0}, {0.4f, 0.3f, 0}, 0.1f},
                {{0.4f, 0.3f, 0}, {0, 0.3f, 0}, 0.2f},
                {{1, 0.3f, 0}, {1, 0.15f, 0}, 0.6f}},
               "edges");
  EXPECT_EQ(PolygonsOfMaterial(*out, 1), 0);
}

TEST(KEffectConnect3DTest, AxialPathsFollowTheAxesInTheirOrder) {
  // From a = (0, 0, 0) to b = (-0.1, 0.2, 0.15): one elbow path of three pieces, each along one
  // axis by that component of b - a, in the axial order. "Range Max" 0.5 (the one pair's e is
  // 0.5) does not shorten axial pieces.
  const struct {
    const char* name;
    int order;
    float rangeMax;
    std::vector<Segment> pieces;
  } cases[] = {
      {"XYZ", 0, 1.0f,
       {{{0, 0, 0}, {-0.1f, 0, 0}, 0.5f}, {{-0.1f, 0, 0}, {-0.1f, 0.2f, 0}, 0.5f},
        {{-0.1f, 0.2f, 0}, {-0.1f, 0.2f, 0.15f}, 0.5f}}},
      {"YZX", 3, 1.0f,
       {{{0, 0, 0}, {0, 0.2f, 0}, 0.5f}, {{0, 0.2f, 0}, {0, 0.2f, 0.15f}, 0.5f},
        {{0, 0.2f, 0.15f}, {-0.1f, 0.2f, 0.15f}, 0.5f}}},
      {"ZYX", 5, 1.0f,
       {{{0, 0, 0}, {0, 0, 0.15f}, 0.5f}, {{0, 0, 0.15f}, {0, 0.2f, 0.15f}, 0.5f},
        {{0, 0.2f, 0.15f}, {-0.1f, 0.2f, 0.15f}, 0.5f}}},
      {"ZYX_half_range", 5, 0.5f,
       {{{0, 0, 0}, {0, 0, 0.15f}, 0.5f}, {{0, 0, 0.15f}, {0, 0.2f, 0.15f}, 0.5f},
        {{0, 0.2f, 0.15f}, {-0.1f, 0.2f, 0.15f}, 0.5f}}},
  };
  auto mesh = std::make_unique<K3Object>();
  mesh->AddVertex(KVector3(0, 0, 0), KVector2(0, 0), KColor(0.5f, 1, 1, 1), 1.0f);
  mesh->AddVertex(KVector3(-0.1f, 0.2f, 0.15f), KVector2(0, 0), KColor(0.9f, 1, 1, 1), 1.0f);
  for (const auto& c : cases) {
    KEffectConnect3D connect;
    connect.data.shape = K3ObjectConnectData::kAxial;
    connect.data.axialOrder = c.order;
    connect.data.range.range = KRange(0.0f, c.rangeMax);
    const auto out = Connect(connect, *mesh);
    ExpectPieces(*out, c.pieces, c.name);
  }
}

TEST(KEffectConnect3DTest, InputsShownByTypeOrderSelectiveAndColours) {
  KEffectConnect3D connect;
  const auto answer = [&connect](const char (&id)[5], int number) {
    KParameterValue value;
    value.number = number;
    std::unique_ptr<KMessageList> messages(connect.AffectInputs(KId(id), value));
    std::vector<std::pair<uint32_t, int>> seen;
    for (const KMessage* m = messages->First(); m; m = m->Next()) seen.emplace_back(m->id, m->value.number);
    return seen;
  };
  using Seen = std::vector<std::pair<uint32_t, int>>;
  EXPECT_EQ(answer("Type", 1), (Seen{{KId("Orde"), 1}, {KId("ObSt"), 1}, {KId("Meas"), 0}}));
  EXPECT_EQ(answer("Orde", 1), (Seen{{KId("ObSt"), 0}, {KId("Meas"), 1}}));
  EXPECT_EQ(answer("Type", 0), (Seen{{KId("Orde"), 0}, {KId("ObSt"), 0}, {KId("Meas"), 0}}));
  EXPECT_EQ(answer("Sele", 1), (Seen{{KId("SeCh"), 1}, {KId("SeMi"), 1}, {KId("SeMa"), 1}, {KId("SeFa"), 1}}));
  EXPECT_EQ(answer("Sele", 0), (Seen{{KId("SeCh"), 0}, {KId("SeMi"), 0}, {KId("SeMa"), 0}, {KId("SeFa"), 0}}));
  int colours = 0;
  for (const auto& m : answer("CTyp", 2)) colours += m.first != KId("CCou") && m.second == 1;
  EXPECT_EQ(colours, 3);
  colours = 0;
  for (const auto& m : answer("CCou", 500)) colours += m.first != KId("CCou") && m.second == 1;
  EXPECT_EQ(colours, 63);
}
