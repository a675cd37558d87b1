#pragma once
// The glue between shapes and the polygon-clipping library: shapes go in as polygons of 64-bit
// integer points (a shape unit times the scale, 1e6 in every operation) and come back as closed
// line contours.
#include <clipper.hpp>

class KShape;
class KShapeGroup;

// The largest scaled coordinate handed over. The library rejects (by throwing) coordinates
// beyond its range, and converting larger floats to integers is undefined, so bigger ones are
// clamped to this; at the scale 1e6 it is a billion shape units.
constexpr float kClipperCoordinateLimit = 1e15f;

ClipperLib::ClipType ToClipType(int type);
ClipperLib::PolyFillType ToPolyFillType(int fill);
ClipperLib::JoinType ToJoinType(int join);
ClipperLib::EndType ToEndType(int end, float roundness);

// One path per contour, control points included; whether a contour is closed is not carried.
// Points with a coordinate that is not a finite number are left out.
void PathsFromShape(ClipperLib::Paths& out, const KShape* shape, float scale);
void PathsFromShapeGroup(ClipperLib::Paths& out, const KShapeGroup* group, float scale);
// A new shape without properties holding every path as a closed contour.
KShape* ShapeFromPaths(const ClipperLib::Paths& in, float scale);
