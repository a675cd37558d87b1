// Plug-in code whose allocations fail part-way: what it made so far is freed (the leak checker of
// the sanitizer build reports anything left behind when this program ends).
// A program of its own, because it replaces the global operator new (WatchedAllocator) to fail a
// chosen request.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "WatchedAllocator.h"

using WatchedAllocator::Arm;
using WatchedAllocator::Disarm;

namespace {

using namespace Dovado;

// Runs make with the first, second, ... allocation failing until it gets through; gives the number
// of runs that failed. make frees what it gets back.
template <class Make>
int FailEachAllocationInTurn(Make make) {
  for (long n = 1; n < 100000; ++n) {
    Arm(n);
    try {
      make();
      Disarm();
      return int(n - 1);
    } catch (const std::bad_alloc&) {
      Disarm();
    }
  }
  return -1;
}

// Two triangles on four positions with normals: vertices, normals and polygons to allocate.
TEST(AllocationFailure, GeometryToObjectFreesTheHalfBuiltMesh) {
  Geometry3D* g = new Geometry3D(nullptr, true);
  g->Init();
  g->PrimType = Geometry3D::PRIM_Triangles;
  g->NumFaces = 2;
  g->NumIndices = 6;
  auto* positions = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, 4);
  const Vec3f square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i) (*positions)[i] = square[i];
  const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
  std::copy(indices, indices + 6, positions->AllocIndices(6));
  g->Streams.Add(positions);
  auto* normals = new StreamT<VertexTraits3f>(Stream::Normal, Stream::ObjectSpace, 1);
  (*normals)[0] = Vec3f{0, 0, 1};
  std::fill_n(normals->AllocIndices(6), 6, 0u);
  g->Streams.Add(normals);

  Matrix4f identity;
  int polygons = 0;
  const int failed = FailEachAllocationInTurn([&] {
    K3Object* mesh = GeometryToObject(g, identity);
    polygons = mesh->GetPolyCount();
    delete mesh;
  });
  g->Recycle();
  EXPECT_GT(failed, 2);
  EXPECT_EQ(polygons, 2);
}

}  // namespace
