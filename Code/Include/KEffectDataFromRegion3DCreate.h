#pragma once
// Data From Region Create: a soft 3-D region measured at the positions of a channel, written into
// a value channel.
#include <Dovado/StringT.h>

#include "KEffectDataCreate.h"
#include "KProcessNameType.h"

class KRegion3D;

class KEffectDataFromRegion3DCreate : public KEffectDataCreate {
 public:
  enum ReplaceType { kReplaceInRegion = 0, kReplaceAll = 1 };

  KRegion3D* region = nullptr;
  Dovado::StringT<char> positionName;
  Dovado::StringT<char> valueName;
  int replaceType = kReplaceInRegion;
  float value = 1.0f;
  float valueOutside = 0.0f;

  KEffectDataFromRegion3DCreate();
  ~KEffectDataFromRegion3DCreate();

  static const char* Category() { return "Talvix\\Data Create"; }
  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
