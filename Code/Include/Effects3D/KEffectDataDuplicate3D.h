#pragma once
// "Data Duplicate 3D": one copy of the incoming scene per element of a data set, placed, turned,
// scaled, timed and kept or dropped by named channels.
#include <Dovado/StringT.h>

#include "Effects3D/KEffect3D.h"
#include "KProcessNameType.h"

class KData;

class KEffectDataDuplicate3D : public KEffectDuplicate3D {
 public:
  // The request's copy of the "Data" input (an empty set when nothing is connected).
  KData* data = nullptr;
  bool timeRelative = true;
  int seed = 0;
  int rotationOrder = 0;
  // The channel names start as the inputs' defaults (a text default reaches only the host input).
  Dovado::StringT<char> namePosition{"position"};
  Dovado::StringT<char> nameRotationOrder{"rotationorder"};
  Dovado::StringT<char> nameRotation{"rotation"};
  Dovado::StringT<char> nameScale{"scale"};
  Dovado::StringT<char> nameProbability{"probability"};
  Dovado::StringT<char> nameTime{"time"};

  KEffectDataDuplicate3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int F(K3ObjectTransform** records, float time) override;
  const char* CountInput() const override { return "Data"; }
};
