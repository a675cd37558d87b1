/*
 * Writes a scan-converted shape's coverage into an image, one row per job. The fill is a flat
 * colour or a sampled texture, either copied or merged by coverage times opacity, in 16-bit
 * integer or float pixels. Each job uses FrameOf to find its destination pixels, its coverage row
 * and its texture row. Texture jobs map the composed image's (u, v) through the texture matrix
 * onto the texture plane, then read it by nearest, point or area sampling in the chosen edge mode.
 * CombineImages blends a whole rendered source into a destination at an offset, clipped to both
 * images.
 */
#include "KScanToImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KImage.h"
#include "KImageSampleArea.h"

namespace {

// ---------------------------------------------------------------- integer arithmetic

// t / 65535 rounded, for products of two values from 0 to 65535.
inline uint32_t Div65535(uint32_t t) { return uint32_t((uint64_t(t) + 32768u + ((uint64_t(t) + 32768u) >> 16)) >> 16); }

// Two rounded products whose weights sum to 65535 can land one above 65535; this holds the sum to
// 16 bits.
inline uint16_t Limit16(uint32_t v) { return uint16_t(v > 65535u ? 65535u : v); }

// Blends four channels of a 16-bit pixel towards value by a (0 .. 65535).
inline void MergeChannels(uint16_t* px, const uint32_t* value, uint32_t a) {
  // a and keep sum to 65535, so the pixel moves a / 65535 of the way towards value; a = 32768
  // takes about half of each channel.
  const uint32_t keep = 65535u - a;
  for (int k = 0; k < 4; ++k) px[k] = Limit16(Div65535(value[k] * a) + Div65535(uint32_t(px[k]) * keep));
}

inline void CopyChannels(uint16_t* px, const uint32_t* value, uint32_t a) {
  // Copy ignores the old pixel, so a pixel with weight 0 becomes 0 in every channel.
  for (int k = 0; k < 4; ++k) px[k] = Limit16(Div65535(value[k] * a));
}

// The weight of coverage byte c: for N = 1 a covered pixel takes the full opacity.
inline uint32_t Weight16(const ScanToImageData& d, uint8_t c) {
  // At one sample per pixel, any non-zero coverage byte counts as full cover.
  if (d.subSampling == 1) return c ? uint32_t(d.opacity16) : 0u;
  // Multiplying by 257 spreads the byte to 16 bits (255 becomes 65535) before opacity scales it.
  // For example, c = 128 at full opacity gives 32896.
  return Div65535(uint32_t(c) * 257u * uint32_t(d.opacity16));
}

inline float WeightFlt(const ScanToImageData& d, uint8_t c) {
  // The float weight comes from the same byte, so c = 255 gives exactly the opacity.
  if (d.subSampling == 1) return c ? d.opacity : 0.0f;
  return (float(c) * 257.0f / 65535.0f) * d.opacity;
}

// ---------------------------------------------------------------- row frame

// The pixels of one job: the destination row and the coverage row it reads.
struct RowFrame {
  uint8_t* pixels;
  // Bytes between neighbouring pixels of a row, as PixelStride reports.
  int stride;
  const uint8_t* coverage;
  int count;
  int textureRow;  // image row of the texture coordinates
};

RowFrame FrameOf(Dovado::Image* image, const ScanToImageData& d, int r) {
  const KImagePixelRegion& dst = d.destinationRegion;
  RowFrame f;
  f.stride = image->PixelStride();
  // Points at row dst.y + r and column dst.x of the image. The coverage row for job r starts r *
  // coverageWidth bytes in.
  f.pixels = image->GetRowPtr(dst.y + r) + size_t(dst.x) * size_t(f.stride);
  f.coverage = d.coverage + size_t(r) * size_t(d.coverageWidth);
  f.count = dst.width;
  // The texture row counts from channelRegion.y, not from the destination region's y.
  f.textureRow = d.channelRegion.y + r;
  return f;
}

// memcpy moves exactly the four 16-bit channels at whatever alignment the row pointer has.
inline void Load(const uint8_t* at, uint16_t* px) { std::memcpy(px, at, 4 * sizeof(uint16_t)); }
inline void Store(uint8_t* at, const uint16_t* px) { std::memcpy(at, px, 4 * sizeof(uint16_t)); }

// The texture sample of the i-th pixel of a row.
struct TextureCoordinates {
  // Set by CoordinatesOf.
  double scale;   // 1 / (image width - 1)
  double aspect;  // pixel aspect
  double U(const ScanToImageData& d, int i) const { return double(d.channelRegion.x + i) * scale; }
  // V shares U's scale and divides it by the pixel aspect.
  double V(int textureRow) const { return double(textureRow) * scale / aspect; }
};

TextureCoordinates CoordinatesOf(const ScanToImageData& d) {
  // The max keeps the scale finite for a one-pixel-wide image. For width 101 the scale is 0.01, so
  // column 100 maps to u = 1.
  return TextureCoordinates{1.0 / double(std::max(d.imageWidth - 1, 1)), d.pixelAspect};
}

// The composed image's width and height serve as W and H for the area footprint.
Dovado::Pixel SampleInt(const ScanToImageData& d, const TextureCoordinates& t, int i, int textureRow) {
  return GetImagePixelValueAt(t.U(d, i), t.V(textureRow), d.textureMatrix, d.texture,
                              SuperSamplingType(d.superSampling), Dovado::EdgeModes(d.edgeMode), d.imageWidth,
                              d.imageHeight);
}

Dovado::FltPixel SampleFlt(const ScanToImageData& d, const TextureCoordinates& t, int i, int textureRow) {
  return GetImageFltPixelValueAt(t.U(d, i), t.V(textureRow), d.textureMatrix, d.texture,
                                 SuperSamplingType(d.superSampling), Dovado::EdgeModes(d.edgeMode), d.imageWidth,
                                 d.imageHeight);
}

// ---------------------------------------------------------------- texture sampling

// Positions far outside any texture are pulled in so that every conversion is defined; NaN
// lands far outside.
int IndexOf(double v) {
  // The bound is 2^30; testing with ! sends NaN to the low limit.
  constexpr double kLimit = 1073741824.0;
  if (!(v > -kLimit)) return -int(kLimit);
  if (v > kLimit) return int(kLimit);
  return int(v);
}

int32_t FixedOf(double v) {
  // The bound is 32767 in 16.16 fixed point; testing with ! sends NaN to the low limit.
  constexpr double kLimit = 32767.0 * 65536.0;
  if (!(v > -kLimit)) return -int32_t(kLimit);
  if (v > kLimit) return int32_t(kLimit);
  return int32_t(v);
}

// The point (a, b) on the plane the matrix maps onto z = 0.
KVector3 MapPoint(const KMatrix4& m, double a, double b) {
  // z is chosen so that m[2] a + m[6] b + m[10] z + m[14] is 0. A zero m[10] is taken as 1 so the
  // division stays defined.
  const double d = m.m[10] != 0.0f ? double(m.m[10]) : 1.0;
  const double z = (-double(m.m[2]) * a - double(m.m[6]) * b - double(m.m[14])) / d;
  return m * KVector3(float(a), float(b), float(z));
}

int Wrap(int v, int size) {
  // % keeps the sign of v, so a negative remainder is lifted by size: Wrap(-1, 10) gives 9.
  const int r = v % size;
  return r < 0 ? r + size : r;
}

template <class P>
P NearestAt(const KVector3& p, const KImage& t, Dovado::EdgeModes edges) {
  P out;
  // The texture position is truncated toward zero: p.x = 0.5 on a 10-wide texture reads column 5,
  // and a slightly negative x reads column 0.
  int x = IndexOf(double(t.width) * p.x), y = IndexOf(double(t.height) * p.y);
  if (edges == Dovado::EM_Duplicate) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
  } else if (edges == Dovado::EM_Wrap) {
    x = Wrap(x, t.width);
    y = Wrap(y, t.height);
  } else if (edges != Dovado::EM_Black || x < 0 || y < 0 || x >= t.width || y >= t.height) {
    return out;
  }
  t.GetPixel(x, y, out);
  return out;
}

