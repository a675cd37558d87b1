#pragma once
// The older vector blur, carried without a menu entry: each pixel is splatted along a line whose
// direction and length come from a vector field (linear, radial or an image channel), and the
// splats are resolved into the output at the end of the pass.
//
// The rows of the pixel runner only read and hand back the pixel; the splatting runs in Done, row
// after row on the request thread, so the sums (integer or float) come out the same at any worker
// count.
#include <cstdint>
#include <vector>

#include "KEffectPixel.h"
#include "KVectorField.h"

class KOffsetsTable;

class KEffectVectorBlurOld : public KEffectPixel {
 public:
  enum Apply { kVectorBlur = 0, kLic = 1 };
  // Quality above this adds nothing a pixel could show and only grows the offsets table.
  static constexpr float kMaximumQuality = 1000.0f;

  // The targets of the inputs; each pass works on a copy, which Init adjusts.
  KVectorField vectorField;
  KVectorField field;
  float quality = 10.0f;
  int apply = kVectorBlur;
  bool normalize = true;
  bool premultiplied = true;
  int multiThreading = 0;
  KOffsetsTable* offsetsTable = nullptr;
  std::vector<float> weights;
  std::vector<int64_t> sumsInt[4];
  std::vector<float> sumsFloat[4];

  KEffectVectorBlurOld();
  ~KEffectVectorBlurOld();
  KEffectVectorBlurOld(const KEffectVectorBlurOld&) = delete;
  KEffectVectorBlurOld& operator=(const KEffectVectorBlurOld&) = delete;

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  void SetVisibility_Angle(KMessageList* messages);
  void SetVisibility_Length(KMessageList* messages);
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  void AddPoint(int x, int y, float weight, int64_t r, int64_t g, int64_t b, int64_t a);
  void AddPoint(int x, int y, float weight, float r, float g, float b, float a);
  // The number of direction slots of the offsets table for a quality.
  static int AngleSteps(float quality, bool quick);

 private:
  template <class Side>
  void Line(int x, int y, float angle, float length, Side side);
  void SplatInt(int x, int y);
  void SplatFlt(int x, int y);
  void Release();

  KImage* source = nullptr;
  bool ready = false;
};
