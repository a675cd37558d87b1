// Whole-image operations of KImage: arithmetic, masking, blending and compositing in place, the
// host's fill, levels, blur, resize and transform, the offset copy, the Sobel edge image and the
// window statistics and surface normals. Integer images keep their arithmetic in integers with
// the exact rounding of /65535; float images get float arithmetic without clamping.
#include <Dovado/TagList.h>
#include <Dovado/Tags.h>
#include <Dovado/Threads.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "KImage.h"
#include "KLookUpTable.h"

namespace {

constexpr uint32_t kFull = 65535u;
// Rows per block below which splitting over the worker pool costs more than it gains.
constexpr int kMinRowsPerBlock = 16;

// p / 65535 rounded, for a product p of two values from 0 to 65535 (fits 32 bits unsigned).
inline uint32_t Div65535(uint32_t p) {
  const uint32_t t = p + 32768u;
  return (t + (t >> 16)) >> 16;
}

inline uint32_t Min65535(uint32_t v) { return v < kFull ? v : kFull; }

// trunc(v) bounded to low..high first; NaN becomes `nan`. Keeps every float-to-integer
// conversion of the operations defined.
inline int64_t TruncBounded(double v, int64_t low, int64_t high, int64_t nan) {
  if (v != v) return nan;
  if (v <= double(low)) return low;
  if (v >= double(high)) return high;
  return int64_t(v);
}

// trunc(f × 65535.5), the integer factor of Multiply and BlendWith, bounded to 0..65535.
inline uint32_t FactorCode(float f) { return uint32_t(TruncBounded(double(f) * 65535.5, 0, kFull, 0)); }

// Applies f to R, G, B and A; further channels stay as read.
template <class P, class F>
inline void EachChannel(P& t, F f) {
  t.R = f(t.R);
  t.G = f(t.G);
  t.B = f(t.B);
  t.A = f(t.A);
}

template <class P, class F>
inline void EachChannel(P& t, const P& o, F f) {
  t.R = f(t.R, o.R);
  t.G = f(t.G, o.G);
  t.B = f(t.B, o.B);
  t.A = f(t.A, o.A);
}

// Runs rowFn(y) for every y below rows, in blocks of rows on the host's worker pool. Each row's
// work touches only that row of the image written, so the blocks never share a pixel.
template <class RowFn>
void ForEachRow(Dovado::Image* written, int rows, const RowFn& rowFn) {
  const int blocks = std::max(1, std::min(rows / kMinRowsPerBlock, Dovado::GetWorkerCount() * 4));
  if (blocks == 1) {
    for (int y = 0; y < rows; ++y) rowFn(y);
    return;
  }
  struct Job {
    const RowFn* rowFn;
    int rows, blocks;
  } job{&rowFn, rows, blocks};
  written->DoMultiProcess<Job>(
      +[](Dovado::Image*, Job* j, int i) {
        const int begin = int(int64_t(j->rows) * i / j->blocks);
        const int end = int(int64_t(j->rows) * (i + 1) / j->blocks);
        for (int y = begin; y < end; ++y) (*j->rowFn)(y);
      },
      &job, blocks);
}

// op(t) on every pixel of the image; the pixel is written back when op returns true.
template <class P, class Op>
void EachPixel(Dovado::Image& self, int columns, int rows, const Op& op) {
  ForEachRow(&self, rows, [&](int y) {
    uint8_t* at = self.GetRowPtr(y);
    const int stride = self.PixelStride();
    P t;
    for (int x = 0; x < columns; ++x, at += stride) {
      self.ReadPixel(at, t);
      if (op(t)) self.WritePixel(at, t);
    }
  });
}

// op(t, o) on every pixel t of self and the pixel o of other at the same place; t is written
// back when op returns true.
template <class P, class Op>
void EachPixelWith(Dovado::Image& self, const Dovado::Image& other, int columns, int rows, const Op& op) {
  ForEachRow(&self, rows, [&](int y) {
    uint8_t* at = self.GetRowPtr(y);
    const uint8_t* from = other.GetRowPtr(y);
    const int stride = self.PixelStride(), otherStride = other.PixelStride();
    P t, o;
    for (int x = 0; x < columns; ++x, at += stride, from += otherStride) {
      self.ReadPixel(at, t);
      other.ReadPixel(from, o);
      if (op(t, o)) self.WritePixel(at, t);
    }
  });
}

}  // namespace

