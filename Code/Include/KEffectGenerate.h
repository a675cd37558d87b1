#pragma once
// The "Generate" tool: one of twenty listed procedural noise patterns, placed by the pixel's
// position, by the input's red and green (a UV image) or by both; every scalar setting may be
// scaled per pixel by a map image.
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KImage;

class KEffectGenerate : public KEffectPixel {
 public:
  enum Base { kPosition = 0, kPixelValue = 1, kBoth = 2 };
  enum Type {
    kCells = 0, kConcrete = 1, kClouds = 2, kCrawling = 3, kFlow = 4, kFluid = 5, kFBM = 6, kFractal = 7,
    kFrancis = 8, kFrederic = 9, kMarble = 10, kPerlin = 11, kPlasma = 12, kRidged = 13, kSimplex = 14,
    kSlabrie = 15, kValue = 16, kWater = 17, kWorley = 18, kWood = 19,
  };
  // Passes of the iterated patterns never go beyond this, whatever "Iterations" (a soft slider,
  // scaled by its map) or "Detail" asks for: later passes would add nothing a float can show.
  static constexpr int kMaxIterations = 32;
  // Concrete's passes divide by the detail and its result takes the detail's square root: a detail
  // of 0 or below (or NaN) takes this one instead.
  static constexpr float kMinDetail = 1.0f / 64.0f;
  // A positive detail below this would make Concrete's sums overflow a float; it takes this one.
  static constexpr float kSmallestDetail = 1e-30f;

  int base = kPosition;
  int type = kCells;
  int outputType = 0;
  bool postMultiply = true;
  KVector2 center;
  float rotation = 0.0f;
  float size = 1.0f;
  float aspect = 1.0f;
  float scale = 16.0f;
  float amplitude = 0.679f;
  float detail = 4.0f;
  float noise = 1.0f;
  float smoothness = 0.679f;
  float time = 0.0f;
  float speed = 1.0f;
  float timeOffset = 0.0f;
  int iterations = 4;
  // The map inputs' images; the tool owns the wrappers.
  KImage* scaleMap = nullptr;
  KImage* iterationsMap = nullptr;
  KImage* amplitudeMap = nullptr;
  KImage* detailMap = nullptr;
  KImage* noiseMap = nullptr;
  KImage* smoothnessMap = nullptr;
  KImage* speedMap = nullptr;
  KMatrix4 transform;
  // The horizontal and vertical scales that transform applies; a "Scale Map" scales the pattern
  // coordinate by the mapped scales over these.
  float scaleX = 1.0f, scaleY = 1.0f;
  int lastType = 0;

  KEffectGenerate();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  using KEffectPixel::F;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

  // The grey value (or colour, in rgb) of the pattern at q for phase ph; x, y pick the map pixels.
  void Pattern(const KVector2& q, float ph, int x, int y, float rgb[3]) const;
  // The horizontal and vertical scales of the transform for a "Scale" of value.
  void ScalesFor(float value, float& sx, float& sy) const;
  // Concrete, the pattern of every "- " row.
  static void Concrete(const KVector2& q, float ph, int passes, float detail, float rgb[3]);
};
