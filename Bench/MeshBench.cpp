// Meshes are copied whole by the scene tools: copying a mesh of 100000 quads.
#include <benchmark/benchmark.h>

#include <memory>

#include "Effects3D/K3Object.h"

namespace {

// A grid of columns x rows quads on shared vertices, one normal per vertex.
std::unique_ptr<K3Object> Grid(int columns, int rows) {
  std::unique_ptr<K3Object> m(new K3Object());
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      m->AddVertex(KVector3(float(c), float(r), 0), KVector2(float(c) / columns, float(r) / rows),
                   KColor(1, 1, 1, 1), 1.0f);
      m->AddNormal(KVector3(0, 0, 1));
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int a = r * (columns + 1) + c;
      m->AddQuad(a, a + 1, a + columns + 2, a + columns + 1, 0, false);
    }
  return m;
}

void BM_MeshCopy(benchmark::State& state) {
  const std::unique_ptr<K3Object> mesh = Grid(400, 250);
  for (auto _ : state) {
    std::unique_ptr<K3Object> copy(mesh->CopyOf());
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * mesh->GetPolyCount());
}

}  // namespace

BENCHMARK(BM_MeshCopy)->Unit(benchmark::kMillisecond);
