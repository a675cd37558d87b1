#include "KProcessImageInverse.h"

#include <algorithm>
#include <cmath>

#include "KEffectWarp.h"
#include "KImage.h"

namespace {

// How far from a whole pixel (or, for area corners, a half pixel) a position may lie and still
// count as on it: well above the rounding of x / (w - 1) * (w - 1) for images thousands of pixels
// wide, well below anything a sampler could show.
constexpr float kSnap = 1.0f / 1024.0f;
// The samplers take 16.16 positions; what lies further out reads as the edge mode says anyway.
constexpr float kLimit = 32767.0f;

bool Finite(const KVector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float Clamped(float v) { return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v); }

// Snaps to the nearest multiple of unit when within kSnap of it.
float Snapped(float v, float unit) {
  const float n = std::round(v / unit) * unit;
  return std::fabs(v - n) < kSnap ? n : v;
}

KVector2 Blend(const KVector2& from, const KVector2& to, float t) {
  return KVector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
}

template <class P>
P Transparent() {
  P p;
  p.Clear();
  return p;
}

}  // namespace

KProcessImageInverse::KProcessImageInverse(KImage* sourceImage, KImage** destinationSlot, KEffectWarp* effectWarp,
                                           KProcessImageData& settings)
    : KProcessImageWarp(sourceImage, destinationSlot, effectWarp, settings), warp(effectWarp) {
  step = std::max(data.underSample, 1);
  xUnit = float(std::max(width - 1, 1));
  yUnit = float(std::max(height - 1, 1)) * frameAspect;
  if (passThrough || !source || !warp) return;
  if (data.filtering == 2) source->PrepareAreaSampling();
  if (step < 2) return;
  // Sized from the destination, which pass 1 walks.
  mapWidth = width / step + 2;
  mapHeight = height / step + 2;
  map.assign(size_t(mapWidth) * size_t(mapHeight), KVector2());
}

int KProcessImageInverse::GetStepCount() { return passThrough || step < 2 ? 1 : 2; }

int KProcessImageInverse::GetThreadCount(int pass) {
  return !passThrough && step >= 2 && pass == 0 ? mapHeight : height;
}

int KProcessImageInverse::Truncate(float position) {
  const float v = Snapped(Clamped(position), 1.0f);
  return int(v);
}

KVector2 KProcessImageInverse::MapEntry(int c, int r) const {
  if (c < 0 || r < 0 || c >= mapWidth || r >= mapHeight) return KVector2();
  return map[size_t(r) * size_t(mapWidth) + size_t(c)];
}

void KProcessImageInverse::DoThread(int chunk, int pass) {
  if (passThrough) {
    if (chunk >= 0 && chunk < height) CopyRow(chunk);
    return;
  }
  const KImage* d = Destination();
  if (!d || !source || !warp || chunk < 0) return;
  const bool flt = data.depth == 2;
  const bool area = data.filtering == 2;
  if (step >= 2 && pass == 0) {
    if (chunk < mapHeight) MapRow(chunk);
    return;
  }
  if (chunk >= height || chunk >= d->height) return;
  if (step < 2) {
    if (area) flt ? AreaRow<Dovado::FltPixel>(chunk) : AreaRow<Dovado::Pixel>(chunk);
    else flt ? PixelRow<Dovado::FltPixel>(chunk) : PixelRow<Dovado::Pixel>(chunk);
  } else {
    if (area) flt ? AreaRowSub<Dovado::FltPixel>(chunk) : AreaRowSub<Dovado::Pixel>(chunk);
    else flt ? PixelRowSub<Dovado::FltPixel>(chunk) : PixelRowSub<Dovado::Pixel>(chunk);
  }
}

// ---------------------------------------------------------------- shared steps

bool KProcessImageInverse::Warp(float x, float y, KVector2& out) const {
  KVector2 s;
  if (!warp->F(s, KVector2(x / xUnit, y / yUnit)) || !Finite(s)) return false;
  out.Set(s.x * xUnit, s.y * yUnit);
  return Finite(out);
}

float KProcessImageInverse::MaskWeight(int x, int y) const {
  const KImage* mask = data.warpMask;
  if (!mask || !mask->image) return 1.0f;
  // A mask of another size only covers part of the destination: beyond it nothing warps.
  if (x >= mask->width || y >= mask->height) return 0.0f;
  Dovado::Pixel m;
  mask->GetPixel(x, y, m);
  return m.A >= 65535u ? 1.0f : float(m.A) / 65535.0f;
}

KVector2 KProcessImageInverse::MapAt(int x, int y) const {
  const int gx = std::min(x / step, mapWidth - 2), gy = std::min(y / step, mapHeight - 2);
  const float fx = float(x - gx * step) / float(step), fy = float(y - gy * step) / float(step);
  const KVector2 a = MapEntry(gx, gy), b = MapEntry(gx, gy + 1);
  const KVector2 c = MapEntry(gx + 1, gy), d = MapEntry(gx + 1, gy + 1);
  const float x0 = (1.0f - fy) * a.x + fy * b.x, y0 = (1.0f - fy) * a.y + fy * b.y;
  const float x1 = (1.0f - fy) * c.x + fy * d.x, y1 = (1.0f - fy) * c.y + fy * d.y;
  return KVector2((1.0f - fx) * x0 + fx * x1, (1.0f - fx) * y0 + fx * y1);
}