// ---------------------------------------------------------------- the in-place pairs
//
// Each operation with another image works on the part both images cover: callers pass images
// at least as large as this one, and a smaller one must not be read past its end.

namespace {

using Dovado::FltPixel;
using Dovado::Pixel;

// floatOp on float images, intOp on integer ones, over every pixel both images cover.
template <class FloatOp, class IntOp>
void WithOther(KImage& self, const KImage* other, const FloatOp& floatOp, const IntOp& intOp) {
  if (!self.image || !other || !other->image) return;
  const int columns = std::min(self.width, other->width), rows = std::min(self.height, other->height);
  if (self.IsFloat()) EachPixelWith<FltPixel>(*self.image, *other->image, columns, rows, floatOp);
  else EachPixelWith<Pixel>(*self.image, *other->image, columns, rows, intOp);
}

}  // namespace

void KImage::Add(const KImage* other) {
  const auto addFloat = [](FltPixel& t, const FltPixel& o) {
    EachChannel(t, o, [](float a, float b) { return a + b; });
    return true;
  };
  const auto addInt = [](Pixel& t, const Pixel& o) {
    EachChannel(t, o, [](uint32_t a, uint32_t b) { return Min65535(a + b); });
    return true;
  };
  WithOther(*this, other, addFloat, addInt);
}

void KImage::BlendWith(const KImage* other, float f) {
  if (!(f > 0.0f)) return;
  const uint32_t m = FactorCode(f), n = kFull - m;
  const auto blendFloat = [f](FltPixel& t, const FltPixel& o) {
    EachChannel(t, o, [f](float a, float b) { return a * (1.0f - f) + b * f; });
    return true;
  };
  const auto blendInt = [m, n](Pixel& t, const Pixel& o) {
    EachChannel(t, o, [m, n](uint32_t a, uint32_t b) { return Div65535(a * n) + Div65535(b * m); });
    return true;
  };
  WithOther(*this, other, blendFloat, blendInt);
}

void KImage::ApplyMask(const KImage* mask, bool invert) {
  // A full mask leaves the pixel alone and an empty one clears it, without multiplying.
  const auto maskFloat = [invert](FltPixel& t, const FltPixel& o) {
    const float m = invert ? 1.0f - o.A : o.A;
    if (m == 1.0f) return false;
    if (m == 0.0f) t.R = t.G = t.B = t.A = 0.0f;
    else EachChannel(t, [m](float a) { return a * m; });
    return true;
  };
  const auto maskInt = [invert](Pixel& t, const Pixel& o) {
    const uint32_t m = invert ? kFull - o.A : o.A;
    if (m == kFull) return false;
    if (m == 0) t.R = t.G = t.B = t.A = 0;
    else EachChannel(t, [m](uint32_t a) { return Div65535(a * m); });
    return true;
  };
  WithOther(*this, mask, maskFloat, maskInt);
}

void KImage::MergePixel(const KImage* other, double, double) {
  const auto overFloat = [](FltPixel& t, const FltPixel& o) {
    const float k = 1.0f - o.A;
    EachChannel(t, o, [k](float a, float b) { return b + a * k; });
    return true;
  };
  const auto overInt = [](Pixel& t, const Pixel& o) {
    const uint32_t k = kFull - o.A;
    EachChannel(t, o, [k](uint32_t a, uint32_t b) { return Min65535(b + Div65535(a * k)); });
    return true;
  };
  WithOther(*this, other, overFloat, overInt);
}

