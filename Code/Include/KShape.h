#pragma once
// One drawable item: a chain of points forming one or more contours, each open or closed, made
// of straight, quadratic and cubic segments, with optional fill and pen colours of its own.
// A shape owns its points. Operations whose names end in Of return a new shape that the caller
// owns and leave this one unchanged.
#include <cstdint>
#include <functional>

#include "KColor.h"
#include "KImageRegion.h"
#include "KList.h"
#include "KShapeEdgeTable.h"
#include "KShapeEffectData.h"
#include "KShapePoint.h"
#include "KStyle.h"
#include "KVector.h"

class KShapeArray;
class KShapeArrayList;
class KShapeEffectOutlineData;

class KShape : public KListItem {
 public:
  KShapePoint* first = nullptr;
  KShapePoint* last = nullptr;
  int32_t count = 0;
  int32_t conicCount = 0;
  int32_t bezierCount = 0;
  // The properties: carried over by every operation that derives one shape from another.
  bool fillOverride = false;
  bool penOverride = false;
  KColor fillColor;
  KColor penColor;

  // Empty, with the properties of from (defaults for null).
  explicit KShape(const KShape* from = nullptr);
  // Owning: a shape is copied with CopyOf.
  KShape(const KShape&) = delete;
  KShape& operator=(const KShape&) = delete;
  ~KShape() override;

  // Does nothing for null.
  void CopyProperties(const KShape* from);
  // Deletes the points; the properties stay.
  void Clear();
  // The shape's own colours replace the style's where the shape overrides them.
  void UpdateStyle(KStyle& style) const;

  // Building: every point goes to the end of the chain.
  // Takes ownership of p (null is ignored).
  void AddPoint(KShapePoint* p);
  void MoveTo(const KVector2& p, bool close = false);
  void LineTo(const KVector2& p, bool close = false);
  void To(const KVector2& p, bool move, bool close);
  void ConicTo(const KVector2& c, const KVector2& e, bool close = false);
  void BezierTo(const KVector2& c1, const KVector2& c2, const KVector2& e, bool close = false);
  // Closes the contour that ends at the last point.
  void Close();
  // The curve from the last point (the origin on an empty shape) as steps line points.
  void FlatConicTo(const KVector2& c, const KVector2& e, int steps, bool close);
  void FlatBezierTo(const KVector2& c1, const KVector2& c2, const KVector2& e, int steps, bool close);
  // A rational B-spline as a move point and line points; with null knots, the control polygon.
  // knots holds count + order values and weights count values.
  void FlatBSplineTo(const KVector2* points, int count, const float* knots, int order, const float* weights,
                     int steps, bool close);
  void AddPointCopy(const KShapePoint* p);
  // Appends src's points: reversed (every contour then runs backwards and is closed), taken
  // over (src is left empty), or copied. A mode other than SWM_Keep goes onto every new point.
  void AddShape(KShape* src, bool reverse, ShapeWindingMode mode, bool move);
  void AddShape(const KShape* src, float dx, float dy, bool, ShapeWindingMode mode);
  // Returns the region that the transformed points cover.
  KImageRegion AddShape(const KShape* src, const KMatrix4& m, bool, ShapeWindingMode mode);

  // Queries.
  bool IsEmpty() const { return first == nullptr; }
  bool IsFlat() const { return conicCount == 0 && bezierCount == 0; }
  KShapePoint* GetFirstPoint() const { return first; }
  int GetCount() const { return count; }
  // lastOnly: whether the last contour is closed; otherwise whether every contour is.
  bool IsClosed(bool lastOnly) const;
  // Contour by contour, even-odd within each: a point in a hole is inside the contour around it.
  bool Inside(const KVector2& p) const;
  // Length of the line segments; moves, curves and closing edges add nothing.
  float Length() const;
  // Over every point, control points included; min and max stay as given for an empty shape.
  void Boundary(KVector2& min, KVector2& max) const;

