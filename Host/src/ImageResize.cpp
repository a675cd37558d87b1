// Resizing: per axis a box average when shrinking and bilinear interpolation when enlarging,
// applied separably. Each output row sums its source rows, then resamples along the row, so no
// intermediate image is needed and rows run in parallel.
#include <algorithm>
#include <cmath>
#include <new>

#include "ImageInternal.h"

namespace Dovado {

namespace {

using namespace ImageInternal;

// For each output index a run of source indices and their weights.
struct AxisPlan {
  std::vector<int> First, Count, Offset;
  std::vector<float> Weights;

  void Add(int first, const std::vector<float>& weights) {
    First.push_back(first);
    Count.push_back(int(weights.size()));
    Offset.push_back(int(Weights.size()));
    Weights.insert(Weights.end(), weights.begin(), weights.end());
  }
};

// Output pixel i covers [i * N / n, (i + 1) * N / n] of the source, where source pixel j covers
// [j, j + 1]; each source pixel weighs by its overlap.
void PlanShrink(int from, int to, AxisPlan& plan) {
  const double step = double(from) / to;
  std::vector<float> w;
  for (int i = 0; i < to; ++i) {
    const double lo = i * step, hi = std::min(double(from), (i + 1) * step);
    const int first = int(std::floor(lo));
    const int last = std::min(from - 1, int(std::ceil(hi)) - 1);
    w.clear();
    for (int j = first; j <= last; ++j) w.push_back(float((std::min(hi, j + 1.0) - std::max(lo, double(j))) / step));
    plan.Add(first, w);
  }
}

// Output centre i maps to source position (i + 0.5) * N / n - 0.5, clamped to the border pixels.
void PlanEnlarge(int from, int to, AxisPlan& plan) {
  const double step = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double x = std::min(std::max((i + 0.5) * step - 0.5, 0.0), double(from - 1));
    const int j = std::min(int(x), from - 1);
    const float f = float(x - j);
    if (j + 1 < from && f > 0.0f) plan.Add(j, {1.0f - f, f});
    else plan.Add(j, {1.0f});
  }
}

AxisPlan PlanAxis(int from, int to) {
  AxisPlan plan;
  if (to == from) {
    for (int i = 0; i < to; ++i) plan.Add(i, {1.0f});
  } else if (to < from) {
    PlanShrink(from, to, plan);
  } else {
    PlanEnlarge(from, to, plan);
  }
  return plan;
}

template <int Channels>
void ResampleRowFixed(const AxisPlan& plan, const float* in, float* out, int outWidth) {
  for (int i = 0; i < outWidth; ++i, out += Channels) {
    const float* w = plan.Weights.data() + plan.Offset[i];
    const float* src = in + size_t(plan.First[i]) * Channels;
    float sum[Channels] = {};
    for (int k = 0; k < plan.Count[i]; ++k, src += Channels)
      for (int c = 0; c < Channels; ++c) sum[c] += w[k] * src[c];
    for (int c = 0; c < Channels; ++c) out[c] = sum[c];
  }
}

void ResampleRow(const AxisPlan& plan, int channels, const float* in, float* out, int outWidth) {
  if (channels == 4) {
    ResampleRowFixed<4>(plan, in, out, outWidth);
    return;
  }
  for (int i = 0; i < outWidth; ++i, out += channels) {
    const float* w = plan.Weights.data() + plan.Offset[i];
    const float* src = in + size_t(plan.First[i]) * channels;
    for (int c = 0; c < channels; ++c) out[c] = 0.0f;
    for (int k = 0; k < plan.Count[i]; ++k, src += channels)
      for (int c = 0; c < channels; ++c) out[c] += w[k] * src[c];
  }
}

// Source rows as floats, the most recent few kept: consecutive output rows share source rows.
class RowCache {
 public:
  RowCache(const Image& image, int slots)
      : m_Image(image), m_Length(size_t(image.Width) * ChannelCount(image)), m_Rows(size_t(slots) * m_Length),
        m_Index(size_t(slots), -1) {}

  const float* Row(int y) {
    const size_t slot = size_t(y) % m_Index.size();
    float* row = m_Rows.data() + slot * m_Length;
    if (m_Index[slot] != y) {
      LoadRow(m_Image, y, row);
      m_Index[slot] = y;
    }
    return row;
  }

 private:
  const Image& m_Image;
  size_t m_Length;
  std::vector<float> m_Rows;
  std::vector<int> m_Index;
};

}  // namespace

Image* Image::ResizeOfImage(int width, int height) const {
  Image* out = NewImageTagList(TagList{TagItem(IMG_Like, static_cast<const void*>(this)), TagItem(IMG_Width, width),
                                       TagItem(IMG_Height, height)});
  if (!out) return nullptr;
  try {
    const AxisPlan xPlan = PlanAxis(Width, width), yPlan = PlanAxis(Height, height);
    const int channels = ChannelCount(*this);
    int maxTaps = 1;
    for (const int count : yPlan.Count) maxTaps = std::max(maxTaps, count);
    ParallelBlocks(height, [&](int begin, int end) {
      RowCache cache(*this, maxTaps + 1);
      std::vector<float> column(size_t(Width) * channels), row(size_t(width) * channels);
      for (int y = begin; y < end; ++y) {
        const float* w = yPlan.Weights.data() + yPlan.Offset[y];
        const float* first = cache.Row(yPlan.First[y]);
        for (size_t i = 0; i < column.size(); ++i) column[i] = w[0] * first[i];
        for (int k = 1; k < yPlan.Count[y]; ++k) {
          const float* source = cache.Row(yPlan.First[y] + k);
          for (size_t i = 0; i < column.size(); ++i) column[i] += w[k] * source[i];
        }
        ResampleRow(xPlan, channels, column.data(), row.data(), width);
        StoreRow(*out, y, row.data());
      }
    });
  } catch (const std::bad_alloc&) {
    out->Recycle();
    return nullptr;
  }
  return out;
}

}  // namespace Dovado
