#pragma once
// Shape Loader: a cross, polygon, rectangle or star preset, scaled by the reciprocal sizes about
// the image centre. The file name is declared and not read. Carried, not offered.
#include <Dovado/StringT.h>

#include "EffectsShape/KEffectShape.h"

class KEffectShapeLoader : public KEffectShapeCreate {
 public:
  Dovado::StringT<char> filename;
  int type = 0;
  float sizeX = 0.5f;
  float sizeY = 0.25f;
  int steps = 4;
  float angleStart = 0.5f;

  KEffectShapeLoader();

  static const char* Category() { return "Talvix\\Shape Create"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sLoader", "sLoa", "Shape Loader");
  }

  // "Type": "Steps" shown for the polygon and the star, "Angle Start" for all but the rectangle.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  KShapeGroup* FShape() override;
};
