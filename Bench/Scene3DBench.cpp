// The 3-D layer on a geometry of a million vertices: conversion to the mesh and back against
// copying the streams, normals and transforms against raw loops over flat arrays, the identity
// scene tool end to end against the bare round trip, and welding 100,000 vertices. Every measure
// alternates with its reference inside one iteration, so both see the same machine load.
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "Scene3DBenchSupport.h"
#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "KRegistration.h"

using namespace Dovado;
using namespace BenchSupport;
using namespace Scene3DBench;

namespace {

// The reference of the conversion: new streams with the same elements and indices.
void CopyStreams(const Geometry3D& g) {
  // The copies are kept until the loop ends and then recycled, so freeing them falls inside the
  // timed span, just as the round trip's teardown does.
  std::vector<Stream*> made;
  for (int i = 0; i < g.Streams.Count(); ++i) {
    const Stream* s = g.Streams.At(i);
    // Streams with four components get a 4-float copy and all others a 3-float copy. For the grid,
    // that means colour takes 4 floats, while position and normal take 3.
    Stream* copy = s->Components() == 4 ? static_cast<Stream*>(new StreamT<VertexTraits4f>(s->GetType(), s->GetSpace(), s->Count()))
                                        : static_cast<Stream*>(new StreamT<VertexTraits3f>(s->GetType(), s->GetSpace(), s->Count()));
    std::memcpy(copy->RawData(), s->RawData(), s->ElementSize() * size_t(s->Count()));
    // The indices are copied for each stream whose Indices() is non-null, and each copy gets an
    // index array of its own.
    if (s->Indices()) std::memcpy(copy->AllocIndices(s->NumIndices()), s->Indices(), sizeof(uint32_t) * size_t(s->NumIndices()));
    made.push_back(copy);
  }
  benchmark::DoNotOptimize(made.data());
  for (Stream* s : made) s->Recycle();
}

void BM_GeometryRoundTrip1M(benchmark::State& state) {
  // The million-vertex grid is built on the first call to Grid(), before the timed loop, and is
  // then shared by later benchmarks.
  Geometry3D* g = Grid();
  double trip = 0.0, copy = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Matrix4f identity;
    K3Object* mesh = GeometryToObject(g, identity);
    Geometry3D* back = GeometryFromObject(nullptr, mesh, nullptr, -1);
    delete mesh;
    // The mesh is deleted and the result recycled inside the timed span, so teardown counts toward
    // round_trip_ms.
    back->Recycle();
    trip += Seconds(start);
    start = std::chrono::steady_clock::now();
    CopyStreams(*g);
    copy += Seconds(start);
  }
  // For example, 0.6 s of round trips over three iterations reports 200 ms. The ratio falls back
  // to 0 when the copy time is 0, which avoids a division by zero.
  const double n = double(state.iterations());
  state.counters["round_trip_ms"] = trip / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["ratio"] = copy > 0 ? trip / copy : 0.0;
}
BENCHMARK(BM_GeometryRoundTrip1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A mesh of the grid whose vertices know their polygons, as the creators build them.
std::unique_ptr<K3Object> GridMesh() {
  std::unique_ptr<K3Object> m(new K3Object());
  // kSide 1000 gives 1,000,000 vertices and 999 x 999 = 998,001 quads. The z value is a sine of
  // the index, so the face normals vary across the grid.
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      m->AddVertex(KVector3(float(c), float(r), std::sin(float(r * kSide + c) * 0.001f)), KVector2(0, 0),
                   KColor(1, 1, 1, 1), 1.0f);
  for (int r = 0; r + 1 < kSide; ++r)
    for (int c = 0; c + 1 < kSide; ++c) {
      const int a = r * kSide + c;
      // The corners go in the same winding as GridGeometry. For r = 0, c = 0 they are 0, 1, 1001,
      // 1000.
      m->AddQuad(a, a + 1, a + kSide + 1, a + kSide, 0, false);
    }
  return m;
}

// The same grid as flat arrays.
struct FlatGrid {
  std::vector<float> xyz;
  std::vector<int> quads;          // four corners a quad
  std::vector<int> firstQuad;      // a vertex's first quad, -1 for none
  // This holds the quads around each vertex: four for an interior vertex and one for a corner.
  std::vector<std::vector<int>> quadsOf;
  std::vector<float> normals;
  explicit FlatGrid(const K3Object& m) {
    for (const K3Vertex* v : m.vertices) {
      xyz.push_back(v->position.x);
      xyz.push_back(v->position.y);
      xyz.push_back(v->position.z);
    }
    // The list is sized to the vertex count first, so every vertex index found in a polygon has a
    // slot.
    quadsOf.resize(m.vertices.size());
    for (size_t q = 0; q < m.polys.size(); ++q)
      for (const int v : m.polys[q]->vertices) {
        // Face reads corners at 4 * q, which assumes every polygon has four vertices; AddQuad in
        // GridMesh gives that.
        quads.push_back(v);
        quadsOf[size_t(v)].push_back(int(q));
      }
    firstQuad.resize(m.vertices.size(), -1);
    for (size_t v = 0; v < quadsOf.size(); ++v)
      if (!quadsOf[v].empty()) firstQuad[v] = quadsOf[v][0];
    // The normals start as zeros here and are only filled by the raw loops.
    normals.resize(xyz.size());
  }
  // This is the cross product of p1 - p0 and p2 - p1; the fourth corner is not read. For example,
  // with p0 = (0,0,0), p1 = (1,0,0) and p2 = (1,1,0), a = (1,0,0) and b = (0,1,0), which gives n =
  // (0,0,1).
  void Face(int q, float* n) const {
    const float* p0 = &xyz[size_t(3 * quads[size_t(4 * q)])];
    const float* p1 = &xyz[size_t(3 * quads[size_t(4 * q + 1)])];
    const float* p2 = &xyz[size_t(3 * quads[size_t(4 * q + 2)])];
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate face keeps its zero-length normal rather than dividing by zero.
    if (l > 0) n[0] /= l, n[1] /= l, n[2] /= l;
  }
};

// The measure and the raw loop alternate inside each iteration. ClobberMemory follows the raw loop
// so its stores to the flat arrays cannot be removed. name labels the measure's counter, and a
// ratio above 1 means the mesh path is slower.
template <class Measure, class Raw>
void AgainstRaw(benchmark::State& state, Measure measure, Raw raw, const char* name) {
  double mesh = 0.0, flat = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    measure();
    mesh += Seconds(start);
    start = std::chrono::steady_clock::now();
    raw();
    benchmark::ClobberMemory();
    flat += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters[name] = mesh / n * 1e3;
  state.counters["raw_ms"] = flat / n * 1e3;
  state.counters["ratio"] = flat > 0 ? mesh / flat : 0.0;
}

void BM_NormalsFlat1M(benchmark::State& state) {
  auto mesh = GridMesh();
  FlatGrid flat(*mesh);
  AgainstRaw(
      state, [&] { mesh->NormalsFlat(); },
      [&] {
        // Each vertex takes the face normal of its first quad, and a vertex in no quad gets (0, 0,
        // 1).
        for (size_t v = 0; v < flat.firstQuad.size(); ++v) {
          float* n = &flat.normals[3 * v];
          if (flat.firstQuad[v] < 0) n[0] = 0, n[1] = 0, n[2] = 1;
          else flat.Face(flat.firstQuad[v], n);
        }
      },
      "flat_ms");
}
BENCHMARK(BM_NormalsFlat1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_NormalsSmooth1M(benchmark::State& state) {
  auto mesh = GridMesh();
  FlatGrid flat(*mesh);
  AgainstRaw(
      state, [&] { mesh->NormalsSmooth(180.0f, 1.0f); },
      [&] {
        // This is an unweighted sum of the unit normals of the vertex's faces, then normalised.
        // The result is zero when the vertex has no quads or the normals cancel.
        for (size_t v = 0; v < flat.quadsOf.size(); ++v) {
          float s[3] = {0, 0, 0}, f[3];
          for (const int q : flat.quadsOf[v]) {
            flat.Face(q, f);
            s[0] += f[0], s[1] += f[1], s[2] += f[2];
          }
          const float l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
          float* n = &flat.normals[3 * v];
          n[0] = l > 0 ? s[0] / l : 0, n[1] = l > 0 ? s[1] / l : 0, n[2] = l > 0 ? s[2] / l : 0;
        }
      },
      "smooth_ms");
}
BENCHMARK(BM_NormalsSmooth1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VerticesTransform1M(benchmark::State& state) {
  auto mesh = GridMesh();
  // This gives the mesh normals to transform alongside the positions, while flat.normals holds the
  // constructor's zeros.
  mesh->NormalsFlat();
  FlatGrid flat(*mesh);
  KMatrix4 m;
  m.Identity();
  m.Move(1, 2, 3);
  m.RotZ(0.3f);
  AgainstRaw(
      state, [&] { mesh->VerticesTransform(m); },
      [&] {
        // The raw loop reads m.m as three rows with the translation in k[3], k[7] and k[11]. It
        // applies them to both positions and normals, in place, so the data moves further with
        // each iteration.
        const float* k = m.m;
        for (std::vector<float>* list : {&flat.xyz, &flat.normals})
          for (size_t i = 0; i < list->size(); i += 3) {
            float* p = &(*list)[i];
            const float x = p[0], y = p[1], z = p[2];
            p[0] = k[0] * x + k[1] * y + k[2] * z + k[3];
            p[1] = k[4] * x + k[5] * y + k[6] * z + k[7];
            p[2] = k[8] * x + k[9] * y + k[10] * z + k[11];
          }
      },
      "transform_ms");
}
BENCHMARK(BM_VerticesTransform1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_IdentitySceneTool1M(benchmark::State& state) {
  std::string error;
  if (!Plugin("Scene3DTestPlugin", &error)) {
    state.SkipWithError(("the 3-D test plug-in did not load: " + error).c_str());
    return;
  }
  // The grid scene tools must be registered before CreateTool asks for Bench.GridScene.
  EnterGridScene();
  Journal::Enable(false);
  DovadoTesting::Harness h;
  DovadoTesting::Tool source = h.CreateTool("Bench.GridScene");
  DovadoTesting::Tool identity = h.CreateTool("Test3D.Identity");
  h.Connect(source, "Output", identity, "SceneInput");
  double tool = 0.0, bare = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // The identity tool is invalidated before each render, so every iteration renders it afresh.
    h.Doc().Invalidate(identity.Get());
    DovadoTesting::Held out = h.Render(identity);
    benchmark::DoNotOptimize(out.Get());
    tool += Seconds(start);
    start = std::chrono::steady_clock::now();
    Matrix4f world;
    K3Object* mesh = GeometryToObject(Grid(), world);
    KMatrix4 inverse;
    // The bare path is BM_GeometryRoundTrip1M's conversion plus a vertex transform by the inverse
    // of a default-constructed KMatrix4.
    mesh->VerticesTransform(inverse.Inverse());
    Geometry3D* back = GeometryFromObject(nullptr, mesh, nullptr, -1);
    delete mesh;
    back->Recycle();
    bare += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = tool / n * 1e3;
  state.counters["round_trip_ms"] = bare / n * 1e3;
  state.counters["ratio"] = bare > 0 ? tool / bare : 0.0;
}
BENCHMARK(BM_IdentitySceneTool1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Welding 100,000 vertices through the grid of cells, beside a raw pass that files every
// position into the same cells.
void BM_VerticesWeld100k(benchmark::State& state) {
  // The fixed seed gives the same coordinates, in [0, 50), on every run.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(0.0f, 50.0f);
  K3Object mesh;
  std::vector<float> xyz;
  for (int i = 0; i < 100000; ++i) {
    // Every tenth vertex repeats the position of vertex i - 5: for example, vertex 9 repeats
    // vertex 4. This makes 10,000 exact duplicates for the weld to merge.
    const KVector3 p = i % 10 == 9 ? mesh.GetVertexPosition(i - 5)
                                   : KVector3(coordinate(random), coordinate(random), coordinate(random));
    mesh.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
    xyz.insert(xyz.end(), {p.x, p.y, p.z});
  }
  // This makes 33,333 triangles over vertices 0..99998, leaving vertex 99999 in no triangle.
  for (int i = 0; i + 2 < 100000; i += 3) mesh.AddTriangle(i, i + 1, i + 2, 0, false);
  std::vector<std::vector<int>> original;
  for (const K3Poly* p : mesh.polys) original.push_back(p->vertices);
  AgainstRaw(
      state,
      [&] {
        // The weld rewrites the polygons, so each timed pass first restores the saved lists, and
        // that restore is counted in weld_ms.
        for (size_t i = 0; i < original.size(); ++i) mesh.polys[i]->vertices = original[i];
        mesh.VerticesWeld(0.01f, 0);
      },
      [&] {
        std::unordered_map<int64_t, int> cells;
        for (size_t i = 0; i < xyz.size(); i += 3) {
          // Cell indices are below 5000 for coordinates under 50, so each fits in 13 bits.
          // Shifting by 42 and 21 keeps the three fields from overlapping. For example, x = 1.234
          // falls in cell 123.
          const int64_t key = (int64_t(xyz[i] / 0.01f) << 42) ^ (int64_t(xyz[i + 1] / 0.01f) << 21) ^
                              int64_t(xyz[i + 2] / 0.01f);
          ++cells[key];
        }
        // cells.size() is the number of distinct occupied cells.
        benchmark::DoNotOptimize(cells.size());
      },
      "weld_ms");
}
BENCHMARK(BM_VerticesWeld100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
