#pragma once
// A specification whose controls form a fixed grid of rows x columns source/destination points.
// The grid's array owns the points; the control list it inherits only links them, row by row.
#include <vector>

#include "KSpecification.h"
#include "MW_ControlPoint.h"

class KSpecificationGrid : public KSpecification {
 public:
  // Counts beyond this per side are cut to it, so a typed count cannot exhaust memory.
  static constexpr int kMaxSide = 1024;

  KSpecificationGrid() = default;
  // rows x columns points of type 1 at (0, 0); counts below 1 count as 1.
  KSpecificationGrid(int rows, int columns);
  KSpecificationGrid(const KSpecificationGrid&) = delete;
  KSpecificationGrid& operator=(const KSpecificationGrid&) = delete;
  // Unlinks the points before the list would delete them; the array deletes them.
  ~KSpecificationGrid() override;

  int GetRowCount() const { return rows; }
  int GetColCount() const { return columns; }
  void GetDensity(int& r, int& c) const {
    r = rows;
    c = columns;
  }
  // No range test: callers pass indices inside the grid.
  MW_ControlPoint* GetGridItem(int column, int row) const { return items[size_t(row) * size_t(columns) + size_t(column)]; }
  // The point's index in the grid, -1 for a point of another grid.
  int GridIndex(const MW_ControlPoint* point) const;

  // The grid holds points, not curves: there is nothing curved to switch and no curve to list.
  void SetCurved(bool) override {}
  void SpacialInterpolateList(KSpecification*, float, float) override {}

 protected:
  std::vector<MW_ControlPoint*> items;
  int rows = 0;
  int columns = 0;
};
