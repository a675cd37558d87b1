#pragma once
// The "Grow Color" tool: fills transparent areas with the colours around them by compositing the
// image over ever wider blurs of itself, then un-premultiplies the result.
#include <atomic>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectGrowColor : public KEffectThreads {
 public:
  // Beyond this many passes the blurs are far wider than any image: more change nothing.
  static constexpr int kMaxIterations = 64;

  int iterations = 8;
  bool lockXY = true;
  float interrupt = 0.05f;
  float resolution = 1.5f;
  float resolutionY = 1.5f;
  float exponent = 2.0f;
  float threshold = 0.005f;
  float thresholdSoftness = 0.005f;
  bool stop = false;
  // Set by row tasks of the compositing steps, so written from several threads at once.
  std::atomic<bool> again{true};
  KImage* blurred = nullptr;

  KEffectGrowColor();
  ~KEffectGrowColor();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  int StepCount() override { return 2 * Passes(); }
  int ThreadCount(int step) override { return step % 2 == 1 ? height : 1; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  int Passes() const { return iterations < 1 ? 1 : (iterations > kMaxIterations ? kMaxIterations : iterations); }
  void Blur(int step, KImage* in, KImage* out);
  void Composite(int y, KImage* out);
};
