#pragma once
// The "UV" tool: unwraps an image, writing every input pixel to the output position that a UV
// image gives for it. Where several input pixels land on one output pixel, the one written last
// in row order wins, at any worker count.
#include <atomic>
#include <cstdint>
#include <memory>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KImage;

class KEffectUV : public KEffectThreads {
 public:
  // Both rows unwrap the same way.
  int mode = 0;
  bool swapUV = false;
  bool flipU = false;
  bool flipV = false;
  bool interpolateInput = false;
  bool interpolateOutput = false;
  // The "UV" input's image; the tool owns the wrapper.
  KImage* uvImage = nullptr;

  KEffectUV();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // 0 clears the output, 1 finds for every output pixel the last input pixel that lands on it,
  // 2 writes the colours.
  int StepCount() override { return 3; }
  int ThreadCount(int step) override { return step == 0 ? 1 : height; }
  bool Init(KImage* source) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** destination) override;

 private:
  // For each output pixel the index y * width + x of the last input pixel landing on it, or -1.
  std::unique_ptr<std::atomic<int32_t>[]> writer;

  void Claim(int y);
  template <class P>
  void Write(int y, const KImage* in, KImage* out) const;
  template <class P>
  P Colour(const KImage* in, int x, int y) const;
};
