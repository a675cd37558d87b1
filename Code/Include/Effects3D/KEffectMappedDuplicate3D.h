#pragma once
// "Mapped Duplicate 3D": copies of the incoming scene on a regular grid, each copy's time,
// presence, offset, rotation and scale taken from a base combined with up to three images
// projected onto the planes XY, YZ and ZX, growing in and out along a range.
#include "Effects3D/KEffect3D.h"
#include "KGrowData.h"
#include "KProcessNameType.h"

class KImage;

class KEffectMappedDuplicate3D : public KEffectDuplicate3D {
 public:
  // More places than this give no copy at all: the record array stays bounded whatever counts a
  // connected number brings.
  static constexpr long long kMaxPlaces = 1 << 20;

  // One of the planes XY, YZ, ZX of a mapped value: its image (the request's wrapper, or null),
  // and its channels; with the lock on, the main channel serves all three components.
  struct Plane {
    KImage* map = nullptr;
    bool lock = true;
    int channel = 4;
    int forY = 1;
    int forZ = 2;
  };
  // A single mapped number (time, probability): base, black, white, combine and three planes.
  struct Scalar {
    float base = 0.0f, black = 0.0f, white = 1.0f;
    int combine = 1;
    Plane planes[3];
  };
  // A mapped vector (offset, rotation, scale).
  struct Vector {
    KVector3 base, black, white;
    int combine = 1;
    Plane planes[3];
  };

  int dupX = 8, dupY = 8, dupZ = 8;
  KVector3 size{10.0f, 10.0f, 10.0f};
  bool timeRelative = true;
  Scalar time;
  int seed = 0;
  Scalar probability;
  Vector offset;
  Vector rotation;
  Vector scale;
  int rotationOrder = 0;
  bool scaleLock = true;
  bool offsetIgnoreSize = false;
  KGrowData range;

  KEffectMappedDuplicate3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int F(K3ObjectTransform** records, float time) override;
  // Channel locks show or hide their plane's channels for y and z; the scale lock the Y and Z
  // scale inputs.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

 private:
  enum class Kind { kScrew, kAngle, kSlider };
  void AddScalarPlanes(Scalar& s, const char* word);
  void AddVectorInputs(Vector& v, const char* word, const char* combineLabel, char letter, Kind kind,
                       double minimum, double maximum);
};
