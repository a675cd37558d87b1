#include "KProcessImagePosition.h"

#include <algorithm>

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

}  // namespace

KProcessImagePosition::KProcessImagePosition(KImage* sourceImage, KImage** destinationSlot,
                                             KEffectPosition* effectPosition, KProcessImageData& settings)
    : KProcessImage(sourceImage, destinationSlot, effectPosition, settings) {}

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