template <class P>
P PointAt(const KVector3& p, const KImage& t, Dovado::EdgeModes edges) {
  P out;
  // Converts the position to 16.16 fixed point in texture pixels; the sampler is then chosen by
  // edge mode.
  const int32_t x = FixedOf(double(p.x) * t.width * 65536.0), y = FixedOf(double(p.y) * t.height * 65536.0);
  switch (edges) {
    case Dovado::EM_Black: t.image->SamplePixelB(x, y, out); break;
    case Dovado::EM_Wrap: t.image->SamplePixelW(x, y, out); break;
    case Dovado::EM_Duplicate: t.image->SamplePixelD(x, y, out); break;
    // Other edge modes leave out as a default-made P.
    default: break;
  }
  return out;
}

// The footprint of one pixel of the composed image, its corners mapped like the point and then
// scaled into the texture's 16.16 pixels, so that area and point sampling read the same place.
template <class P>
P AreaAt(double u, double v, const KMatrix4& m, const KImage& t, Dovado::EdgeModes edges, double W, double H) {
  // Half a pixel of the composed W x H image in u and v; W = 200 gives hx = 0.0025.
  const double hx = 0.5 / W, hy = 0.5 / H;
  const double corners[4][2] = {{u - hx, v - hy}, {u - hx, v + hy}, {u + hx, v - hy}, {u + hx, v + hy}};
  int32_t c[8];
  for (int k = 0; k < 4; ++k) {
    const KVector3 p = MapPoint(m, corners[k][0], corners[k][1]);
    c[2 * k] = FixedOf(double(p.x) * t.width * 65536.0);
    c[2 * k + 1] = FixedOf(double(p.y) * t.height * 65536.0);
  }
  P out;
  switch (edges) {
    case Dovado::EM_Black: t.image->SampleAreaB(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], out); break;
    // Wrap area sampling goes through ImageSampleAreaW with the KImage, instead of a method on the
    // image.
    case Dovado::EM_Wrap: ImageSampleAreaW(&t, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], out); break;
    case Dovado::EM_Duplicate: t.image->SampleAreaD(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], out); break;
    default: break;
  }
  return out;
}

