#pragma once
// The "Painterly" tool: a luminance-histogram filter. Every output pixel takes the mean colour of
// the most frequent, the darkest or the brightest luminance class within a square, elliptic or
// custom brush around it; the window moves along a row by adding and removing the brush's edges.
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KOffsets;

class KEffectPainterly : public KEffectThreads {
 public:
  enum Type { kSquare = 0, kCircle = 1, kCustom = 2 };
  enum Mode { kPeak = 0, kMinimum = 1, kMaximum = 2 };
  // 65536 classes already part every luminance of the 16-bit scale.
  static constexpr int kMaxSteps = 65536;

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
