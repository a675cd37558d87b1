#pragma once
// The tables a shape is flattened into for scan conversion: the points in sub-sample units,
// an index of them sorted by row with each point's neighbours along its contour, and room for
// the active edges. Positions are in sub-samples; rows are truncated toward zero.
#include <cstdint>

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
