#pragma once
// One connected part of a mesh: its axis-aligned box. The box starts inverted, so the first
// point added sets both corners.
#include "KVector.h"

class K3Element {
 public:
  KVector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  KVector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};

  void AddPoint(KVector3 p);
  // Per axis t = (c + 0.5) / 2 and min t + max (1 - t): -0.5 gives max, 1.5 min, 0 a quarter of
  // the way from max to min.
  KVector3 GetCenter(const KVector3& c) const;
};
