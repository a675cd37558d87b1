#pragma once
// The tables a shape is flattened into for scan conversion: the points in sub-sample units,
// an index of them sorted by row with each point's neighbours along its contour, and room for
// the active edges. Positions are in sub-samples; rows are truncated toward zero.
#include <cstdint>
#include <new>

struct ShapeArrayPoint {
  float x;
  float y;
  int row;
  uint8_t winding;  // 0 the channel's rule, 1 subtracts, 2 always non-zero
};

struct ShapeArrayPointIndex {
  int row;
  int point;     // into the point table
  int previous;  // the neighbours along the contour, into the point table
  int next;
};

struct ShapeArrayEdge {
  float x;     // the column at the current sub-row
  float dx;    // change of column per sub-row
  int column;  // x truncated
  int lastRow;
  int8_t direction;  // +1 or -1
  uint8_t winding;
};

// What a flattening into the tables came to.
enum ShapeTableStatus : int32_t {
  STS_Made = 0,      // the tables, or nothing to draw (count 0)
  STS_TooLarge = 1,  // more flattened points than KShape::kMaxFlatPoints; no tables
  STS_NoMemory = 2,  // the tables could not be allocated; none are left
};

// For callers without a message of their own for tables that could not be allocated: memory
// running short fails the step (std::bad_alloc), as it does everywhere, instead of drawing
// nothing. Other statuses come back as they are.
inline ShapeTableStatus ThrowOnNoMemory(ShapeTableStatus status) {
  if (status == STS_NoMemory) throw std::bad_alloc();
  return status;
}

// The tables of one flattening, owned: count entries each.
struct ShapeEdgeTables {
  int count = 0;
  ShapeArrayPoint* points = nullptr;
  ShapeArrayPointIndex* indices = nullptr;
  ShapeArrayEdge* edges = nullptr;

  ShapeEdgeTables() = default;
  ShapeEdgeTables(const ShapeEdgeTables&) = delete;
  ShapeEdgeTables& operator=(const ShapeEdgeTables&) = delete;
  ~ShapeEdgeTables() { Clear(); }

  // Frees the tables; count becomes 0.
  void Clear() {
    delete[] points;
    delete[] indices;
    delete[] edges;
    points = nullptr;
    indices = nullptr;
    edges = nullptr;
    count = 0;
  }
};
