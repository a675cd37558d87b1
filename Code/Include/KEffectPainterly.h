#pragma once
// The "Painterly" tool: a luminance-histogram filter. Every output pixel takes the mean colour of
// the most frequent, the darkest or the brightest luminance class within a square, elliptic or
// custom brush around it; the window moves along a row by adding and removing the brush's edges.
#include <cstdint>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KOffsets;

class KEffectPainterly : public KEffectThreads {
 public:
  enum Type { kSquare = 0, kCircle = 1, kCustom = 2 };
  enum Mode { kPeak = 0, kMinimum = 1, kMaximum = 2 };
  // 65536 classes already part every luminance of the 16-bit scale.
  static constexpr int kMaxSteps = 65536;
  // Brush pixels read in one request (rows x (brush + width x two brush columns)); past it the
  // step fails with a message. The sliders reach about 3.6e9 on a 4K frame.
  static constexpr int64_t kMaxSamples = int64_t(1) << 32;

  int steps = 256;
  int mode = kPeak;
  int type = kSquare;
  float radius = 5.0f;
  float aspect = 1.0f;
  KImage* brushImage = nullptr;
  // Made by Init.
  int extentX = 0;
  int extentY = 0;
  KOffsets* whole = nullptr;
  KOffsets* edges = nullptr;

  KEffectPainterly();
  ~KEffectPainterly();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  int ThreadCount(int) override { return height; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  void Release();
};