template <class P>
P ValueAt(double u, double v, const KMatrix4& m, const KImage* texture, SuperSamplingType type,
          Dovado::EdgeModes edges, double W, double H) {
  // A missing or empty texture gives a default pixel before any sampler uses its size, so Wrap
  // never takes a size of 0.
  if (!texture || !texture->image || texture->width < 1 || texture->height < 1) return P();
  switch (type) {
    case SST_Nearest: return NearestAt<P>(MapPoint(m, u, v), *texture, edges);
    case SST_Point: return PointAt<P>(MapPoint(m, u, v), *texture, edges);
    case SST_Area: return AreaAt<P>(u, v, m, *texture, edges, W, H);
    default: return P();
  }
}

// ---------------------------------------------------------------- combining a rendered source

void CombineFloat(Dovado::FltPixel& d, const Dovado::FltPixel& s, CombineMode mode, float op, float colorAlpha,
                  bool clamp) {
  // Colour alpha scales only the alpha channel; the colour channels take opacity alone.
  const float sA = s.A * colorAlpha;
  if (mode == CM_Copy) {
    d.R = s.R * op;
    d.G = s.G * op;
    d.B = s.B * op;
    d.A = sA * op;
  } else {
    // Merge lays the source over the destination as with premultiplied colour. The destination
    // keeps 1 - op * s.A, so source alpha 0.5 at op 1 keeps half of it.
    const float k = 1.0f - op * s.A;
    d.R = d.R * k + s.R * op;
    d.G = d.G * k + s.G * op;
    d.B = d.B * k + s.B * op;
    d.A = d.A * k + sA * op;
  }
  // Results are clamped only when asked; otherwise the float path can leave values outside 0 to 1.
  if (clamp) {
    for (float* c : {&d.R, &d.G, &d.B, &d.A}) *c = std::clamp(*c, 0.0f, 1.0f);
  }
}

