#pragma once
// Data Pattern Create: a grid or rings of items as position, rotation, scale and index channels.
#include <Dovado/StringT.h>

#include <string>

#include "KEffectDataCreate.h"
#include "KMessage.h"
#include "KProcessNameType.h"

struct KDataEffectPatternCreateData {
  enum Type { kGrid = 0, kRing = 1 };
  enum CountType { kByNumber = 0, kByDistance = 1, kByAngle = 2 };
  Dovado::StringT<char> unused;
  int type = kGrid;
  Dovado::StringT<char> positionName, rotationName, scaleName, indexName, index1Name, index2Name, index3Name;
  int gridNumber[3] = {10, 10, 1};
  float gridSize[3] = {1.0f, 1.0f, 1.0f};
  int ringCountType = kByNumber;
  int ringCount = 3;
  int ringNumberMin = 8, ringNumberMax = 8;
  float ringRadiusMin = 0.2f, ringRadiusMax = 0.5f;
  float ringAngleMin = 0.0f, ringAngleMax = 0.0f;
  float ringDistanceMin = 0.01f, ringDistanceMax = 0.01f;
  float ringSegmentMin = 0.0f, ringSegmentMax = 0.0f;
  float ringStartMin = 0.0f, ringStartMax = 0.0f;
  bool spreadEvenly = true;
};

class KEffectDataPatternCreate : public KEffectDataCreate {
 public:
  // Limits that keep connected counts from asking for unbounded memory or time.
  static constexpr long long kMaxElements = 10000000;
  static constexpr int kMaxRings = 100000;
  static constexpr long long kMaxRingItems = 1000000;

  KDataEffectPatternCreateData record;

  KEffectDataPatternCreate();

  static const char* Category() { return "Talvix\\Data Create"; }
  static const char* Name(KProcessNameType which);
  KData* FData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

  // The pattern's data set; null with a message in error when it would pass a limit.
  static KData* PatternCreate(const KDataEffectPatternCreateData& record, std::string& error);
};
