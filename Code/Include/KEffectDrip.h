#pragma once
// Drip: drops falling into water over the image. A height field is carried from frame to frame;
// every frame adds drops, spreads the waves one step and damps them, and the output is the
// source refracted by the water's slope and shaded by its height. Each Init advances the water
// by one step, so frames must be rendered in order. Carried, not offered.
#include <vector>

#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectDrip : public KEffectPixel {
 public:
  enum Position { kBitmap = 0, kPoint = 1, kLine = 2 };
  // Drops per frame beyond this count are not added (typed values past the slider stay bounded).
  static constexpr int kMaxDrops = 10000;

  int position = kBitmap;
  int channel = 4;
  KVector2 center;
  KVector2 endPoint;
  float dripRadius = 0.01f;
  float damping = 0.1f;
  float deformation = 0.1f;
  float dripsPerFrame = 0.5f;
  float shading = 1.0f;
  KImage* dripMap = nullptr;
  int bufferWidth = 0;
  int bufferHeight = 0;
  // Null until the first frame.
  float* current = nullptr;
  float* previous = nullptr;
  float radiusPixels = 0.0f;
  float deformPixels = 0.0f;
  float dampFactor = 0.0f;
  bool reset = false;
  int mapCount = 0;

  KEffectDrip();
  KEffectDrip(const KEffectDrip&) = delete;
  KEffectDrip& operator=(const KEffectDrip&) = delete;
  ~KEffectDrip();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  void SetBuffers(int width, int height);
  bool Init(KImage* source) override;
  void AddDrip();
  void MakeDrip(const KVector2& p);
  void ProcessWater();
  Dovado::Pixel F(int x, int y, KImage* in) override;

  // Height of image cell (row, column); the two-cell border reads 0.
  float& H(float* field, int row, int column) const {
    return field[size_t(row + 2) * size_t(bufferWidth + 4) + size_t(column + 2)];
  }

 private:
  float time = 0.0f;
};