template <class P>
void KProcessImageInverse::Sample(const KVector2& at, P& p) const {
  if (data.filtering == 0) {
    source->GetSample(Truncate(at.x), Truncate(at.y), p, data.edges);
  } else {
    source->GetSamplePixel(Snapped(Clamped(at.x), 1.0f), Snapped(Clamped(at.y), 1.0f), p, data.edges);
  }
}

template <class P>
void KProcessImageInverse::SampleArea(const KVector2& a, const KVector2& b, const KVector2& c, const KVector2& d,
                                      P& p) const {
  // Corners on half pixels stay there, so that an unwarped pixel reads exactly itself.
  source->GetSampleArea(Snapped(a.x, 0.5f), Snapped(a.y, 0.5f), Snapped(b.x, 0.5f), Snapped(b.y, 0.5f),
                        Snapped(c.x, 0.5f), Snapped(c.y, 0.5f), Snapped(d.x, 0.5f), Snapped(d.y, 0.5f), p,
                        data.edges);
}

// ---------------------------------------------------------------- full rate

template <class P>
void KProcessImageInverse::PixelRow(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  const float fy = float(y);
  P p;
  KVector2 at;
  for (int x = 0; x < width; ++x, to += stride) {
    const float t = MaskWeight(x, y);
    if (t <= 0.0f) {
      source->GetPixelB(x, y, p);
    } else if (!Warp(float(x), fy, at)) {
      p = Transparent<P>();
    } else {
      Sample(t < 1.0f ? Blend(KVector2(float(x), fy), at, t) : at, p);
    }
    out.WritePixel(to, p);
  }
}

template <class P>
void KProcessImageInverse::AreaRow(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  const float top = float(y) - 0.5f, bottom = float(y) + 0.5f;
  // The left corners of the first pixel; where F rejects them, the unwarped corners.
  KVector2 tl, bl;
  if (!Warp(-0.5f, top, tl) || !Warp(-0.5f, bottom, bl)) {
    tl.Set(-0.5f, top);
    bl.Set(-0.5f, bottom);
  }
  P p;
  KVector2 tr, br;
  for (int x = 0; x < width; ++x, to += stride) {
    const float right = float(x) + 0.5f;
    const KVector2 plainTop(right, top), plainBottom(right, bottom);
    const float t = MaskWeight(x, y);
    if (t <= 0.0f) {
      source->GetPixelB(x, y, p);
      tr = plainTop;
      br = plainBottom;
    } else if (Warp(right, top, tr) && Warp(right, bottom, br)) {
      if (t < 1.0f) {
        tr = Blend(plainTop, tr, t);
        br = Blend(plainBottom, br, t);
      }
      SampleArea(tl, tr, bl, br, p);
    } else {
      p = Transparent<P>();
      tr = plainTop;
      br = plainBottom;
    }
    out.WritePixel(to, p);
    tl = tr;
    bl = br;
  }
}

// ---------------------------------------------------------------- under-sampled

void KProcessImageInverse::MapRow(int r) {
  KVector2* entry = map.data() + size_t(r) * size_t(mapWidth);
  const float y = float(r) * float(step);
  for (int c = 0; c < mapWidth; ++c) {
    KVector2 at;
    entry[c] = Warp(float(c) * float(step), y, at) ? at : KVector2();
  }
}

template <class P>
void KProcessImageInverse::PixelRowSub(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  P p;
  for (int x = 0; x < width; ++x, to += stride) {
    const float t = MaskWeight(x, y);
    if (t <= 0.0f) {
      source->GetPixelB(x, y, p);
    } else {
      const KVector2 at = MapAt(x, y);
      Sample(t < 1.0f ? Blend(KVector2(float(x), float(y)), at, t) : at, p);
    }
    out.WritePixel(to, p);
  }
}

template <class P>
void KProcessImageInverse::AreaRowSub(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  KVector2 tl = MapAt(0, y), bl = MapAt(0, y + 1), tr, br;
  P p;
  for (int x = 0; x < width; ++x, to += stride) {
    const KVector2 plainTop(float(x + 1), float(y)), plainBottom(float(x + 1), float(y + 1));
    const float t = MaskWeight(x, y);
    if (t <= 0.0f) {
      source->GetPixelB(x, y, p);
      tr = plainTop;
      br = plainBottom;
    } else {
      tr = MapAt(x + 1, y);
      br = MapAt(x + 1, y + 1);
      if (t < 1.0f) {
        tr = Blend(plainTop, tr, t);
        br = Blend(plainBottom, br, t);
      }
      SampleArea(tl, tr, br, bl, p);
    }
    out.WritePixel(to, p);
    tl = tr;
    bl = br;
  }
}
