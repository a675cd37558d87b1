#pragma once
// Splits a chain handed over one point at a time into contours, as GetFirstShapeArray splits a
// shape's chain: repeats of the last vertex and a closing point on the first are left out, a
// contour ends before a move point, at a closing point and at the chain's end, and a contour of
// fewer than two vertices ends the splitting. Each contour goes to a function as it ends, so a
// chain that is worked out point by point (a flattening) never has to be kept as a shape.
#include <functional>

#include "KShapeArray.h"
#include "KShapePoint.h"
#include "KVector.h"

class KShapeContourReader {
 public:
  // each sees every contour once, valid only during the call.
  explicit KShapeContourReader(std::function<void(const KShapeArray&)> each);
  KShapeContourReader(const KShapeContourReader&) = delete;
  KShapeContourReader& operator=(const KShapeContourReader&) = delete;

  // The chain's next point: where it is, how it is reached and whether it closes its contour.
  void Add(const KVector2& p, ShapePointType type, bool close);
  // The chain ends.
  void End();

 private:
  void Finish(bool closed);

  const std::function<void(const KShapeArray&)> each;
  // The contour being read; its storage is kept from one contour to the next.
  KShapeArray contour;
  KVector2 first;
  KVector2 remembered;
  bool reading = false;
  bool stopped = false;
};
