// Triangulation of a shape's contours (odd winding) by the tesselator.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeArrayList.h"
#include "KShapeTess.h"

namespace {

// Notes in the record what an allocation asked for, and whether it found no memory.
void* Noted(void* userData, unsigned int size, void* p) {
  auto* memory = static_cast<KShapeTessMemory*>(userData);
  memory->allocated += size;
  if (!p && size > 0) memory->shortfall = true;
  return p;
}

void* TessAlloc(void* userData, unsigned int size) { return Noted(userData, size, std::malloc(size)); }

// Without it the sweep cannot grow its event queue and gives up on inputs with many crossings.
void* TessRealloc(void* userData, void* ptr, unsigned int size) {
  return Noted(userData, size, std::realloc(ptr, size));
}

void TessFree(void*, void* ptr) { std::free(ptr); }

// A contour's vertices as the tesselator reads them; points that are not finite are left out.
std::vector<float> ContourCoordinates(const KShapeArray& array) {
  std::vector<float> xy;
  xy.reserve(array.points.size() * 2);
  for (const KVector2& v : array.points) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
    xy.push_back(v.x);
    xy.push_back(v.y);
  }
  return xy;
}

void AddTriangles(KShape* result, TESStesselator* tess) {
  const int vertexCount = tessGetVertexCount(tess);
  const TESSreal* vertices = tessGetVertices(tess);
  const int triangles = tessGetElementCount(tess);
  const TESSindex* elements = tessGetElements(tess);
  if (!vertices || !elements) return;
  auto vertex = [&](TESSindex i) { return KVector2(vertices[2 * i], vertices[2 * i + 1]); };
  for (int t = 0; t < triangles; ++t) {
    const TESSindex* e = elements + 3 * t;
    if (e[0] < 0 || e[1] < 0 || e[2] < 0 || e[0] >= vertexCount || e[1] >= vertexCount || e[2] >= vertexCount) continue;
    result->MoveTo(vertex(e[0]));
    result->LineTo(vertex(e[1]));
    result->LineTo(vertex(e[2]), true);
  }
}

}  // namespace

TESSalloc KShapeTessAllocator(KShapeTessMemory* memory) {
  TESSalloc alloc{};
  alloc.memalloc = TessAlloc;
  alloc.memrealloc = TessRealloc;
  alloc.memfree = TessFree;
  alloc.userData = memory;
  alloc.extraVertices = 2560;
  return alloc;
}

KShape* KShape::TriangulateOf(const KShapeEffectTriangulateData& data) const {
  std::unique_ptr<KShape> result(new KShape(this));
  if (data.type == 1) return result.release();
  KShapeTessMemory memory;
  TESSalloc alloc = KShapeTessAllocator(&memory);
  const std::unique_ptr<TESStesselator, void (*)(TESStesselator*)> tess(tessNewTess(&alloc), tessDeleteTess);
  memory.Raise();
  if (!tess) return result.release();
  const KShapeArrayList contours(this);
  for (const KListItem* item = contours.First(); item; item = item->next) {
    const std::vector<float> xy = ContourCoordinates(*static_cast<const KShapeArray*>(item));
    if (!xy.empty()) tessAddContour(tess.get(), 2, xy.data(), 2 * sizeof(float), int(xy.size() / 2));
  }
  const int made = tessTesselate(tess.get(), TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr);
  // The library reports a shortage only as a failed or partial result.
  memory.Raise();
  if (made) AddTriangles(result.get(), tess.get());
  return result.release();
}
