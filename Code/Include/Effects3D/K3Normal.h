#pragma once
// One mesh normal. The mesh never normalises it on its own.
#include "KVector.h"

class K3Normal {
 public:
  KVector3 vector;

  explicit K3Normal(const KVector3& v) : vector(v) {}
  K3Normal* CopyOf() const { return new K3Normal(vector); }
};
