#pragma once
// One node of a shape's point chain. Points are linked both ways so that operations can walk a
// contour forwards and backwards; the shape that holds the chain owns every node in it.
#include <cstdint>

#include "KVector.h"

// How a point is reached from the point before it.
enum ShapePointType : int32_t {
  SPT_Move = 0,    // starts a new contour
  SPT_Line = 1,    // a straight segment ends here
  SPT_Conic = 2,   // control point of a quadratic segment; its end point follows, also of type 2
  SPT_Bezier = 3,  // first control point of a cubic segment; control point 2 and the end follow
};

// The mode a point carries into scan conversion. As an argument, SWM_Keep leaves every point's
// own mode as it is.
enum ShapeWindingMode : int32_t {
  SWM_Keep = -1,
  SWM_Rule = 0,      // the channel's winding rule
  SWM_Subtract = 1,  // cuts its area out of the other points' area
  SWM_NonZero = 2,   // always the non-zero rule (outlines)
};

class KShapePoint {
 public:
  float x = 0.0f;
  float y = 0.0f;
  ShapePointType type = SPT_Move;
  bool close = false;  // on the last point of a closed contour
  ShapeWindingMode winding = SWM_Rule;
  KShapePoint* prev = nullptr;
  KShapePoint* next = nullptr;

  // The copies take every field but the links: a copied point belongs to no chain yet.
  KShapePoint(const KShapePoint& from);
  KShapePoint(const KShapePoint& from, float dx, float dy);
  // Only the 2-D affine part of the matrix acts on the position.
  KShapePoint(const KShapePoint& from, const KMatrix4& m);
  KShapePoint(float X, float Y, ShapePointType Type, bool Close);
  KShapePoint(const KVector2& p, ShapePointType Type, bool Close);
  // Links cannot be copied meaningfully; a point is assigned field by field where needed.
  KShapePoint& operator=(const KShapePoint&) = delete;

  KVector2 GetPosition() const { return KVector2(x, y); }
  void SetPosition(const KVector2& p) {
    x = p.x;
    y = p.y;
  }
};
