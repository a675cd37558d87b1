#pragma once
// The "Analyzer" tool: draws the histograms of the input's red, green, blue and alpha channels
// into an output image of its own size, one column per class.
#include <cstdint>
#include <mutex>
#include <vector>

#include "KColor.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectAnalyzer : public KEffectThreads {
 public:
  // Far beyond the sliders' 1000: larger typed sizes would only cost memory.
  static constexpr int kMaxSize = 8192;

  int outWidth = 256;
  int outHeight = 256;
  int type = 0;
  float verticalScale = 1.0f;
  int sampleFraction = 10;
  int guideScale = 0;
  float guide1 = 0.0f;
  float guide2 = 1.0f;
  bool lock = false;
  KColor guidesColour{0.5f, 0.6f, 0.7f, 0.0f};
  // Derived.
  KImage* input = nullptr;
  float lockOffset = 0.0f;
  int resizedWidth = 0;
  int resizedHeight = 0;
  std::vector<int64_t> histograms[4];
  float classScale = 0.0f;

  KEffectAnalyzer();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Resize; }
  bool GetResize(int scale, int& w, int& h, float& xScale, float& yScale) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  int ThreadCount(int) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  int Fraction() const { return sampleFraction < 1 ? 1 : sampleFraction; }
  int Columns() const { return int(histograms[0].size()); }
  // Row tasks count into histograms of their own and add them here, guarded; integer sums give
  // the same counts in any order.
  std::mutex m_Merge;
};
