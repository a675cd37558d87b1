#include "KProcessImagePosition.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "KColor.h"
#include "KEffectPosition.h"
#include "KImage.h"
#include "KProcessImagePixelOps.h"
#include "KVector.h"

namespace {

using namespace KPixelOps;

template <class P>
struct PositionPath;

template <>
struct PositionPath<Dovado::Pixel> {
  using Alpha = unsigned;
};

template <>
struct PositionPath<Dovado::FltPixel> {
  using Alpha = float;
};

// F at one position. The effect gets its own copy of the pixel, so that the channels the
// switches keep stay the source's whatever the effect does with its argument.
template <class P>
inline P At(KEffectPosition& effect, const P& p, float u, float v) {
  P in = p;
  KVector2 position(u, v);
  P q = effect.F(in, position);
  LimitChannels(q);
  return q;
}

// How a plain row stores a pixel: four channels of the pixel type's own depth and nothing else.
template <class P>
struct PlainOf;

template <>
struct PlainOf<Dovado::Pixel> {
  using Stored = Dovado::Pixel64;
  static void Keep(Stored& to, const Stored& from, const ChannelMask& m) {
    if (!m.r) to.R = from.R;
    if (!m.g) to.G = from.G;
    if (!m.b) to.B = from.B;
    if (!m.a) to.A = from.A;
  }
};

template <>
struct PlainOf<Dovado::FltPixel> {
  using Stored = KColor;
  static void Keep(Stored& to, const Stored& from, const ChannelMask& m) {
    if (!m.r) to.r = from.r;
    if (!m.g) to.g = from.g;
    if (!m.b) to.b = from.b;
    if (!m.a) to.a = from.a;
  }
};

template <class P>
bool Plain(const Dovado::Image& image) {
  return image.IsFloat() == std::is_same<P, Dovado::FltPixel>::value && image.GetExtraChannels().empty() &&
         image.PixelStride() == int(sizeof(typename PlainOf<P>::Stored));
}

}  // namespace

KProcessImagePosition::KProcessImagePosition(KImage* sourceImage, KImage** destinationSlot,
                                             KEffectPosition* effectPosition, KProcessImageData& settings)
    : KProcessImage(sourceImage, destinationSlot, effectPosition, settings) {
  across.resize(size_t(std::max(width, 0)));
  for (int x = 0; x < width; ++x) across[size_t(x)] = float(x) / float(width);
}

void KProcessImagePosition::DoThread(int y, int) {
  if (passThrough) {
    CopyRow(y);
    return;
  }
  const KImage* d = Destination();
  if (!source || !d || y < 0 || y >= source->height || y >= d->height) return;
  // Positions are the destination's, pixels the source's: only where both reach.
  const int columns = std::min(source->width, d->width);
  if (data.depth == 2) Row<Dovado::FltPixel>(y, columns);
  else Row<Dovado::Pixel>(y, columns);
}

template <class P>
void KProcessImagePosition::Row(int y, int columns) const {
  KEffectPosition& f = *static_cast<KEffectPosition*>(effect);
  const Dovado::Image& in = *source->image;
  Dovado::Image& out = *Destination()->image;
  if (data.superSampling <= 1 && !data.preDivide && Plain<P>(in) && Plain<P>(out)) {
    PlainRow<P>(y, columns);
    return;
  }
  const uint8_t* from = in.GetRowPtr(y);
  uint8_t* to = out.GetRowPtr(y);
  const ChannelMask mask(data);
  const int n = data.superSampling;
  const float w = float(width);
  const float h = float(height);
  const float start = float(n - 1) / float(2 * n);
  P p, q;
  for (int x = 0; x < columns; ++x, from += in.PixelStride(), to += out.PixelStride()) {
    in.ReadPixel(from, p);
    typename PositionPath<P>::Alpha alpha = 0;
    if (data.preDivide) PixelPreDivide(p, alpha);
    if (n <= 1) {
      q = At(f, p, float(x) / w, (float(y) / h) / frameAspect);
    } else {
      Sum<P> sum;
      for (int i = 0; i < n; ++i) {
        const float u = (float(x) - start + float(i) / float(n)) / w;
        for (int j = 0; j < n; ++j) sum.Add(At(f, p, u, ((float(y) - start + float(j) / float(n)) / h) / frameAspect));
      }
      sum.Average(q, n * n);
    }
    Replace(p, q, mask);
    if (data.preDivide) PixelPostMultiply(p, alpha);
    out.WritePixel(to, p);
  }
}

// The same for plain rows, one sample a pixel and no pre-division: the row goes through the
// effect's FRun in runs, only the four colour channels read and written.
template <class P>
void KProcessImagePosition::PlainRow(int y, int columns) const {
  using Stored = typename PlainOf<P>::Stored;
  static_assert(sizeof(Stored) == 8 || sizeof(Stored) == 16, "four packed channels");
  constexpr int kRun = 256;
  KEffectPosition& f = *static_cast<KEffectPosition*>(effect);
  const uint8_t* from = source->image->GetRowPtr(y);
  uint8_t* to = Destination()->image->GetRowPtr(y);
  const ChannelMask mask(data);
  const bool all = AllChannels();
  const float v = (float(y) / float(height)) / frameAspect;
  Stored in[kRun], out[kRun];
  KVector2 positions[kRun];
  // With every channel switched on, the run goes straight from row to row (for a source tool
  // the same row); otherwise through copies, so that the switched-off channels can be put back.
  const bool direct = all && reinterpret_cast<uintptr_t>(from) % alignof(Stored) == 0 &&
                      reinterpret_cast<uintptr_t>(to) % alignof(Stored) == 0;
  for (int x = 0; x < columns; x += kRun) {
    const int count = std::min(kRun, columns - x);
    for (int i = 0; i < count; ++i) positions[i] = KVector2(across[size_t(x + i)], v);
    const size_t offset = size_t(x) * sizeof(Stored), bytes = size_t(count) * sizeof(Stored);
    if (direct) {
      f.FRun(reinterpret_cast<const Stored*>(from + offset), reinterpret_cast<Stored*>(to + offset), positions, count);
      continue;
    }
    std::memcpy(static_cast<void*>(in), from + offset, bytes);
    f.FRun(in, out, positions, count);
    if (!all)
      for (int i = 0; i < count; ++i) PlainOf<P>::Keep(out[i], in[i], mask);
    std::memcpy(to + offset, static_cast<const void*>(out), bytes);
  }
}
