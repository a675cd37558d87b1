#pragma once
// Making scan tables (KShapeEdgeTable.h) from a walk over points: the walk hands every point,
// already in sub-samples, and every contour end first to a counter, which sizes the tables, and
// then to the writer, which fills them. The flattening of a shape's chain and that of a list of
// contours share it, so that the same points make the same tables.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KShape.h"
#include "KShapeEdgeTable.h"
#include "KShapePoint.h"

// Counts what the writer would write. A curve counts its samples without working them out.
class KShapeTableCounter {
 public:
  static constexpr bool kCountsOnly = true;
  int64_t count = 0;
  void Add(float, float, uint8_t) { ++count; }
  void AddSamples(int n) { count += n; }
  void EndContour() {}
};

class KShapeTableWriter {
 public:
  static constexpr bool kCountsOnly = false;

  // Where a point goes: (scaleX x + offsetX, scaleY y + offsetY), in sub-samples.
  struct Mapping {
    float offsetX, offsetY, scaleX, scaleY;
    float X(float x) const { return scaleX * x + offsetX; }
    float Y(float y) const { return scaleY * y + offsetY; }
  };

  // Runs walk over a counter and then over a writer into new tables and sorts their index by
  // row. Past KShape::kMaxFlatPoints, or when memory is short, the tables stay empty and the
  // status says which; a walk without finite points gives count 0.
  template <class Walk>
  static ShapeTableStatus Make(ShapeEdgeTables& tables, Walk&& walk) {
    tables.Clear();
    KShapeTableCounter counter;
    walk(counter);
    if (counter.count < 1) return STS_Made;
    if (counter.count > KShape::kMaxFlatPoints) return STS_TooLarge;
    if (!Allocate(tables, counter.count)) return STS_NoMemory;
    KShapeTableWriter writer(tables.points, tables.indices);
    walk(writer);
    return Finish(tables, writer.count);
  }

  // A point's mode as the scan reads it: only three counters exist, anything unknown follows
  // the channel's rule.
  static uint8_t WindingByte(ShapeWindingMode mode) {
    if (mode == SWM_Subtract) return 1;
    if (mode == SWM_NonZero) return 2;
    return 0;
  }

  // Points that are not finite are left out; the others are pulled into kPositionLimit.
  void Add(float x, float y, uint8_t winding) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x = std::clamp(x, -kPositionLimit, kPositionLimit);
    y = std::clamp(y, -kPositionLimit, kPositionLimit);
    if (start < 0) start = count;
    const int row = int(y);
    points[count] = ShapeArrayPoint{x, y, row, winding};
    indices[count] = ShapeArrayPointIndex{row, count, count - 1, count + 1};
    ++count;
  }

  // Every contour becomes a ring, open ones too: linking only closed contours would leave the
  // ends of an open one pointing into other contours or past the tables.
  void EndContour() {
    if (start < 0) return;
    indices[start].previous = count - 1;
    indices[count - 1].next = start;
    start = -1;
  }

 private:
  // Sub-sample positions are pulled into this range: rows and columns then always fit an int,
  // and a point this far out lies beyond any image, so only the slope of a long edge into the
  // picture changes, by far less than a sub-sample.
  static constexpr float kPositionLimit = 16777216.0f;

  KShapeTableWriter(ShapeArrayPoint* p, ShapeArrayPointIndex* i) : points(p), indices(i) {}

  // The three tables of count entries; false, with none left, when memory is short.
  static bool Allocate(ShapeEdgeTables& tables, int64_t count);
  // Sorts the index of count written points by row.
  static ShapeTableStatus Finish(ShapeEdgeTables& tables, int count);

  ShapeArrayPoint* points;
  ShapeArrayPointIndex* indices;
  int count = 0;
  int start = -1;
};
