/*
 * Fills destination rows from a pixel effect, one chunk per row. DoThread chooses the float or
 * integer path from data.depth and decides whether switched-off channels must be restored. Row
 * asks the effect for every pixel through the Compute overloads, which pick F or FFlt by pixel
 * type, and writes each result through the row pointer.
 */
#include "KProcessImagePixel.h"

#include "KEffectPixel.h"
#include "KImage.h"
#include "KProcessImagePixelOps.h"

namespace {

inline void Compute(KEffectPixel& effect, int x, int y, KImage* in, Dovado::Pixel& p) { p = effect.F(x, y, in); }
inline void Compute(KEffectPixel& effect, int x, int y, KImage* in, Dovado::FltPixel& p) { p = effect.FFlt(x, y, in); }

}  // namespace

KProcessImagePixel::KProcessImagePixel(KImage* sourceImage, KImage** destinationSlot, KEffectPixel* effectPixel,
                                       KProcessImageData& settings)
    : KProcessImage(sourceImage, destinationSlot, effectPixel, settings) {}

void KProcessImagePixel::DoThread(int y, int) {
  // In pass-through mode the row is copied and the effect is never called.
  if (passThrough) {
    CopyRow(y);
    return;
  }
  const KImage* d = Destination();
  if (!d || y < 0 || y >= d->height) return;
  // Effects that make their image from nothing have no source to keep channels from.
  const bool partial = !effect->GetFlag(KPF_Source) && !AllChannels();
  // A depth of 2 selects float pixels and FFlt; every other depth uses integer pixels and F.
  if (data.depth == 2) Row<Dovado::FltPixel>(y, partial);
  else Row<Dovado::Pixel>(y, partial);
}

template <class P>
void KProcessImagePixel::Row(int y, bool partial) const {
  KEffectPixel& f = *static_cast<KEffectPixel*>(effect);
  KImage* d = Destination();
  Dovado::Image& out = *d->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  const KPixelOps::ChannelMask mask(data);
  P p, s;
  for (int x = 0; x < d->width; ++x, to += stride) {
    Compute(f, x, y, source, p);
    if (partial) {
      // Where the destination reaches beyond the source there is nothing to keep: transparent.
      if (source) source->GetPixelB(x, y, s);
      else s.Clear();
      // Only the switched-off channels are taken from s, so the effect's values survive in the
      // switched-on ones.
      KPixelOps::Keep(p, s, mask);
    }
    out.WritePixel(to, p);
  }
}
