#pragma once
// One connected part of a mesh: its axis-aligned box. The box starts inverted, so the first
// point added sets both corners.
#include "KVector.h"

class K3Element {
 public:
  KVector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  KVector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
};
