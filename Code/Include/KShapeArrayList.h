#pragma once
// The contours of one shape as polylines, in chain order. The list owns its arrays.
#include "KList.h"
#include "KShapeArray.h"
#include "KShapeEdgeTable.h"

class KShape;

class KShapeArrayList : public KList {
 public:
  // Splits s into its contours; null gives an empty list.
  explicit KShapeArrayList(const KShape* s = nullptr);

  KShapeArray* GetFirst() const { return static_cast<KShapeArray*>(first); }
  // Gives every array the turning sense of the first.
  void Orient();
  // Appends every array to s as a contour of its own; false when there is none.
  bool AddToShape(KShape* s) const;
  // Scan conversion as KShape::ConvertTo of the shape AddToShape would make, every point with
  // the given mode, without making it: the arrays' vertices are the only copy of the contours.
  ShapeTableStatus ConvertTo(ShapeEdgeTables& tables, ShapeWindingMode mode, float offsetX, float offsetY,
                             float scaleX, float scaleY) const;
};
