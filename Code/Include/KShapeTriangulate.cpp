// Triangulation of a shape's contours (odd winding) by the tesselator.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "KShape.h"
#include "KShapeArrayList.h"
#include "KShapeTess.h"

namespace {

void* TessAlloc(void* userData, unsigned int size) {
  *static_cast<size_t*>(userData) += size;
  return std::malloc(size);
}

// Without it the sweep cannot grow its event queue and gives up on inputs with many crossings.
void* TessRealloc(void* userData, void* ptr, unsigned int size) {
  *static_cast<size_t*>(userData) += size;
  return std::realloc(ptr, size);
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

TESSalloc KShapeTessAllocator(size_t* allocated) {
  TESSalloc alloc{};
  alloc.memalloc = TessAlloc;
  alloc.memrealloc = TessRealloc;
  alloc.memfree = TessFree;
  alloc.userData = allocated;
  alloc.extraVertices = 2560;
  return alloc;
}

KShape* KShape::TriangulateOf(const KShapeEffectTriangulateData& data) const {
  auto* result = new KShape(this);
  if (data.type == 1) return result;
  size_t allocated = 0;
  TESSalloc alloc = KShapeTessAllocator(&allocated);
  TESStesselator* tess = tessNewTess(&alloc);
  if (!tess) return result;
  const KShapeArrayList contours(this);
  for (const KListItem* item = contours.First(); item; item = item->next) {
    const std::vector<float> xy = ContourCoordinates(*static_cast<const KShapeArray*>(item));
    if (!xy.empty()) tessAddContour(tess, 2, xy.data(), 2 * sizeof(float), int(xy.size() / 2));
  }
  if (tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr)) AddTriangles(result, tess);
  tessDeleteTess(tess);
  return result;
}
