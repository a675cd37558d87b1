// Meshes from 2-D shapes: triangulated faces, extruded skins and profiles swept along paths.
#include <memory>

#include "Effects3D/K3Object.h"
#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeArray3.h"
#include "KShapeArrayList.h"
#include "KShapeEffectData.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KShapeTess.h"
#include "Tess2Api.h"

namespace {

// Lets unique_ptr free the tesselator through the library's delete call on every exit path.
struct TessDeleter {
  void operator()(TESStesselator* t) const { tessDeleteTess(t); }
};

}  // namespace

// Feeds every contour of every shape in the list to libtess2 as a 2-D contour. Odd winding turns
// nested contours into holes. The result becomes triangles at z = 0 with normal +z, and texture
// coordinates are the list matrix applied to each point.
void K3Object::AddTesselate(KShapeList& list) {
  KShapeTessMemory memory;
  TESSalloc alloc = KShapeTessAllocator(&memory);
  std::unique_ptr<TESStesselator, TessDeleter> tess(tessNewTess(&alloc));
  memory.Raise();
  if (!tess) return;
  for (KShape* s = list.GetFirst(); s; s = static_cast<KShape*>(s->next)) {
    KShapeArrayList contours(s);
    for (KShapeArray* a = contours.GetFirst(); a; a = static_cast<KShapeArray*>(a->next)) {
      std::vector<float> xy;
      xy.reserve(size_t(a->GetCount()) * 2);
      for (const KVector2& p : a->points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
      }
      // Empty contours are skipped; the stride is two floats per point.
      if (a->GetCount() > 0) tessAddContour(tess.get(), 2, xy.data(), int(sizeof(float) * 2), a->GetCount());
    }
  }
  // A failed triangulation has no elements to trust: the mesh gets nothing. The library reports
  // a shortage only as a failure, which fails the step instead.
  const int made = tessTesselate(tess.get(), TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr);
  memory.Raise();
  if (!made) return;
  const int vertexCount = tessGetVertexCount(tess.get());
  const int elementCount = tessGetElementCount(tess.get());
  const TESSreal* verts = tessGetVertices(tess.get());
  const TESSindex* elements = tessGetElements(tess.get());
  // Counts and pointers are validated before anything is read.
  if (vertexCount < 0 || elementCount < 0 || (vertexCount > 0 && !verts) || (elementCount > 0 && !elements)) return;
  // Any undefined or out-of-range index stops the method before a single vertex is added, so the
  // mesh gets all of the triangulation or none of it.
  for (int e = 0; e < elementCount; ++e)
    for (int c = 0; c < 3; ++c) {
      const TESSindex i = elements[3 * e + c];
      if (i == TESS_UNDEF || i < 0 || i >= vertexCount) return;
    }
  for (int i = 0; i < vertexCount; ++i) {
    const KVector2 p(verts[2 * i], verts[2 * i + 1]);
    // Vertices are added in the library's order, so its element indices are passed unchanged to
    // AddTriangle.
    AddVertex(KVector3(p.x, p.y, 0.0f), list.matrix * p, KColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    AddNormal(KVector3(0.0f, 0.0f, 1.0f));
  }
  for (int e = 0; e < elementCount; ++e)
    AddTriangle(elements[3 * e], elements[3 * e + 1], elements[3 * e + 2], 0, false);
}

// For each pair of consecutive rings, emits two triangles per contour segment, each quad with four
// vertices of its own. A ring is the contour offset by widths.z, with offsets' x and y added and
// its z set from offsets. The profile vector's x scales the contour's 2-D normal, and its y
// becomes the normal's z.
void K3Object::AddShapeSkin(KShapeArray& contour, KShapeArray3& offsets, KShapeArray3& widths, KShapeArray& profile,
                            KSkinUVData& uv) {
  const int steps = offsets.GetCount();
  // Needs at least two rings, with one width and one profile entry per ring.
  if (steps < 2 || widths.GetCount() < steps || profile.GetCount() < steps) return;
  // Mode 1 maps u to arc length around the contour over Lc, and v to arc length along the offsets
  // over Lp. For a unit square (Lc = 4), the third segment covers u from 0.5 to 0.75.
  const float Lp = offsets.Length(), Lc = contour.Length();
  const int segments = contour.GetSegmentCount();
  float w0 = 0.0f;
  for (int i = 0; i + 1 < steps; ++i) {
    const KVector3& a = offsets.GetVector(i);
    const KVector3& b = offsets.GetVector(i + 1);
    const float w1 = w0 + (b - a).Length();
    const KVector2 nA = profile.GetVector(i), nB = profile.GetVector(i + 1);
    KShapeArray ringA(contour), ringB(contour);
    ringA.OffsetSimple(widths.GetVector(i).z);
    ringB.OffsetSimple(widths.GetVector(i + 1).z);
    float u0 = 0.0f;
    // Stops at the shortest of the contour's segments and the two offset rings.
    for (int j = 0; j < segments && j < ringA.GetCount() && j < ringB.GetCount(); ++j) {
      const int k = contour.IndexNext(j);
      const KVector2 c0 = contour.GetVector(j), c1 = contour.GetVector(k);
      const float u1 = u0 + (c0 - c1).Length();
      const auto at = [](const KShapeArray& ring, int index, const KVector3& move) {
        const KVector2& p = ring.GetVector(index);
        return KVector3(p.x + move.x, p.y + move.y, move.z);
      };
      const KVector3 p0 = at(ringA, j, a), p1 = at(ringA, ringA.IndexNext(j), a);
      const KVector3 p2 = at(ringB, ringB.IndexNext(j), b), p3 = at(ringB, j, b);
      KVector2 t0, t1, t2, t3;
      if (uv.mode == 1) {
        t0 = KVector2(u0 / Lc, w0 / Lp);
        t1 = KVector2(u1 / Lc, w0 / Lp);
        t2 = KVector2(u1 / Lc, w1 / Lp);
        t3 = KVector2(u0 / Lc, w1 / Lp);
      } else {
        // Other modes map the contour point through uv.matrix, so every ring of a segment shares
        // the same coordinates.
        t0 = t3 = uv.matrix * c0;
        t1 = t2 = uv.matrix * c1;
      }
      const KColor white(1.0f, 1.0f, 1.0f, 1.0f);
      const int i0 = AddVertex(p0, t0, white, 1.0f);
      const int i1 = AddVertex(p1, t1, white, 1.0f);
      const int i2 = AddVertex(p2, t2, white, 1.0f);
      const int i3 = AddVertex(p3, t3, white, 1.0f);
      const KVector2 m0 = contour.GetNormal(j, true), m1 = contour.GetNormalNext(j, false);
      AddNormal(KVector3(nA.x * m0.x, nA.x * m0.y, nA.y));
      AddNormal(KVector3(nA.x * m1.x, nA.x * m1.y, nA.y));
      AddNormal(KVector3(nB.x * m1.x, nB.x * m1.y, nB.y));
      AddNormal(KVector3(nB.x * m0.x, nB.x * m0.y, nB.y));
      AddTriangle(i0, i1, i2, 0, false);
      AddTriangle(i0, i2, i3, 0, false);
      u0 = u1;
    }
    w0 = w1;
  }
}

// Every contour gets its smoothed normals from the same amount and angle, and is skinned with the
// same rings. The uv matrix comes from the list.
void K3Object::AddShapeSkin(KShapeList& list, KShapeArray3& offsets, KShapeArray3& widths, KShapeArray& profile,
                            float amount, float angle, KSkinUVData& uv) {
  uv.matrix = list.matrix;
  for (KShape* s = list.GetFirst(); s; s = static_cast<KShape*>(s->next)) {
    KShapeArrayList contours(s);
    for (KShapeArray* a = contours.GetFirst(); a; a = static_cast<KShapeArray*>(a->next)) {
      a->SetNormals(amount, angle);
      AddShapeSkin(*a, offsets, widths, profile, uv);
    }
  }
}

// Builds a grid of n path samples by m profile points in a separate object, so the quad indices i
// * m + j start at 0, and then adds that object. u runs along the path and v along the profile.
void K3Object::AddPathProfile(KShapeArray3& path, KShapeArray& profile) {
  K3Object tube;
  const int n = path.GetCount(), m = profile.GetCount();
  const int s = profile.IsClosed() ? m : m - 1;
  // Every sample needs a frame.
  if (n < 1 || m < 1 || int(path.frames.size()) < n) return;
  for (int i = 0; i < n; ++i) {
    const KMatrix4& frame = path.GetFrame(i);
    for (int j = 0; j < m; ++j) {
      const KVector2& p = profile.GetVector(j);
      // A path of one point has no length to spread the texture over: u is 0.
      const float u = n > 1 ? float(i) / float(n - 1) : 0.0f;
      tube.AddVertex(frame * KVector3(p.x, p.y, 0.0f), KVector2(u, s > 0 ? float(j) / float(s) : 0.0f),
                     KColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    }
  }
  if (n >= 2)
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j < s; ++j) {
        // A closed profile has m segments, and its last one wraps to point 0: with m = 4, j = 3
        // joins index 0. An open profile has m - 1 segments and never wraps.
        const int k = j == m - 1 ? 0 : j + 1;
        tube.AddQuad(i * m + j, (i + 1) * m + j, (i + 1) * m + k, i * m + k, 0, false);
      }
  Add(&tube);
}

void K3Object::AddPathProfile(KShapeArray3& path, int type, float radius, float radius2, int segments, bool invert,
                              KShapeGroup* shape) {
  // Type 2 without a shape falls back to the polygon profile.
  if (type == 2 && !shape) type = 0;
  if (type == 1) {
    // The radius is floored at 1e-6 so the star's inner ratio radius2 / r never divides by zero.
    const float r = radius > 1e-6f ? radius : 1e-6f;
    KShapeArray profile;
    profile.CreateShape(SPR_Star, KVector2(1.0f, radius2 / r), segments, 0.0f);
    if (invert) profile.OrientationSwap();
    AddPathProfile(path, profile);
  } else if (type == 2) {
    // Each contour of each shape is swept as its own tube; the loop ends when no contour is
    // returned.
    for (KShapeList* list : shape->lists)
      for (KShape* s = list ? list->GetFirst() : nullptr; s; s = static_cast<KShape*>(s->next)) {
        KShapePoint* cursor = s->GetFirstPoint();
        while (cursor) {
          std::unique_ptr<KShapeArray> contour(GetFirstShapeArray(cursor));
          if (!contour) break;
          if (invert) contour->OrientationSwap();
          AddPathProfile(path, *contour);
        }
      }
  } else {
    KShapeArray profile;
    profile.CreateShape(SPR_Polygon2, KVector2(1.0f, 1.0f), segments, 0.0f);
    if (invert) profile.OrientationSwap();
    AddPathProfile(path, profile);
  }
}
