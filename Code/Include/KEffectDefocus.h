#pragma once
// Defocus bloom: every pixel is blended towards the weighted average colour of the bright source
// pixels inside a brush-shaped window around it (square, ellipse or a custom brush image).
// Pixels with no bright neighbour keep their colour. Carried, not offered.
//
// The window sums are carried from column to column, adding the pixels that enter and
// subtracting those that leave. They are kept in 64-bit integers with fixed-point weights, so
// that leaving the window cancels exactly: after a bright run the sums are 0 again, not a drift.
#include <cstdint>
#include <memory>
#include <vector>

#include "KEffectThreads.h"
#include "KOffsets.h"
#include "KProcessNameType.h"

class KEffectDefocus : public KEffectThreads {
 public:
  enum Type { kSquare = 0, kCircle = 1, kCustom = 2 };
  // Brush half sizes beyond this many pixels are cut to it (a typed radius stays bounded).
  static constexpr int kMaxHalfSize = 1024;

  int type = kCircle;
  float radius = 20.0f;
  float aspect = 1.0f;
  float bloomLevel = 1.0f;
  float bloomStart = 0.8f;
  float fullBloom = 0.9f;
  KImage* brush = nullptr;
  int radiusX = 0;
  int radiusY = 0;
  std::unique_ptr<KOffsets> edgeOffsets;
  std::unique_ptr<KOffsets> windowOffsets;

  KEffectDefocus();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // "Type": "Radius" and "Aspect" shown for the square and the circle, hidden for a custom brush.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  int ThreadCount(int) override { return height; }
  void F(int step, int y, KImage* in, KImage* out) override;
  void Done(KImage** destination) override;

 private:
  // Fixed-point scale of the weights and excesses.
  static constexpr int64_t kOne = int64_t(1) << 24;
  struct Sums {
    int64_t r = 0, g = 0, b = 0, a = 0, weight = 0, excess = 0;
  };
  // One pixel's fixed-point weight and excess, both 0 when it does not bloom.
  void TermsOf(const Dovado::Pixel& p, int32_t& weight, int32_t& excess) const;
  // Adds (sign 1) or subtracts (sign -1) the terms of source pixel (x, y), read from the maps.
  void Accumulate(Sums& s, const KImage& in, int x, int y, int sign) const;
  KImage* MakeBrush(const KImage& source, float rx, float ry) const;
  int sourceWidth = 0;
  int sourceHeight = 0;
  // Every source pixel's terms, made once per frame: most pixels do not bloom, and the window
  // then skips them without reading their colour.
  std::vector<int32_t> weights;
  std::vector<int32_t> excesses;
};