void KImage::MergePixelUnder(const KImage* other, double, double) {
  const auto underFloat = [](FltPixel& t, const FltPixel& o) {
    const float k = 1.0f - t.A;
    EachChannel(t, o, [k](float a, float b) { return a + b * k; });
    return true;
  };
  // Clamped like MergePixel: sums above 65535 would wrap in later 32-bit products.
  const auto underInt = [](Pixel& t, const Pixel& o) {
    const uint32_t k = kFull - t.A;
    EachChannel(t, o, [k](uint32_t a, uint32_t b) { return Min65535(a + Div65535(b * k)); });
    return true;
  };
  WithOther(*this, other, underFloat, underInt);
}

// ---------------------------------------------------------------- in place with a colour or factor

void KImage::Add(const KColor& c) {
  if (!image) return;
  if (IsFloat()) {
    EachPixel<Dovado::FltPixel>(*image, width, height, [c](Dovado::FltPixel& t) {
      t.R += c.r;
      t.G += c.g;
      t.B += c.b;
      t.A += c.a;
      return true;
    });
    return;
  }
  // Offsets beyond a full range saturate anyway; NaN adds nothing.
  auto code = [](float v) { return TruncBounded(double(v) * 65535.0, -int64_t(kFull), kFull, 0); };
  const int64_t k[4] = {code(c.r), code(c.g), code(c.b), code(c.a)};
  EachPixel<Dovado::Pixel>(*image, width, height, [k](Dovado::Pixel& t) {
    auto add = [](uint32_t v, int64_t d) { return uint32_t(std::clamp<int64_t>(int64_t(v) + d, 0, kFull)); };
    t.R = add(t.R, k[0]);
    t.G = add(t.G, k[1]);
    t.B = add(t.B, k[2]);
    t.A = add(t.A, k[3]);
    return true;
  });
}

void KImage::Multiply(const KColor& c) {
  if (!image) return;
  if (IsFloat()) {
    EachPixel<Dovado::FltPixel>(*image, width, height, [c](Dovado::FltPixel& t) {
      t.R *= c.r;
      t.G *= c.g;
      t.B *= c.b;
      t.A *= c.a;
      return true;
    });
    return;
  }
  EachPixel<Dovado::Pixel>(*image, width, height, [c](Dovado::Pixel& t) {
    auto scale = [](uint32_t v, float f) { return uint32_t(TruncBounded(float(v) * f, 0, kFull, 0)); };
    t.R = scale(t.R, c.r);
    t.G = scale(t.G, c.g);
    t.B = scale(t.B, c.b);
    t.A = scale(t.A, c.a);
    return true;
  });
}

void KImage::Multiply(float f) {
  if (!image || !(f < 1.0f)) return;
  if (IsFloat()) {
    EachPixel<Dovado::FltPixel>(*image, width, height, [f](Dovado::FltPixel& t) {
      EachChannel(t, [f](float a) { return a * f; });
      return true;
    });
  } else {
    const uint32_t m = FactorCode(f);
    EachPixel<Dovado::Pixel>(*image, width, height, [m](Dovado::Pixel& t) {
      EachChannel(t, [m](uint32_t a) { return Div65535(a * m); });
      return true;
    });
  }
}

void KImage::Divide(bool setAlpha) {
  if (!image) return;
  // Always in float, also on integer images, so that the quotients keep their precision.
  EachPixel<Dovado::FltPixel>(*image, width, height, [setAlpha](Dovado::FltPixel& t) {
    const float a = t.A;
    if (a != 0.0f) {
      t.R /= a;
      t.G /= a;
      t.B /= a;
    }
    if (setAlpha) t.A = 1.0f;
    return true;
  });
}

void KImage::Fill(const Dovado::Pixel& p) {
  if (image) image->Fill(p, Dovado::TagList());
}

void KImage::Fill(const KColor& c, bool setAlpha) {
  if (!image) return;
  EachPixel<Dovado::FltPixel>(*image, width, height, [c, setAlpha](Dovado::FltPixel& t) {
    t.R = c.r;
    t.G = c.g;
    t.B = c.b;
    if (setAlpha) t.A = c.a;
    return true;
  });
}

