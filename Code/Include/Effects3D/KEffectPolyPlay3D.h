#pragma once
// "Poly Play 3D": every polygon as a piece of its own, offset, rotated and scaled in its own
// frame (centre at the origin, z along its normal) with seeded per-polygon jitter, optionally
// extruded and recoloured, polygon by polygon along a range and inside a region.
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffect3D.h"
#include "KColor.h"
#include "KGrowData.h"
#include "KProcessNameType.h"

struct K3ObjectPolyPlayData : K3ObjectGeneratorData {
  enum NormalType { kAverage = 0, kActual = 1 };
  enum ColorMode { kKeep = 0, kRandom = 1, kSelected = 2, kJitter = 3 };
  static constexpr int kColors = 64;
  // "Number of Colors" reaches this many at most; a connected number is held to it.
  static constexpr int kMaxColorCount = 63;

  int seed = 0;
  int normalType = kAverage;
  bool scaleLock = true;
  int rotationOrder = 0;
  KVector3 offset;
  KVector3 rotation;
  KVector3 scale{1.0f, 1.0f, 1.0f};
  KVector3 offsetJitter;
  KVector3 rotationJitter;
  KVector3 scaleJitter;
  float normalsOrthogonal = 0.0f;
  K3ObjectExtrudeData extrude;
  bool unaffectedTransparent = false;
  int colorSeed = 0;
  int colorMode = kKeep;
  int colorCount = 3;
  KColor colors[kColors];
  KGrowData range;

  // The scale lock, then the region flag.
  void PreProces();
  // "Number of Colors" held to 1..63.
  int ColorCount() const;
};

class K3ObjectPolyPlay : public K3Object {
 public:
  explicit K3ObjectPolyPlay(K3ObjectPolyPlayData& data);
};

class KEffectPolyPlay3D : public KEffect3D {
 public:
  K3ObjectPolyPlayData data;

  KEffectPolyPlay3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetTypes() override { return 12; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
  // The lock shows or hides the Y and Z scales; "Colors" and "Number of Colors" show the colours
  // of the "Selected" mode.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

 private:
  // The last "Colors" and "Number of Colors" seen; before the first change, "Keep" and 3.
  int shownMode = K3ObjectPolyPlayData::kKeep;
  int shownCount = 3;
};

// The id of colour input n (1 to 64): "ColR" with its third character counted up by n - 1.
uint32_t KPolyPlayColorId(int n);
// The default of colour input n.
KColor KPolyPlayColorDefault(int n);
