/*
 * Constructors for a chain node. Each copy takes the position, type, close flag and winding of its
 * source, while prev and next keep their null defaults.
 */
#include "KShapePoint.h"

KShapePoint::KShapePoint(const KShapePoint& from)
    : x(from.x), y(from.y), type(from.type), close(from.close), winding(from.winding) {}

KShapePoint::KShapePoint(const KShapePoint& from, float dx, float dy) : KShapePoint(from) {
  x += dx;
  y += dy;
}

KShapePoint::KShapePoint(const KShapePoint& from, const KMatrix4& m) : KShapePoint(from) {
  // The position is taken from the source and then replaced by its transformed value.
  SetPosition(m * from.GetPosition());
}

// winding keeps its default, SWM_Rule.
KShapePoint::KShapePoint(float X, float Y, ShapePointType Type, bool Close)
    : x(X), y(Y), type(Type), close(Close) {}

KShapePoint::KShapePoint(const KVector2& p, ShapePointType Type, bool Close)
    : KShapePoint(p.x, p.y, Type, Close) {}