void KImage::Levels(double contractExpand, double gamma, int low, int high, int firstChannel, int lastChannel) {
  if (image) Dovado::DoLevels(image, contractExpand, gamma, low, high, firstChannel, lastChannel);
}

// ---------------------------------------------------------------- new images from the host

KImage* KImage::BlurOf(double xSize, double ySize, int type, int channels, double extra1, double extra2) const {
  if (!image) return nullptr;
  const KShortfallCheck memory;
  // The host takes sizes as fractions of the image width; tools count in 720ths of it.
  const double x = xSize / 720.0;
  const double y = ySize >= 0.0 ? ySize / 720.0 : x;
  const Dovado::TagList tags{
      Dovado::TagItem(Dovado::BLUR_Type, type),
      Dovado::TagItem(Dovado::BLUR_Red, channels & 1),
      Dovado::TagItem(Dovado::BLUR_Green, (channels >> 1) & 1),
      Dovado::TagItem(Dovado::BLUR_Blue, (channels >> 2) & 1),
      Dovado::TagItem(Dovado::BLUR_Alpha, (channels >> 3) & 1),
      Dovado::TagItem(Dovado::BLUR_XSize, x),
      Dovado::TagItem(Dovado::BLUR_YSize, y),
      Dovado::TagItem(Dovado::BLUR_Extra1, extra1),
      Dovado::TagItem(Dovado::BLUR_Extra2, extra2),
  };
  return Made(image->BlurOfImageTagList(tags), memory);
}

KImage* KImage::ResizeOf(int w, int h) const {
  if (!image) return nullptr;
  if (w == width && h == height) return CopyOf();
  const KShortfallCheck memory;
  return Made(image->ResizeOfImage(w, h), memory);
}

KImage* KImage::TransformOf(double xPos, double yPos, double xPivot, double yPivot, double xSize, double ySize,
                            double angle, Dovado::EdgeModes edges) const {
  if (!image) return nullptr;
  constexpr double kEpsilon = 1.1920929e-7;
  // The pivot does not move anything while nothing is scaled or turned.
  if (std::fabs(xPos - 0.5) < kEpsilon && std::fabs(yPos - 0.5) < kEpsilon && std::fabs(xSize - 1.0) < kEpsilon &&
      std::fabs(ySize - 1.0) < kEpsilon && std::fabs(angle) < kEpsilon)
    return CopyOf();
  const KShortfallCheck memory;
  return Made(image->TransformOf(xPos, yPos, xPivot, yPivot, xSize, ySize, angle, edges), memory);
}

// ---------------------------------------------------------------- new images of the plug-in's own

KImage* KImage::OffsetOf(KVector2 offset, int edge) const {
  KImage* result = LikeOf(-1, -1, -1.0f, -1.0f);
  if (!result) return nullptr;
  const float dx = float(width * (0.5 - double(offset.x)));
  const float dy = float(height * (0.5 - double(offset.y)));
  Dovado::Image& out = *result->image;
  ForEachRow(&out, result->height, [&](int y) {
    uint8_t* at = out.GetRowPtr(y);
    Dovado::FltPixel p;
    for (int x = 0; x < result->width; ++x, at += out.PixelStride()) {
      GetSamplePixel(float(x) + dx, float(y) + dy, p, edge);
      out.WritePixel(at, p);
    }
  });
  return result;
}

