/*
 * Creates and tears down the grid's points. They are stored row by row, so a point's index is row
 * × columns + column, which is how GetGridItem finds it.
 */
#include "KSpecificationGrid.h"

#include <algorithm>

KSpecificationGrid::KSpecificationGrid(int rowCount, int columnCount)
    : rows(std::clamp(rowCount, 1, kMaxSide)), columns(std::clamp(columnCount, 1, kMaxSide)) {
  items.reserve(size_t(rows) * size_t(columns));
  // After the clamp there are at most 1024 × 1024 points, which fits in an int.
  for (int i = 0; i < rows * columns; ++i) {
    items.push_back(new MW_ControlPoint(1));
    AddLast(items.back());
  }
}

KSpecificationGrid::~KSpecificationGrid() {
  for (MW_ControlPoint* p : items) {
    // The point is unlinked before it is deleted, so the list never keeps a dangling node.
    RemoveNode(p);
    delete p;
  }
}

int KSpecificationGrid::GridIndex(const MW_ControlPoint* point) const {
  const auto it = std::find(items.begin(), items.end(), point);
  return it == items.end() ? -1 : int(it - items.begin());
}
