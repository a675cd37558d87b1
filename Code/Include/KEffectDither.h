#pragma once
// The "Dither" tool: reduces every selected channel to a number of bits, in a colour space of
// the user's choice, by plain truncation, by an ordered threshold matrix, by carrying the error
// along the row, or by diffusing the error over the image (Floyd & Steinberg). Values are worked
// on the integer scale 0..65535.
#include <cstdint>
#include <vector>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectDither : public KEffectThreads {
 public:
  // The items of "Dither method".
  enum Method { kNone = 0, kOrdered = 1, kSimple = 2, kFloydSteinberg = 3 };

  int bits = 8;
  int method = kFloydSteinberg;
  int matrixSize = 4;
  float multiplier = 1.0f;
  int colorSpace = 0;
  // Red 1, green 2, blue 4, alpha 8.
  int channels = 1;

  // Derived by Init.
  int shift = 8;
  int levelStep = 256;
  int matrixCells = 16;
  // The input in the chosen colour space; owned, null when no conversion is needed.
  KImage* working = nullptr;

  KEffectDither();
  ~KEffectDither();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // False, so that the image passes unchanged, without an input or with a method or multiplier
  // that means nothing.
  bool Init(KImage* in) override;
  void Done(KImage** out) override;
  int StepCount() override { return 1; }
  // The whole image in one chunk for Floyd & Steinberg, whose rows depend on the one before;
  // otherwise one chunk a row.
  int ThreadCount(int) override { return method == kFloydSteinberg ? 1 : height; }
  void F(int step, int thread, KImage* in, KImage* out) override;

  // e brought down to the output bits, add levels further, with the kept bits repeated into the
  // low bits so that the top level is 65535.
  int64_t ReduceBits(int64_t e, int64_t add) const;
  int64_t Quantise(int64_t e) const {
    return e >= 0 && e <= 65535 && !levels.empty() ? levels[size_t((e >> shift) + 1)] : ReduceBits(e, 0);
  }

 private:
  // The error a diffusing method carries, per channel: to the right, to below right, and the
  // row below.
  struct Carry {
    int64_t right[4] = {0, 0, 0, 0};
    int64_t diagonal[4] = {0, 0, 0, 0};
    std::vector<int64_t> below[4];
  };

  int Rank(int x, int y) const;
  int Ordered(int v, int rank) const;
  bool On(int c) const { return (channels >> c & 1) != 0; }
  // The error left by quantising e to q, scaled by the multiplier and truncated toward zero.
  int64_t Error(int64_t e, int64_t q) const { return int64_t(double(e - q) * double(multiplier)); }
  // One pixel of each method: the channel values read, the results of the channels that are on.
  void PixelNone(const int* v, int* result) const;
  void PixelOrdered(const int* v, int rank, int* result) const;
  void PixelSimple(const int* v, Carry& carry, int* result) const;
  void PixelFloydSteinberg(const int* v, int x, Carry& carry, int* result) const;
  // Row y through pixel(x, values, results), written back with the channels that are off as read.
  template <class Pixel>
  void Row(const KImage& from, KImage& out, int y, int columns, Pixel pixel) const;

  // The colour space the working copy is in (0 plain RGB), and whether Init prepared the render,
  // so that Done converts back only what Init converted.
  int space = 0;
  bool prepared = false;
  // levels[L + 1] is level L quantised, for L from -1 to 2^bits: the levels below and above every
  // value of the scale, worked out once per render.
  std::vector<int32_t> levels;
};