namespace {

// The Sobel gradient magnitude of one channel from its eight neighbours.
template <class V>
inline float SobelMagnitude(V tl, V t, V tr, V l, V r, V bl, V b, V br) {
  const V gx = (tr + 2 * r + br) - (tl + 2 * l + bl);
  const V gy = (bl + 2 * b + br) - (tl + 2 * t + tr);
  // Squares in float: integer gradients reach 4 x 65535, whose square overflows 32 bits.
  return std::sqrt(float(gx) * float(gx) + float(gy) * float(gy));
}

inline uint32_t SobelCode(float v) { return uint32_t(TruncBounded(v, 0, kFull, 0)); }

// n[i][j]: column x - 1 + i, row y - 1 + j (each clamped to the image).
inline void SobelPixel(const Dovado::Pixel n[3][3], Dovado::Pixel& out) {
  auto channel = [&n](uint32_t Dovado::Pixel::*c) {
    auto v = [&n, c](int i, int j) { return int32_t(n[i][j].*c); };
    return SobelCode(SobelMagnitude(v(0, 0), v(1, 0), v(2, 0), v(0, 1), v(2, 1), v(0, 2), v(1, 2), v(2, 2)));
  };
  out = n[1][1];
  out.R = channel(&Dovado::Pixel::R);
  out.G = channel(&Dovado::Pixel::G);
  out.B = channel(&Dovado::Pixel::B);
  out.A = channel(&Dovado::Pixel::A);
}

inline void SobelPixel(const Dovado::FltPixel n[3][3], Dovado::FltPixel& out) {
  auto channel = [&n](float Dovado::FltPixel::*c) {
    auto v = [&n, c](int i, int j) { return n[i][j].*c; };
    return SobelMagnitude(v(0, 0), v(1, 0), v(2, 0), v(0, 1), v(2, 1), v(0, 2), v(1, 2), v(2, 2));
  };
  out = n[1][1];
  out.R = channel(&Dovado::FltPixel::R);
  out.G = channel(&Dovado::FltPixel::G);
  out.B = channel(&Dovado::FltPixel::B);
  out.A = channel(&Dovado::FltPixel::A);
}

// One row of the Sobel image. The 3 x 3 window slides along the row, so each source pixel is
// read once per output row instead of eight times.
template <class P>
void SobelRow(const Dovado::Image& in, Dovado::Image& out, int y) {
  const int w = in.Width, h = in.Height;
  const int rows[3] = {std::max(y - 1, 0), y, std::min(y + 1, h - 1)};
  P n[3][3];
  auto loadColumn = [&](int slot, int x) {
    for (int j = 0; j < 3; ++j) in.GetPixel(x, rows[j], n[slot][j]);
  };
  loadColumn(1, 0);
  for (int j = 0; j < 3; ++j) n[0][j] = n[1][j];
  loadColumn(2, std::min(1, w - 1));
  uint8_t* at = out.GetRowPtr(y);
  P result;
  for (int x = 0; x < w; ++x, at += out.PixelStride()) {
    SobelPixel(n, result);
    out.WritePixel(at, result);
    for (int j = 0; j < 3; ++j) {
      n[0][j] = n[1][j];
      n[1][j] = n[2][j];
    }
    loadColumn(2, std::min(x + 2, w - 1));
  }
}

}  // namespace

KImage* KImage::SobelOf() const {
  KImage* result = LikeOf(-1, -1, -1.0f, -1.0f);
  if (!result) return nullptr;
  const Dovado::Image& in = *image;
  Dovado::Image& out = *result->image;
  // Float images keep their range: no clamping or quantising to 16 bits.
  ForEachRow(&out, result->height, [&](int y) {
    if (IsFloat()) SobelRow<Dovado::FltPixel>(in, out, y);
    else SobelRow<Dovado::Pixel>(in, out, y);
  });
  return result;
}

// ---------------------------------------------------------------- queries

