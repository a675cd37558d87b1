#pragma once
// Data From Image Pack Create: items packed into an image by the packing engine, listed as
// position, scale and colour channels.
#include <Dovado/StringT.h>

#include "KEffectDataCreate.h"
#include "KEffectPackData.h"
#include "KProcessNameType.h"

class KImage;

class KEffectDataFromImagePackCreate : public KEffectDataCreate {
 public:
  KImage* image = nullptr;
  Dovado::StringT<char> positionName, scaleName, colorName;
  KEffectPackData pack;

  KEffectDataFromImagePackCreate();
  ~KEffectDataFromImagePackCreate();

  static const char* Category() { return "Talvix\\Data Create"; }
  static const char* Name(KProcessNameType which);
  KData* FData() override;

  // Packs the image (when there is one) and appends the channels of its items to data.
  static void FromImagePackCreate(KData& data, KImage* image, KEffectPackData& pack,
                                  const Dovado::StringT<char>& positionName, const Dovado::StringT<char>& scaleName,
                                  const Dovado::StringT<char>& colorName);
};