  // Whole-shape operations.
  KShape* CopyOf() const;
  // Without points that repeat their predecessor.
  KShape* CleanOf() const;
  void Clean();
  // Every curve segment replaced by steps line points.
  KShape* FlattenOf(int steps) const;
  // The contours of FlattenOf(steps), as GetFirstShapeArray reads them, handed to op one at a
  // time as the flattening goes, without making the flattened shape; each is valid during its
  // call only.
  void EachFlatContour(int steps, const std::function<void(const KShapeArray&)>& op) const;
  void Transform(const KMatrix4& m);
  void FitSourceTo(const KVector2& srcMin, const KVector2& srcMax, const KVector2& dstMin, const KVector2& dstMax,
                   bool keepAspect);
  void FitTo(const KVector2& dstMin, const KVector2& dstMax, bool keepAspect);
  // Moves the centre of the bounding box onto c.
  void Center(const KVector2& c);

  // Preset contours centred on the origin, each appended as a new contour.
  void AddShape(ShapePresetType type, KVector2 size, int steps, float angle);
  void AddRectangle(float left, float right, float top, float bottom, float radius, int steps);
  void AddSegment(float angleStart, float angleEnd, float radiusOuter, float radiusInner, int steps);

  // Path operations, contour by contour. Each result carries this shape's properties.
  KShape* DashDotOf(const KShapeEffectDashDotData& data, float scale) const;
  KShape* KillOf(const KShapeEffectKillData& data) const;
  KShape* OffsetStartOf(float start) const;
  KShape* ResampleOf(const KShapeEffectResampleData& data) const;
  KShape* SmoothOf(float smooth, float curvature) const;
  // The points SmoothOf gives, counted contour by contour without making them.
  int64_t SmoothCount() const;
  KShape* WriteOnOf(const KShapeEffectWriteOnData& data) const;
  KShape* ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const;
  // mode 1 closes, 2 opens, 3 toggles every contour.
  KShape* CloseOpenOf(int mode) const;
  KShape* DuplicateOf(const KShapeEffectDuplicateData& data) const;

  // Polygon clipping, offsets, strokes and triangles.
  KShape* BooleanOf(const KShapeEffectBooleanData& data) const;
  KShape* OffsetOf(const KShapeEffectOffsetData& data) const;
  KShape* ReplicateOf(const KShapeEffectReplicateData& data) const;
  KShape* OutlineOf(const KShapeEffectOutlineData& data) const;
  // The contours OutlineOf would chain, appended to out as closed polylines without making the
  // shape; every point of them takes the mode ShapeWindingMode(data.pen.outlineWinding). False,
  // with nothing appended, for the polygon method (outlineMethod 0), whose outline exists only
  // as a shape.
  bool OutlineContoursOf(const KShapeEffectOutlineData& data, KShapeArrayList& out) const;
  KShape* TriangulateOf(const KShapeEffectTriangulateData& data) const;

  // The most points a flattening into scan tables may hold: beyond it the tables would take
  // gigabytes.
  static constexpr int64_t kMaxFlatPoints = int64_t(1) << 26;

  // Scan conversion: the shape flattened into new tables (curves with steps samples, every
  // point mapped to (scaleX x + offsetX, scaleY y + offsetY)), the point index sorted by row,
  // and room for as many edges. Every contour, open ones included, is linked into a ring.
  // Points that are not finite after mapping are left out. Past kMaxFlatPoints, or when memory
  // is short, the tables stay empty and the status says which.
  ShapeTableStatus ConvertTo(ShapeEdgeTables& tables, float offsetX, float offsetY, float scaleX, float scaleY,
                             int steps) const;

 private:
  // The current point curves start from.
  KVector2 CurrentPoint() const;
  // Takes over src's whole chain and counts.
  void TakeOver(KShape* src);
  void AddReversed(const KShape* src, ShapeWindingMode mode);
  // Runs op on every contour (of the flattened shape when flattenSteps >= 0 and there are
  // curves) and appends copies of the results to a new shape with this shape's properties.
  KShape* EachContourOf(int flattenSteps, const std::function<KShape*(KShapeArray&)>& op) const;
};