void CombineInt(Dovado::Pixel& d, const Dovado::Pixel& s, CombineMode mode, uint32_t op16, uint32_t colorAlpha16) {
  // As in the float path, colorAlpha16 scales only alpha.
  const uint32_t a = Div65535(s.A * colorAlpha16);
  if (mode == CM_Copy) {
    d.R = Div65535(s.R * op16);
    d.G = Div65535(s.G * op16);
    d.B = Div65535(s.B * op16);
    d.A = Div65535(a * op16);
  } else {
    // k is the share the destination keeps: 65535 less the source alpha times the opacity.
    const uint32_t k = 65535u - Div65535(s.A * op16);
    d.R = Limit16(Div65535(s.R * op16) + Div65535(d.R * k));
    d.G = Limit16(Div65535(s.G * op16) + Div65535(d.G * k));
    d.B = Limit16(Div65535(s.B * op16) + Div65535(d.B * k));
    d.A = Limit16(Div65535(a * op16) + Div65535(d.A * k));
  }
}

}  // namespace

// ---------------------------------------------------------------- colour jobs

void ScanCopyToImage(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  // The colour is widened to 32 bits so its products with weights up to 65535 fit.
  const uint32_t color[4] = {d.color16[0], d.color16[1], d.color16[2], d.color16[3]};
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    uint16_t px[4];
    // Copy writes every pixel of the row, and uncovered pixels are stored as 0.
    CopyChannels(px, color, Weight16(d, f.coverage[i]));
    Store(at, px);
  }
}

void ScanMergeToImage(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  const uint32_t color[4] = {d.color16[0], d.color16[1], d.color16[2], d.color16[3]};
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    // Merge leaves pixels with no coverage untouched.
    if (!f.coverage[i]) continue;
    uint16_t px[4];
    Load(at, px);
    MergeChannels(px, color, Weight16(d, f.coverage[i]));
    Store(at, px);
  }
}

// The float jobs read and write whole pixels, so further channels survive both modes.
void ScanCopyToImageFlt(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    Dovado::FltPixel p;
    // The whole pixel is read first so channels beyond RGBA survive. R, G, B and A are then
    // overwritten, even where coverage is 0.
    image->ReadPixel(at, p);
    const float a = WeightFlt(d, f.coverage[i]);
    p.R = d.color[0] * a;
    p.G = d.color[1] * a;
    p.B = d.color[2] * a;
    p.A = d.color[3] * a;
    image->WritePixel(at, p);
  }
}

void ScanMergeToImageFlt(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    if (!f.coverage[i]) continue;
    Dovado::FltPixel p;
    image->ReadPixel(at, p);
    // keep = 1 - a, so full coverage at full opacity takes the colour outright.
    const float a = WeightFlt(d, f.coverage[i]), keep = 1.0f - a;
    p.R = d.color[0] * a + p.R * keep;
    p.G = d.color[1] * a + p.G * keep;
    p.B = d.color[2] * a + p.B * keep;
    p.A = d.color[3] * a + p.A * keep;
    image->WritePixel(at, p);
  }
}

// ---------------------------------------------------------------- texture jobs

void ScanCopyToImage_Bitmap(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  const TextureCoordinates t = CoordinatesOf(d);
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    const uint32_t a = Weight16(d, f.coverage[i]);
    uint16_t px[4] = {0, 0, 0, 0};
    // The texture is not sampled for pixels with weight 0; they are stored as 0.
    if (a) {
      const Dovado::Pixel s = SampleInt(d, t, i, f.textureRow);
      const uint32_t value[4] = {s.R, s.G, s.B, s.A};
      CopyChannels(px, value, a);
    }
    Store(at, px);
  }
}

void ScanMergeToImage_Bitmap(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  const TextureCoordinates t = CoordinatesOf(d);
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    if (!f.coverage[i]) continue;
    // The texture is sampled only after the coverage test passes.
    const Dovado::Pixel s = SampleInt(d, t, i, f.textureRow);
    const uint32_t value[4] = {s.R, s.G, s.B, s.A};
    uint16_t px[4];
    Load(at, px);
    MergeChannels(px, value, Weight16(d, f.coverage[i]));
    Store(at, px);
  }
}

