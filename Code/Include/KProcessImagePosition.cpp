#include "KProcessImagePosition.h"

#include <algorithm>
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

// A plain row holds the four colour channels of the pixel type's own depth and nothing else.
template <class P>
bool Plain(const Dovado::Image& image) {
  constexpr bool isFloat = std::is_same<P, Dovado::FltPixel>::value;
  return image.IsFloat() == isFloat && image.GetExtraChannels().empty() &&
         image.PixelStride() == int(4 * (isFloat ? sizeof(float) : sizeof(uint16_t)));
}

// The pixel of a plain row as F's argument: its four channels go in with one wide store (F copies
// its argument with wide loads, which four narrow stores would make wait), the further channels
// are zero, as a full read of a plain row gives them.
inline void LoadPlain(const uint8_t* from, Dovado::Pixel& p) {
  uint16_t c[4];
  std::memcpy(c, from, sizeof c);
  const uint32_t channels[4] = {c[0], c[1], c[2], c[3]};
  std::memcpy(static_cast<void*>(&p), channels, sizeof channels);
  p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
}

inline void LoadPlain(const uint8_t* from, Dovado::FltPixel& p) {
  float c[4];
  std::memcpy(c, from, sizeof c);
  std::memcpy(static_cast<void*>(&p), c, sizeof c);
  p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
}

// F's result into a plain row; the switched-off channels keep the source's. Each channel is read
// on its own: F writes them one by one.
inline void StorePlain(const Dovado::Pixel& q, const uint8_t* from, uint8_t* to, const ChannelMask& m) {
  uint16_t c[4];
  std::memcpy(c, from, sizeof c);
  if (m.r) c[0] = uint16_t(Limit(q.R));
  if (m.g) c[1] = uint16_t(Limit(q.G));
  if (m.b) c[2] = uint16_t(Limit(q.B));
  if (m.a) c[3] = uint16_t(Limit(q.A));
  std::memcpy(to, c, sizeof c);
}

inline void StorePlain(const Dovado::FltPixel& q, const uint8_t* from, uint8_t* to, const ChannelMask& m) {
  float c[4];
  std::memcpy(c, from, sizeof c);
  if (m.r) c[0] = q.R;
  if (m.g) c[1] = q.G;
  if (m.b) c[2] = q.B;
  if (m.a) c[3] = q.A;
  std::memcpy(to, c, sizeof c);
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

// The same for plain rows, one sample a pixel and no pre-division: only the four colour channels
// are read and written, and F's argument is filled in place rather than copied.
template <class P>
void KProcessImagePosition::PlainRow(int y, int columns) const {
  KEffectPosition& f = *static_cast<KEffectPosition*>(effect);
  const Dovado::Image& in = *source->image;
  Dovado::Image& out = *Destination()->image;
  const uint8_t* from = in.GetRowPtr(y);
  uint8_t* to = out.GetRowPtr(y);
  const int stride = in.PixelStride();
  const ChannelMask mask(data);
  const float w = float(width);
  const float v = (float(y) / float(height)) / frameAspect;
  P p;
  for (int x = 0; x < columns; ++x, from += stride, to += stride) {
    LoadPlain(from, p);
    KVector2 position(float(x) / w, v);
    const P q = f.F(p, position);
    StorePlain(q, from, to, mask);
  }
}
