#pragma once
// What the 3-D benchmarks share: a grid geometry of a million vertices (quads on shared vertices,
// one normal and one colour a vertex) and a tool whose output is a scene of it.
#include <Dovado/Dovado.h>

#include <cmath>

#include "KRegistration.h"

namespace Scene3DBench {

using namespace Dovado;

constexpr int kSide = 1000;  // kSide x kSide vertices

// A grid of quads on shared vertices with one normal and one colour a vertex.
inline Geometry3D* GridGeometry(int side = kSide) {
  auto* g = new Geometry3D(nullptr, true);
  g->Init();
  const int V = side * side, F = (side - 1) * (side - 1);
  g->PrimType = Geometry3D::PRIM_Quads;
  g->NumFaces = F;
  g->NumIndices = 4 * F;
  auto* pos = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, V);
  auto* nrm = new StreamT<VertexTraits3f>(Stream::Normal, Stream::ObjectSpace, V);
  auto* col = new StreamT<VertexTraits4f>(Stream::VertexColor, Stream::AttributeSpace, V);
  for (int i = 0; i < V; ++i) {
    (*pos)[i] = Vec3f{float(i % side), float(i / side), std::sin(float(i) * 0.001f)};
    (*nrm)[i] = Vec3f{0, 0, 1};
    (*col)[i] = Vec4f{1, 0.5f, 0.25f, 1};
  }
  uint32_t* idx = pos->AllocIndices(4 * F);
  for (int r = 0, f = 0; r + 1 < side; ++r)
    for (int c = 0; c + 1 < side; ++c, ++f) {
      const uint32_t a = uint32_t(r * side + c);
      idx[4 * f] = a;
      idx[4 * f + 1] = a + 1;
      idx[4 * f + 2] = a + uint32_t(side) + 1;
      idx[4 * f + 3] = a + uint32_t(side);
    }
  nrm->ShareIndices(pos);
  col->ShareIndices(pos);
  g->Streams.Add(pos);
  g->Streams.Add(nrm);
  g->Streams.Add(col);
  return g;
}

inline Geometry3D* Grid() {
  static Geometry3D* grid = GridGeometry();
  return grid;
}

// A scene of the grid, as a tool's output.
class GridScene : public ThreadedOperator {
 public:
  GridScene(const Registry* reg, const ScriptVal& table, const TagList& tags) : ThreadedOperator(reg, table, tags) {
    m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
  }
  uint32_t SizeOf() override { return sizeof(GridScene); }
  virtual Geometry3D* Geometry() const { return Grid(); }
  void Process(Request* req) override {
    auto* scene = new Scene3D(GetDoc(), req);
    auto* root = new Node3D(Node3D::NODE_Root, this, 0);
    auto* surface = new Node3D(Node3D::NODE_Surface, this, 0);
    auto* data = new GeometryData3D(GetDoc());
    Geometry()->Use();
    data->Add(Geometry());
    surface->SetData(data);
    root->AddChild(surface);
    scene->SetRootNode(root);
    req->SetOutputData(m_Output, scene);
  }

 private:
  Output* m_Output = nullptr;
};

// A grid of 101 x 101 vertices: 10,000 quads.
inline Geometry3D* SmallGrid() {
  static Geometry3D* grid = GridGeometry(101);
  return grid;
}

class SmallGridScene : public GridScene {
 public:
  using GridScene::GridScene;
  uint32_t SizeOf() override { return sizeof(SmallGridScene); }
  Geometry3D* Geometry() const override { return SmallGrid(); }
};

// Enters "Bench.GridScene" and "Bench.SmallGridScene" once per process.
inline void EnterGridScene() {
  static Registry entry, small;
  static const bool entered = [] {
    KRegPairs pairs;
    KAddHead(pairs, &Operator::RegInit, &Operator::RegCleanup, CK_Tool, &ThreadedOperator::ClassID, nullptr,
             "GridScene");
    pairs.AddFunc(RegTag_Factory, &KNewObject<GridScene>);
    pairs.Enter(entry, ID("Bench.GridScene", true));
    KRegPairs smallPairs;
    KAddHead(smallPairs, &Operator::RegInit, &Operator::RegCleanup, CK_Tool, &ThreadedOperator::ClassID, nullptr,
             "SmallGridScene");
    smallPairs.AddFunc(RegTag_Factory, &KNewObject<SmallGridScene>);
    smallPairs.Enter(small, ID("Bench.SmallGridScene", true));
    return true;
  }();
  (void)entered;
}

}  // namespace Scene3DBench