void ScanCopyToImage_BitmapFlt(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  const TextureCoordinates t = CoordinatesOf(d);
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    Dovado::FltPixel p;
    image->ReadPixel(at, p);
    const float a = WeightFlt(d, f.coverage[i]);
    Dovado::FltPixel s;
    // The texture is sampled only where the weight is non-zero.
    if (a != 0.0f) s = SampleFlt(d, t, i, f.textureRow);
    p.R = s.R * a;
    p.G = s.G * a;
    p.B = s.B * a;
    p.A = s.A * a;
    image->WritePixel(at, p);
  }
}

void ScanMergeToImage_BitmapFlt(Dovado::Image* image, ScanToImageData* data, int r) {
  const ScanToImageData& d = *data;
  const RowFrame f = FrameOf(image, d, r);
  const TextureCoordinates t = CoordinatesOf(d);
  uint8_t* at = f.pixels;
  for (int i = 0; i < f.count; ++i, at += f.stride) {
    if (!f.coverage[i]) continue;
    Dovado::FltPixel p;
    image->ReadPixel(at, p);
    // As in the integer merge, only covered pixels are read, sampled and written.
    const Dovado::FltPixel s = SampleFlt(d, t, i, f.textureRow);
    const float a = WeightFlt(d, f.coverage[i]), keep = 1.0f - a;
    p.R = s.R * a + p.R * keep;
    p.G = s.G * a + p.G * keep;
    p.B = s.B * a + p.B * keep;
    p.A = s.A * a + p.A * keep;
    image->WritePixel(at, p);
  }
}

// ---------------------------------------------------------------- sampling and combining

Dovado::Pixel GetImagePixelValueAt(double u, double v, const KMatrix4& m, const KImage* texture, SuperSamplingType type,
                                   Dovado::EdgeModes edges, double width, double height) {
  // Integer and float instantiations of ValueAt, used by SampleInt and SampleFlt.
  return ValueAt<Dovado::Pixel>(u, v, m, texture, type, edges, width, height);
}

Dovado::FltPixel GetImageFltPixelValueAt(double u, double v, const KMatrix4& m, const KImage* texture,
                                         SuperSamplingType type, Dovado::EdgeModes edges, double width,
                                         double height) {
  return ValueAt<Dovado::FltPixel>(u, v, m, texture, type, edges, width, height);
}

void CombineImages(KImage* destination, const KImage* source, KImagePixelRegion region, CombineMode mode,
                   const ChannelStyle& style) {
  if (!destination || !destination->image || !source || !source->image) return;
  // Only copy and merge are handled; any other mode leaves the destination unchanged.
  if (mode != CM_Copy && mode != CM_Merge) return;
  // Clips to source columns c0 to c1 and rows r0 to r1 so both images are indexed in range.
  // region.x = -5 starts at source column 5.
  const int c0 = std::max(0, -region.x), r0 = std::max(0, -region.y);
  const int c1 = std::min(source->width, destination->width - region.x);
  const int r1 = std::min(source->height, destination->height - region.y);
  // When ColorNeedsFloat holds for the style colour, the float path runs even for an integer
  // destination and clamps each result to 0 to 1.
  const bool clamp = ColorNeedsFloat(style.color);
  if (destination->IsFloat() || clamp) {
    const float op = UnitOpacity(style.opacity);
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) {
        Dovado::FltPixel s, d;
        source->GetPixel(c, r, s);
        destination->GetPixel(region.x + c, region.y + r, d);
        CombineFloat(d, s, mode, op, style.color[3], clamp);
        destination->SetPixel(region.x + c, region.y + r, d);
      }
    return;
  }
  // On the integer path, KColor32::FromFloat converts the opacity to 16 bits, and colour alpha
  // comes from color16.
  const uint32_t op16 = uint32_t(KColor32::FromFloat(style.opacity));
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      Dovado::Pixel s, d;
      source->GetPixel(c, r, s);
      destination->GetPixel(region.x + c, region.y + r, d);
      CombineInt(d, s, mode, op16, style.color16[3]);
      destination->SetPixel(region.x + c, region.y + r, d);
    }
}
