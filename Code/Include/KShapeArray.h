#pragma once
// One contour of a shape as a flat polyline, the form in which most shape operations work.
// Arrays are short-lived: an operation splits a shape, works on its arrays and appends the
// results to a new shape. Normals are valid only after SetNormals and until the vertices change.
#include <cstdint>
#include <vector>

#include "KList.h"
#include "KShapeEffectData.h"
#include "KShapePoint.h"
#include "KVector.h"

class KPenStyle;
class KShape;
class KShapeArrayList;

class KShapeArray : public KListItem {
 public:
  std::vector<KVector2> points;
  // Two per vertex after SetNormals: 2i of the segment arriving at vertex i, 2i + 1 of the one
  // leaving it.
  std::vector<KVector2> normals;
  bool closed = false;

  KShapeArray() = default;
  // n vertices at the origin.
  explicit KShapeArray(int n);
  // The vertices and the closed flag; not the normals.
  KShapeArray(const KShapeArray& other);
  // Every point of the chain, control points and all contours included; closed when the last
  // point closes its contour.
  explicit KShapeArray(const KShape* s);
  KShapeArray& operator=(const KShapeArray&) = delete;

  void Add(const KVector2& v) { points.push_back(v); }
  int GetCount() const { return int(points.size()); }
  const KVector2& GetVector(int i) const { return points[i]; }
  void SetVector(int i, const KVector2& v) { points[i] = v; }
  bool IsClosed() const { return closed; }
  void SetClosed(bool c) { closed = c; }
  int GetSegmentCount() const { return closed ? GetCount() : GetCount() - 1; }
  int IndexNext(int i) const { return i + 1 < GetCount() ? i + 1 : 0; }
  int IndexPrev(int i) const { return i > 0 ? i - 1 : GetCount() - 1; }
  const KVector2& GetNormal(int i, bool side) const { return normals[2 * i + (side ? 1 : 0)]; }
  const KVector2& GetNormalNext(int i, bool side) const { return GetNormal(IndexNext(i), side); }
  // The neighbours; at the ends of an open polyline they continue its end segments straight on.
  KVector2 GetVectorPrev(int i) const;
  KVector2 GetVectorNext(int i) const;

  float Length() const;
  // The turning sense: true when the corners' turning values add up to more than n half turns.
  bool Orientation() const;
  // Reverses the vertices; the normals are left as they are.
  void OrientationSwap();
  // An empty array gives min (0, 0) and max (-1, -1).
  void BoundingRectangle(KVector2& min, KVector2& max) const;
  // Even-odd crossing test; the closing edge counts, open or not.
  bool Inside(const KVector2& p) const;
  // Whether this polyline lies inside other, judged by its first vertex.
  bool Inside(const KShapeArray* other) const;

  KShapeArray* CopyOf() const;
  // A new shape without properties holding this polyline as one contour.
  KShape* ShapeOf() const;
  // Appends the vertices (reversed when asked) to s, starting a new contour when asked.
  void AddToShape(KShape* s, bool reverse, bool newContour) const;
  // smooth 0 keeps the segment normals; up to 1 it blends the two normals of a corner whose
  // turn stays within maxAngle degrees.
  void SetNormals(float smooth, float maxAngle);
  // Arrays are moved by transforming the shape they come from.
  void Transform(const KMatrix4&) {}

  // The most points one contour may produce in an operation, so that tiny steps along a long
  // contour cannot exhaust memory or time.
  static constexpr int kMaxPoints = 1 << 20;

  // Path operations: each returns a new shape without properties (WriteOnOf null outside 0 .. 1).
  KShape* DashDotOf(const KShapeEffectDashDotData& data, float scale) const;
  KShape* KillOf(const KShapeEffectKillData& data) const;
  KShape* OffsetStartOf(float start) const;
  KShape* ResampleOf(const KShapeEffectResampleData& data) const;
  KShape* SmoothOf(float smooth, float curvature) const;
  // The points SmoothOf makes of n vertices, open or closed: a curve of three points a segment.
  static int64_t SmoothCount(int n, bool closed);
  KShape* WriteOnOf(KRange range) const;
  KShape* ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const;

  // Preset contours appended to this array, which becomes closed.
  void CreateShape(ShapePresetType type, KVector2 size, int steps, float angle);
  void CreateRectangle(float left, float right, float top, float bottom, float radius, int steps);
  void CreateSegment(float angleStart, float angleEnd, float radiusOuter, float radiusInner, int steps);

  // Offsets and strokes of this one polyline. OffsetOf sets the normals it needs.
  KShape* OffsetOf(const KShapeEffectOffsetData& data);
  // Every vertex moved in place to its miter-offset position.
  void OffsetSimple(float offset);
  // Null for fewer than two vertices.
  KShape* OutlineOf(const KPenStyle& pen) const;
  // The contours of OutlineOf appended to out as closed polylines, in the order OutlineOf
  // chains them: for a closed polyline its outer side and its inner side run backwards, for an
  // open one a single ring around it with its end caps. Nothing for fewer than two vertices.
  void OutlineContours(const KPenStyle& pen, KShapeArrayList& out) const;
};

// Reads the contour that starts at cursor and advances cursor to the next contour's first point
// (null at the end of the chain). A contour of fewer than two distinct vertices gives null and
// leaves cursor where it was, which ends the splitting of the shape.
KShapeArray* GetFirstShapeArray(KShapePoint*& cursor);
// The vertex count of the array GetFirstShapeArray would read at cursor, with its closed flag,
// counted without making it; the cursor moves on as it would. 0 where it would give null.
int CountFirstShapeArray(const KShapePoint*& cursor, bool& closed);
