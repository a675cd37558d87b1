#pragma once
// The settings of Stitch Create 3D: the fold mesh of Fold Create 3D, with "Fold Direction" and
// "Fold From" sharing the id "FoFr", so that "Type" shows and hides both. No menu offers the tool.
#include "Effects3D/KEffectFoldCreate3D.h"

class KEffectStitchCreate3D : public KEffectFoldCreate3D {
 public:
  KEffectStitchCreate3D();
};
