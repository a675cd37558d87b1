#include "KShapeTableWriter.h"

#include <new>

namespace {

// The most edges a scan of the sorted tables holds at once. A segment is active on the
// sub-rows after its upper end's row down to its lower end's row; walking the points by row,
// each point starts the segments to neighbours below it and ends those to neighbours above it,
// all from the next sub-row on, so the count after each row is what the sub-rows up to the next
// point's row hold.
int MostActiveEdges(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices) {
  int active = 0, most = 0;
  for (int k = 0; k < count;) {
    const int row = indices[k].row;
    for (; k < count && indices[k].row == row; ++k) {
      for (const int neighbour : {indices[k].previous, indices[k].next}) {
        const int r = points[neighbour].row;
        active += r > row ? 1 : r < row ? -1 : 0;
      }
    }
    most = std::max(most, active);
  }
  return most;
}

}  // namespace

bool KShapeTableWriter::Allocate(ShapeEdgeTables& t, int64_t count) {
  t.points = new (std::nothrow) ShapeArrayPoint[size_t(count)];
  t.indices = new (std::nothrow) ShapeArrayPointIndex[size_t(count)];
  if (t.points && t.indices) return true;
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
  // The edge table holds what crosses one sub-row, not every segment: a long contour over a few
  // rows needs a small part of it.
  const int room = MostActiveEdges(count, t.points, t.indices);
  t.edges = new (std::nothrow) ShapeArrayEdge[size_t(std::max(room, 1))];
  if (!t.edges) {
    t.Clear();
    return STS_NoMemory;
  }
  t.count = count;
  t.edgeRoom = room;
  return STS_Made;
}
