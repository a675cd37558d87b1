#pragma once
// The point-cloud generator: one vertex for every element of a Vector3 position channel of a
// data set, coloured from an optional Color channel, each held by a triangle on that one vertex.
#include <Dovado/StringT.h>

#include "Effects3D/K3Object.h"

class KData;

struct K3ObjectDataData {
  // Read, not used: the generator makes point clouds only.
  int type = 0;
  // Borrowed: the value of the "Data" input.
  KData* data = nullptr;
  Dovado::StringT<char> positionName;
  Dovado::StringT<char> colorName;
};

class K3ObjectData : public K3Object {
 public:
  // Empty without a data set or a matching position channel. Elements beyond the end of a
  // shorter colour channel are white.
  explicit K3ObjectData(const K3ObjectDataData& block);
};
