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

// NaN (from interpolating positions near the float limit) goes far outside, as in KImage::ToFixed.
float Clamped(float v) { return !(v > -kLimit) ? -kLimit : (v > kLimit ? kLimit : v); }

// Snaps v (within the samplers' range) to the nearest whole number when within snap of it. The
// integer conversion keeps this off the library's rounding calls: it runs for every pixel.
float SnappedWhole(float v, float snap) {
  const float whole = float(int(v));
  const float f = v - whole;
  if (f < snap && f > -snap) return whole;
  if (f > 1.0f - snap) return whole + 1.0f;
  if (f < snap - 1.0f) return whole - 1.0f;
  return v;
}

// A position in pixels as the samplers' 16.16 fixed point (KImage::ToFixed), snapped to the whole
// pixel when within kSnap of one; whole numbers to the integer shifts and masks.
int32_t FixedSnapped(float v) {
  constexpr int32_t kNear = int32_t(kSnap * 65536.0f);
  int32_t i = KImage::ToFixed(v);
  const int32_t fraction = i & 0xFFFF;
  if (fraction < kNear) i -= fraction;
  else if (fraction > 0x10000 - kNear) i += 0x10000 - fraction;
  return i;
}

// A pixel position snapped to whole pixels; an area corner to half pixels.
float SnappedPixel(float v) { return SnappedWhole(Clamped(v), kSnap); }
float SnappedCorner(float v) { return SnappedWhole(Clamped(v) * 2.0f, 2.0f * kSnap) * 0.5f; }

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
  return int(SnappedPixel(position));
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
    else if (data.filtering == 0) flt ? PixelRow<Dovado::FltPixel, true>(chunk) : PixelRow<Dovado::Pixel, true>(chunk);
    else flt ? PixelRow<Dovado::FltPixel, false>(chunk) : PixelRow<Dovado::Pixel, false>(chunk);
  } else {
    if (area) flt ? AreaRowSub<Dovado::FltPixel>(chunk) : AreaRowSub<Dovado::Pixel>(chunk);
    else if (data.filtering == 0) flt ? PixelRowSub<Dovado::FltPixel, true>(chunk) : PixelRowSub<Dovado::Pixel, true>(chunk);
    else flt ? PixelRowSub<Dovado::FltPixel, false>(chunk) : PixelRowSub<Dovado::Pixel, false>(chunk);
  }
}

// ---------------------------------------------------------------- shared steps

bool KProcessImageInverse::Warp(const KVector2& destination, KVector2& out) const {
  KVector2 s;
  if (!warp->F(s, destination)) return false;
  // A position that is not finite stays so in pixels.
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

template <class P, bool Nearest>
inline void KProcessImageInverse::Sample(const KVector2& at, P& p) const {
  if (Nearest) {
    source->GetSample(Truncate(at.x), Truncate(at.y), p, data.edges);
    return;
  }
  // Straight to the host's sampler: this runs for every pixel.
  const int32_t x = FixedSnapped(at.x), y = FixedSnapped(at.y);
  const Dovado::Image& image = *source->image;
  if (data.edges == Dovado::EM_Wrap) image.SamplePixelW(x, y, p);
  else if (data.edges == Dovado::EM_Duplicate) image.SamplePixelD(x, y, p);
  else image.SamplePixelB(x, y, p);
}

template <class P>
void KProcessImageInverse::SampleArea(const KVector2& a, const KVector2& b, const KVector2& c, const KVector2& d,
                                      P& p) const {
  // Corners on half pixels stay there, so that an unwarped pixel reads exactly itself.
  source->GetSampleArea(SnappedCorner(a.x), SnappedCorner(a.y), SnappedCorner(b.x), SnappedCorner(b.y),
                        SnappedCorner(c.x), SnappedCorner(c.y), SnappedCorner(d.x), SnappedCorner(d.y), p, data.edges);
}

// ---------------------------------------------------------------- full rate

template <class P, bool Nearest>
void KProcessImageInverse::PixelRow(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  const float fy = float(y), wy = fy / yUnit;
  const bool masked = data.warpMask != nullptr;
  const P none = Transparent<P>();
  P p;
  KVector2 at;
  // Each way writes its own pixel: one pixel variable shared by all three ways costs a reload
  // after every sample.
  for (int x = 0; x < width; ++x, to += stride) {
    const float t = masked ? MaskWeight(x, y) : 1.0f;
    if (t <= 0.0f) {
      source->GetPixelB(x, y, p);
      out.WritePixel(to, p);
    } else if (!Warp(KVector2(float(x) / xUnit, wy), at)) {
      out.WritePixel(to, none);
    } else {
      Sample<P, Nearest>(t < 1.0f ? Blend(KVector2(float(x), fy), at, t) : at, p);
      out.WritePixel(to, p);
    }
  }
}

template <class P>
void KProcessImageInverse::AreaRow(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  const float top = float(y) - 0.5f, bottom = float(y) + 0.5f;
  // The left corners of the first pixel; where F rejects them, the unwarped corners.
  const float wTop = top / yUnit, wBottom = bottom / yUnit;
  KVector2 tl, bl;
  if (!Warp(KVector2(-0.5f / xUnit, wTop), tl) || !Warp(KVector2(-0.5f / xUnit, wBottom), bl)) {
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
    } else if (Warp(KVector2(right / xUnit, wTop), tr) && Warp(KVector2(right / xUnit, wBottom), br)) {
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
  const float y = float(r) * float(step) / yUnit;
  for (int c = 0; c < mapWidth; ++c) {
    KVector2 at;
    entry[c] = Warp(KVector2(float(c) * float(step) / xUnit, y), at) ? at : KVector2();
  }
}

template <class P, bool Nearest>
void KProcessImageInverse::PixelRowSub(int y) const {
  Dovado::Image& out = *Destination()->image;
  uint8_t* to = out.GetRowPtr(y);
  const int stride = out.PixelStride();
  // The map interpolated down to this row, one map column at a time: the same sums as MapAt,
  // without its divisions for every pixel.
  const int gy = std::min(y / step, mapHeight - 2);
  const float fy = float(y - gy * step) / float(step);
  const auto down = [&](int c) {
    const KVector2 a = MapEntry(c, gy), b = MapEntry(c, gy + 1);
    return KVector2((1.0f - fy) * a.x + fy * b.x, (1.0f - fy) * a.y + fy * b.y);
  };
  const bool masked = data.warpMask != nullptr;
  int gx = 0, k = 0;
  KVector2 left = down(0), right = down(1);
  P p;
  for (int x = 0; x < width; ++x, to += stride, ++k) {
    if (k == step && gx + 2 < mapWidth) {
      ++gx;
      k = 0;
      left = right;
      right = down(gx + 1);
    }
    const float t = masked ? MaskWeight(x, y) : 1.0f;
    if (t <= 0.0f) {
      source->GetPixelB(x, y, p);
    } else {
      const float fx = float(k) / float(step);
      const KVector2 at((1.0f - fx) * left.x + fx * right.x, (1.0f - fx) * left.y + fx * right.y);
      Sample<P, Nearest>(t < 1.0f ? Blend(KVector2(float(x), float(y)), at, t) : at, p);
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
