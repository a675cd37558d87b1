#pragma once
// Data Channels Create: up to 16 zeroed channels of each storable type appended to the input, all
// with one element count.
#include <Dovado/StringT.h>

#include "KEffectDataCreate.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataChannelsCreate : public KEffectDataCreate {
 public:
  static constexpr int kTypes = 6;
  static constexpr int kChannels = 16;

  int count = 16;
  bool countFromInput = true;
  // By type in the order Integer, Float, Vector2, Vector3, Color, Bool.
  bool enabled[kTypes][kChannels] = {};
  Dovado::StringT<char> names[kTypes][kChannels];

  KEffectDataChannelsCreate();

  static const char* Category() { return "Talvix\\Data Create"; }
  static const char* Name(KProcessNameType which);
  KData* FData() override;

 private:
  KString m_Labels[kTypes][2][kChannels];
};