namespace {

struct Window {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Columns x0 <= x < x1 and rows y0 <= y < y1 of the window around centre, bounded to the image
// before any conversion (NaN gives an empty window).
Window WindowAround(const KVector2& centre, float w, float h, int width, int height) {
  Window win;
  win.x0 = int(TruncBounded((double(centre.x) - w * 0.5) * width, 0, width, width));
  win.x1 = int(TruncBounded((double(centre.x) + w * 0.5) * width, 0, width, 0));
  win.y0 = int(TruncBounded((double(centre.y) - h * 0.5) * height, 0, height, height));
  win.y1 = int(TruncBounded((double(centre.y) + h * 0.5) * height, 0, height, 0));
  return win;
}

struct Statistics {
  double sum[4] = {0, 0, 0, 0};
  double min[4], max[4];
  int64_t count = 0;
  Statistics() {
    std::fill(min, min + 4, std::numeric_limits<double>::infinity());
    std::fill(max, max + 4, -std::numeric_limits<double>::infinity());
  }
  void Add(const double v[4]) {
    for (int c = 0; c < 4; ++c) {
      sum[c] += v[c];
      min[c] = std::min(min[c], v[c]);
      max[c] = std::max(max[c], v[c]);
    }
    ++count;
  }
};

template <class P>
void Gather(const Dovado::Image& image, const Window& win, Statistics& s) {
  P p;
  for (int y = win.y0; y < win.y1; ++y) {
    const uint8_t* at = image.GetRowPtr(y) + size_t(win.x0) * size_t(image.PixelStride());
    for (int x = win.x0; x < win.x1; ++x, at += image.PixelStride()) {
      image.ReadPixel(at, p);
      const double v[4] = {double(p.R), double(p.G), double(p.B), double(p.A)};
      s.Add(v);
    }
  }
}

}  // namespace

KColor KImage::GetSamples(int mode, int area, KVector2 centre, float w, float h, KImage*) const {
  if (!image) return KColor();
  Window win;
  if (area == 0) win = Window{0, width, 0, height};
  else if (area == 1) win = WindowAround(centre, w, h, width, height);
  else return KColor();

  Statistics s;
  if (IsFloat()) Gather<Dovado::FltPixel>(*image, win, s);
  else Gather<Dovado::Pixel>(*image, win, s);
  if (s.count == 0) return KColor();

  double v[4];
  for (int c = 0; c < 4; ++c) {
    if (mode == 0) v[c] = s.sum[c] / double(s.count);
    else if (mode == 1) v[c] = s.min[c];
    else if (mode == 2) v[c] = s.max[c];
    else v[c] = s.sum[c];
    if (!IsFloat()) v[c] /= 65535.0;
  }
  return KColor(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

namespace {

// The height of an integer pixel: R, G, B or A, or for channel 4 (and any other) the mean of
// the smallest and largest colour channel; mapped through the curve when it is a full table.
int HeightOf(const Dovado::Pixel& p, int channel, const KLookUpTable* lut) {
  int v;
  switch (channel) {
    case 0: v = int(p.R); break;
    case 1: v = int(p.G); break;
    case 2: v = int(p.B); break;
    case 3: v = int(p.A); break;
    default: v = int((std::min({p.R, p.G, p.B}) + std::max({p.R, p.G, p.B})) >> 1); break;
  }
  if (lut && lut->GetCount() == 65536 && lut->table) v = int(lut->table[std::clamp(v, 0, 65535)]);
  return v;
}

}  // namespace

KVector3 KImage::GetNormal(int x, int y, int channel, float scale, const KLookUpTable* lut) const {
  const float z = float((7.2 / width) / std::max(double(scale), 1.1920929e-7));
  Dovado::Pixel p;
  auto heightAt = [&](int px, int py) {
    image->GetPixel(ClampX(px), ClampY(py), p);
    return HeightOf(p, channel, lut);
  };
  const int h0 = heightAt(x, y);
  // The diagonal divisor is 92000 rather than 65535 x sqrt(2).
  constexpr float kStraight = 65535.0f, kDiagonal = 92000.0f;
  struct Neighbour {
    int dx, dy;
    float sx, sy, divisor;
  };
  static constexpr Neighbour kNeighbours[8] = {
      {-1, -1, 1, 1, kDiagonal},  {0, -1, 0, 1, kStraight}, {1, -1, -1, 1, kDiagonal},  {-1, 0, 1, 0, kStraight},
      {1, 0, -1, 0, kStraight},   {-1, 1, 1, -1, kDiagonal}, {0, 1, 0, -1, kStraight},  {1, 1, -1, -1, kDiagonal},
  };
  KVector3 sum(0.0f, 0.0f, 0.0f);
  for (const Neighbour& n : kNeighbours) {
    const float d = float(heightAt(x + n.dx, y + n.dy) - h0);
    sum += KVector3(n.sx * d / n.divisor, n.sy * d / n.divisor, z);
  }
  return sum.Normalize();
}
