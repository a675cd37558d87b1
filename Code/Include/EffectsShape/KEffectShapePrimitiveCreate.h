#pragma once
// The "Primitive Create" tool: a cross, polygon, rectangle or star from its parameters, or one a
// data element, placed, typed, turned and coloured by the element's channels.
#include <Dovado/StringT.h>

#include <cstdint>

#include "EffectsShape/KEffectShape.h"
#include "KColor.h"

class KData;
class KShapeList;

// One primitive: type 0 cross, 1 polygon, 2 rectangle, 3 star; angle in radians.
struct KEffectShapePrimitiveCreateParams {
  int type;
  int steps;
  float sizeX;
  float sizeY;
  float angle;
};

class KEffectShapePrimitiveCreate : public KEffectShapeCreate {
 public:
  int type = 0;
  int steps = 4;
  // The most shapes a data set may ask for, one an element.
  static constexpr int64_t kMaxShapes = int64_t(1) << 16;

  float sizeX = 0.5f;
  float sizeY = 0.25f;
  float angleStart = 0.5f;
  KData* data = nullptr;
  bool dataEnable = true;
  Dovado::StringT<char> namePosition;
  Dovado::StringT<char> nameType;
  Dovado::StringT<char> nameScale;
  Dovado::StringT<char> nameSteps;
  Dovado::StringT<char> nameAngle;
  Dovado::StringT<char> nameFill;
  Dovado::StringT<char> nameOutline;

  KEffectShapePrimitiveCreate();

  static const char* Category() { return "Talvix\\Shape Create"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sPrimitive Create", "sPriC", "Shape Primitive Create");
  }

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  KShapeGroup* FShape() override;
  // A new list holding one primitive centred on the origin, with the colours it overrides.
  KShapeList* FShapeOne(KEffectShapePrimitiveCreateParams params, bool fillOverride, bool penOverride,
                        const KColor& fill, const KColor& pen);
};
