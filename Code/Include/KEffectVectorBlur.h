#pragma once
// The "Vector Blur" tool: every pixel smeared along its own motion vector (the input's velocity
// channels). Each pixel is splatted with falling weights onto a short line centred on it; the
// output is the weighted sum, normalised or not.
//
// The rows of the pixel runner only copy the input, so they may run on any number of workers.
// The splatting runs in Done, in row order on the request thread: float sums depend on their
// order, and one fixed order gives the same result at any worker count.
#include <cstdint>
#include <vector>

#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectVectorBlur : public KEffectPixel {
 public:
  enum Apply { kVectorBlur = 0, kLic = 1 };

  float lengthMultiplier = 1.0f;
  bool swap = false;
  bool invertX = false;
  bool invertY = false;
  // Has no effect on the output.
  float quality = 10.0f;
  int apply = kVectorBlur;
  bool normalize = true;
  bool preMultiplied = true;
  int multiThreading = 0;

  KEffectVectorBlur();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  void Done(KImage** destination) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

  // The pixel's vector: angle in radians, length in image widths.
  void GetVector(KImage* image, int x, int y, float& angle, float& length) const;
  void AddPoint(int x, int y, float weight, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
  void AddPoint(int x, int y, float weight, float r, float g, float b, float a);

 private:
  // The vector of a pixel of an image of the given size (no image access).
  void VectorOf(float vx, float vy, float& angle, float& length) const;
  void SplatInt(int x, int y);
  void SplatFlt(int x, int y);
  // Walks the offset line of a pixel: centre first, then both sides of every further entry.
  template <class Side>
  void Line(int x, int y, float angle, float length, float f, Side side);
  void WriteInt(KImage& destination) const;
  void WriteFlt(KImage& destination) const;
  void FreeBuffers();

  bool ready = false;
  // The length multiplier per full-resolution pixel of width.
  float multiplier = 1.0f;
  KImage* source = nullptr;
  std::vector<float> weights;
  std::vector<uint64_t> sumsInt;
  std::vector<float> sumsFlt;
  // No offsets table: every pixel builds its own line.
};
