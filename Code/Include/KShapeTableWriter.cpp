#include "KShapeTableWriter.h"

#include <new>

bool KShapeTableWriter::Allocate(ShapeEdgeTables& t, int64_t count) {
  // The edge table has room for every segment, as each enters once, but a scan only touches the
  // entries of the edges that cross one sub-row: the rest are never written and take no memory.
  t.points = new (std::nothrow) ShapeArrayPoint[size_t(count)];
  t.indices = new (std::nothrow) ShapeArrayPointIndex[size_t(count)];
  t.edges = new (std::nothrow) ShapeArrayEdge[size_t(count)];
  if (t.points && t.indices && t.edges) return true;
  t.Clear();
  return false;
}

ShapeTableStatus KShapeTableWriter::Finish(ShapeEdgeTables& t, int count) {
  if (count < 1) {
    t.Clear();
    return STS_Made;
  }
  std::sort(t.indices, t.indices + count,
            [](const ShapeArrayPointIndex& a, const ShapeArrayPointIndex& b) { return a.row < b.row; });
  t.count = count;
  return STS_Made;
}
