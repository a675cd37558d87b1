#pragma once
// Helpers shared by the image units: row conversion to and from float, block-parallel loops on
// the worker pool, and the summed-area tables of the area samplers.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Dovado/Image.h"
#include "Dovado/Threads.h"

namespace Dovado {
namespace ImageInternal {

// Colour and alpha first, then the further channels in channel-number order.
inline int ChannelCount(const Image& image) { return 4 + int(image.GetExtraChannels().size()); }

// Row y as ChannelCount() floats a pixel. Colour stays in storage units: 0..65535 for integer
// images, 0..1 for float images, so integer values survive unchanged.
void LoadRow(const Image& image, int y, float* out);
// The inverse of LoadRow; integer images are rounded and clamped to 0..65535.
void StoreRow(Image& image, int y, const float* in);
// The colour of count pixels of row y from column x0, 4 floats a pixel in storage units, and
// back; further channels are neither read nor written.
void LoadColour(const Image& image, int y, int x0, int count, float* out);
void StoreColour(Image& image, int y, int x0, int count, const float* in);
// Rounds and clamps a value in integer storage units; NaN gives 0. Written as selects so that
// row loops vectorise.
inline uint16_t ToCode(float v) {
  v = v > 0.0f ? v : 0.0f;
  v = v < 65535.0f ? v : 65535.0f;
  return uint16_t(v + 0.5f);
}

// The pool of freed mapped pixel blocks (ImagePool.cpp). TakePooledBlock hands out a block of
// exactly length bytes, or null; its contents are what its last image left. ReleaseMappedBlock
// keeps a block within the pool's cap, or unmaps it. ClearBlock zeroes bytes on the workers.
void* TakePooledBlock(size_t length);
void ReleaseMappedBlock(void* block, size_t length);
void ClearBlock(uint8_t* data, size_t bytes);

// Splits [0, count) into blocks and runs fn(begin, end) for each on the worker pool. Each block
// writes only its own range. A single block runs on the calling thread.
template <class F>
void ParallelBlocks(int count, F&& fn, int minBlock = 1) {
  if (count <= 0) return;
  using Fn = std::remove_reference_t<F>;
  const int workers = std::max(1, GetWorkerCount());
  const int blocks = std::max(1, std::min(count / std::max(minBlock, 1), workers * 4));
  if (blocks == 1) {
    fn(0, count);
    return;
  }
  struct Context {
    Fn* fn;
    int count, blocks;
  } context{&fn, count, blocks};
  RunOnWorkers(
      blocks,
      [](void* c, int i) {
        const auto* k = static_cast<const Context*>(c);
        const int begin = int(int64_t(k->count) * i / k->blocks);
        const int end = int(int64_t(k->count) * (i + 1) / k->blocks);
        (*k->fn)(begin, end);
      },
      &context);
}

// Sums over [0, u) x [0, v) (pixel i covering [i, i + 1)) for every whole u <= Width and
// v <= Height, per channel, in storage units. Doubles keep integer images exact.
struct SumTables {
  int Width = 0, Height = 0, Channels = 0;
  std::vector<double> Table;  // (Height + 1) rows of (Width + 1) entries of Channels sums

  const double* At(int u, int v) const { return Table.data() + (size_t(v) * size_t(Width + 1) + size_t(u)) * size_t(Channels); }
  void Build(const Image& image);
};

}  // namespace ImageInternal

struct Image::SATables : ImageInternal::SumTables {};

}  // namespace Dovado
