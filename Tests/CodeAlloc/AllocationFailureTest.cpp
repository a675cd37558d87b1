// Plug-in code whose allocations fail part-way: what it made so far is freed (the leak checker of
// the sanitizer build reports anything left behind when this program ends).
// A program of its own, because it replaces the global operator new (WatchedAllocator) to fail a
// chosen request.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectCorners.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "Effects3D/KRegion3D.h"
#include "KData.h"
#include "KDataRecords.h"
#include "KImage.h"
#include "KLookUpTable.h"
#include "KOffsets.h"
#include "KOffsetsTable.h"
#include "KShapeGroup.h"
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

// An open curve: its offsets go through the polyline builders, not the polygon-clipping library
// (which loses what it made when memory runs out inside it).
KShape* OpenCurve() {
  auto shape = std::make_unique<KShape>();
  shape->MoveTo(KVector2(0, 0));
  shape->LineTo(KVector2(1, 0));
  shape->BezierTo(KVector2(2, 0), KVector2(2, 1), KVector2(1, 1));
  return shape.release();
}

// The shape value handed over, copied, flattened and ringed list by list as the shape tools do.
TEST(AllocationFailure, ShapeOperationsFreeTheHalfBuiltGroups) {
  KShapeEffectReplicateData rings;
  rings.number = 2;
  rings.offset = 0.05f;
  int points = 0;
  const int failed = FailEachAllocationInTurn([&] {
    KShapeGroup group(OpenCurve(), false);
    group.Add(group.Get(0), true);
    const std::unique_ptr<KShapeGroup> copy(group.CopyOf());
    const std::unique_ptr<KShapeGroup> flat(copy->FlattenOf(4));
    const std::unique_ptr<KShapeGroup> ringed(flat->ReplicateOf(rings));
    points = ringed->Get(1)->GetFirst()->GetCount();
  });
  EXPECT_GT(failed, 20);
  // The flattened curve has 2 + 4 points; each of the four rings as many again.
  EXPECT_EQ(points, 5 * 6);
}

// Three channels copied, then a fourth computed from them.
TEST(AllocationFailure, DataMathFreesTheHalfBuiltSet) {
  KData data(0);
  for (const char* name : {"a", "b", "c"}) data.AddChannel(new KDataChannel(name, KPT_Float, 4));
  KDataEffectMathData math;
  math.resultName = "sum";
  math.valueNames[0] = "a";
  math.valueNames[1] = "b";
  size_t channels = 0;
  const int failed = FailEachAllocationInTurn([&] {
    const std::unique_ptr<KData> result(KData::MathOf(&data, math));
    channels = result->channels.size();
  });
  EXPECT_GT(failed, 6);
  EXPECT_EQ(channels, 4u);
}

// A region with two inputs and a shape, copied whole.
TEST(AllocationFailure, RegionCopyFreesTheHalfBuiltCopy) {
  KRegion3D sphere(KRT_Sphere);
  KRegion3D region(KRT_Shape);
  const KShapeGroup shape(OpenCurve(), false);
  region.SetShape(&shape, KRMAP_Planar);
  int64_t nodes = 0;
  const int failed = FailEachAllocationInTurn([&] {
    KRegion3D merge(KRT_Merge);
    merge.SetInputs(&sphere, &region, KRM_Union);
    const std::unique_ptr<KRegion3D> copy(merge.CopyOf());
    nodes = copy->NodeCount();
  });
  EXPECT_GT(failed, 6);
  EXPECT_EQ(nodes, 3);
}

