#pragma once
// Data From Image Analyzer Create: From Image Pack Create under another class, with its own
// packing block.
#include "KEffectDataFromImagePackCreate.h"

class KEffectDataFromImageHistogramCreate : public KEffectDataFromImagePackCreate {
 public:
  static const char* Name(KProcessNameType which);
};
