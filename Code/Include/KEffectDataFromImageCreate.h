#pragma once
// Data From Image Create: an image sampled on a grid into position, colour and value channels.
#include <Dovado/StringT.h>

#include "KEffectDataCreate.h"
#include "KProcessNameType.h"

class KImage;

struct KDataEffectFromImageCreateData {
  enum PositionType { kCorrectAspect = 0, kNormalized = 1, kInPixels = 2 };
  static constexpr int kValues = 5;
  Dovado::StringT<char> unused;
  const KImage* image = nullptr;
  int positionType = kCorrectAspect;
  // Declared and saved; the sampling goes by the numbers only.
  int resolutionType = 0;
  int numberX = 160, numberY = 90;
  float distanceX = 0.05f, distanceY = 0.05f;
  float minimums[kValues] = {};
  float maximums[kValues] = {1, 1, 1, 1, 1};
  bool colorEnable = true;
  bool valueEnables[kValues] = {};
  // 0 red, 1 green, 2 blue, 3 alpha, 4 luminance.
  int channels[kValues] = {0, 1, 2, 3, 4};
  Dovado::StringT<char> colorName, positionName, valueNames[kValues];
};

class KEffectDataFromImageCreate : public KEffectDataCreate {
 public:
  // A grid of more samples than this fails the step.
  static constexpr long long kMaxSamples = 16000000;

  KImage* image = nullptr;
  KDataEffectFromImageCreateData record;

  KEffectDataFromImageCreate();
  ~KEffectDataFromImageCreate();

  static const char* Category() { return "Talvix\\Data Create"; }
  static const char* Name(KProcessNameType which);
  KData* FData() override;

  // Appends the sampled channels to data; false (and nothing appended) past the sample limit.
  static bool FromImageCreate(KData& data, const KDataEffectFromImageCreateData& record);
};