// Copies of a polygon's corners handed to a mesh, as Kill 3D and Poly Play 3D hand them: when
// memory runs out part-way, each copy is freed once, by the mesh or by the corners.
TEST(AllocationFailure, PolygonCornersHandedToAMeshAreFreedOnce) {
  K3Object source;
  source.AddQuad(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(1, 1, 0), KVector3(0, 1, 0), 0);
  int polygons = 0;
  const int failed = FailEachAllocationInTurn([&] {
    K3Object mesh;
    K3PolyCorners kept;
    kept.Read(source, 0);
    kept.AddTo(mesh, 0);
    K3PolyCorners extruded;
    extruded.Read(source, 0);
    K3ObjectExtrudeData extrude;
    extrude.distance = 1.0f;
    mesh.AddPolyExtrude(extruded.count, extruded.vertices, extrude, 0);
    polygons = mesh.GetPolyCount();
  });
  EXPECT_GT(failed, 12);
  EXPECT_EQ(polygons, 1 + 5);  // the quad kept, then the prism's top and four sides
}

// Lists of offsets come whole or not at all: a line or kernel whose entries cannot be allocated
// throws instead of coming back empty, which would draw nothing along it.
TEST(AllocationFailure, OffsetsThatCannotBeAllocatedThrowInsteadOfComingBackEmpty) {
  const std::unique_ptr<KImage> kernel(
      ImageFromHost(NewImageTagList(TagList{TagItem(IMG_Width, 5), TagItem(IMG_Height, 3)}), true));
  kernel->Fill(KColor(1, 1, 1, 1), true);
  const KOffsets line(0.3f, 20.0f, 1.0f, false, false);
  const KOffsets pixels(kernel.get(), 3, false, 0);
  ASSERT_GT(line.count, 20);
  ASSERT_EQ(pixels.count, 15);
  for (const auto& make : std::vector<std::function<int()>>{
           [] { return KOffsets(0.3f, 20.0f, 1.0f, false, false).count; },
           [] { return KOffsets(0.3f, 20.0f, 1.0f, false, true).count; },
           [&kernel] { return KOffsets(kernel.get(), 3, false, 0).count; },
           [&kernel] { return KOffsets(kernel.get(), 3, false, 1).count; }}) {
    int count = 0;
    EXPECT_EQ(FailEachAllocationInTurn([&] { count = make(); }), 1);
    EXPECT_EQ(count, make());
  }
}

// A direction whose slot cannot be built throws on the worker that asked, gives the table's lock
// back (a lock kept would stop the next ask) and stays unbuilt, so the next ask builds it whole.
TEST(AllocationFailure, OffsetsTableSlotThatCannotBeBuiltIsBuiltOnTheNextAsk) {
  KOffsetsTable reference(KOTT_Line, 90, 1.0f, true, false);
  int sx = 0, sy = 0;
  const KOffsets* whole = reference.GetOffsets(2.0f, 30.0f, sx, sy);
  ASSERT_GT(whole->count, 30);
  KOffsetsTable table(KOTT_Line, 90, 1.0f, true, false);
  const int failed = FailEachAllocationInTurn([&] {
    const KOffsets* built = table.GetOffsets(2.0f, 30.0f, sx, sy);
    ASSERT_EQ(built->count, whole->count);
    for (int i = 0; i < whole->count; ++i) EXPECT_EQ(built->entries[i].weight, whole->entries[i].weight);
  });
  EXPECT_EQ(failed, 2);  // the list, then its entries
}

// A curve's table whose entries the host cannot make for want of memory (its allocator, or the
// entries) throws, instead of mapping every index to itself as a table without a curve does.
TEST(AllocationFailure, CurveTableThatCannotBeMadeThrowsInsteadOfMappingToItself) {
  auto* curve = new LookUpTable({{0.0, 1.0}, {1.0, 0.0}});
  Reuser::FailAfter(0);
  EXPECT_THROW(KLookUpTable{curve}, std::bad_alloc);
  Reuser::FailAfter(-1);
  float first = 0.0f;
  int count = 0;
  EXPECT_GT(FailEachAllocationInTurn([&] {
              const KLookUpTable table(curve);
              count = table.GetCount();
              first = table.GetValue(0);
            }),
            0);
  EXPECT_EQ(count, 65536);
  EXPECT_EQ(first, 65535.0f);
  curve->Recycle();
}

}  // namespace
