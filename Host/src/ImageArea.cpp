// Area samplers over summed-area tables. Every box is evaluated in O(1): the integral of the
// piecewise-constant image up to a point is the bilinear interpolation of the table there, and
// the three edge modes extend that integral beyond the image in closed form (zero outside,
// periodic repetition, or the border row and column stretched outward).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "ImageInternal.h"

namespace Dovado {

namespace ImageInternal {

void SumTables::Build(const Image& image) {
  Width = image.Width;
  Height = image.Height;
  Channels = ChannelCount(image);
  Table.assign(size_t(Width + 1) * size_t(Height + 1) * size_t(Channels), 0.0);
  const size_t rowEntries = size_t(Width + 1) * size_t(Channels);

  // Prefix sums along each row, rows in parallel.
  ParallelBlocks(Height, [&](int begin, int end) {
    std::vector<float> row(size_t(Width) * size_t(Channels));
    for (int y = begin; y < end; ++y) {
      LoadRow(image, y, row.data());
      double* out = Table.data() + size_t(y + 1) * rowEntries;
      for (int x = 0; x < Width; ++x)
        for (int c = 0; c < Channels; ++c)
          out[size_t(x + 1) * Channels + c] = out[size_t(x) * Channels + c] + double(row[size_t(x) * Channels + c]);
    }
  });
  // Then down the columns, column strips in parallel.
  ParallelBlocks(int(rowEntries), [&](int begin, int end) {
    for (int y = 1; y <= Height; ++y) {
      const double* above = Table.data() + size_t(y - 1) * rowEntries;
      double* row = Table.data() + size_t(y) * rowEntries;
      for (int i = begin; i < end; ++i) row[i] += above[i];
    }
  }, 256);
}

}  // namespace ImageInternal

namespace {

using ImageInternal::SumTables;

constexpr int kMaxChannels = 9;

struct Sums {
  double v[kMaxChannels];
};

// The integral over [0, u] x [0, v] of the image itself, for 0 <= u <= W and 0 <= v <= H.
Sums Integral(const SumTables& t, double u, double v) {
  int i = int(u), j = int(v);
  if (i >= t.Width) i = t.Width - 1;
  if (j >= t.Height) j = t.Height - 1;
  const double a = u - i, b = v - j;
  const double w00 = (1 - a) * (1 - b), w10 = a * (1 - b), w01 = (1 - a) * b, w11 = a * b;
  const double *p00 = t.At(i, j), *p10 = t.At(i + 1, j), *p01 = t.At(i, j + 1), *p11 = t.At(i + 1, j + 1);
  Sums s;
  for (int c = 0; c < t.Channels; ++c) s.v[c] = p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11;
  return s;
}

// Sum of the whole pixel (i, j).
Sums PixelSum(const SumTables& t, int i, int j) {
  const Sums a = Integral(t, i + 1, j + 1), b = Integral(t, i, j + 1), c = Integral(t, i + 1, j), d = Integral(t, i, j);
  Sums s;
  for (int k = 0; k < t.Channels; ++k) s.v[k] = a.v[k] - b.v[k] - c.v[k] + d.v[k];
  return s;
}

double ClampTo(double v, double hi) { return v < 0.0 ? 0.0 : (v > hi ? hi : v); }

// Integral up to (u, v) with the outside transparent black: the image's own integral, clamped.
Sums IntegralBlack(const SumTables& t, double u, double v) { return Integral(t, ClampTo(u, t.Width), ClampTo(v, t.Height)); }

// Integral up to (u, v) of the image repeated endlessly: whole periods plus the remainder.
Sums IntegralWrap(const SumTables& t, double u, double v) {
  const double qx = std::floor(u / t.Width), qy = std::floor(v / t.Height);
  const double ru = ClampTo(u - qx * t.Width, t.Width), rv = ClampTo(v - qy * t.Height, t.Height);
  const Sums all = Integral(t, t.Width, t.Height), colsAll = Integral(t, t.Width, rv);
  const Sums rowsAll = Integral(t, ru, t.Height), rest = Integral(t, ru, rv);
  Sums s;
  for (int c = 0; c < t.Channels; ++c)
    s.v[c] = qx * qy * all.v[c] + qx * colsAll.v[c] + qy * rowsAll.v[c] + rest.v[c];
  return s;
}

// Integral up to (u, v) with the border pixels stretched outward: the clamped integral plus the
// border column, border row and corner pixel times the distances beyond the image.
Sums IntegralDuplicate(const SumTables& t, double u, double v) {
  const double uc = ClampTo(u, t.Width), vc = ClampTo(v, t.Height);
  const double ex = u - uc, ey = v - vc;
  Sums s = Integral(t, uc, vc);
  if (ex != 0.0) {
    const int col = ex < 0 ? 0 : t.Width - 1;
    const Sums right = Integral(t, col + 1, vc), left = Integral(t, col, vc);
    for (int c = 0; c < t.Channels; ++c) s.v[c] += ex * (right.v[c] - left.v[c]);
  }
  if (ey != 0.0) {
    const int row = ey < 0 ? 0 : t.Height - 1;
    const Sums top = Integral(t, uc, row + 1), bottom = Integral(t, uc, row);
    for (int c = 0; c < t.Channels; ++c) s.v[c] += ey * (top.v[c] - bottom.v[c]);
  }
  if (ex != 0.0 && ey != 0.0) {
    const Sums corner = PixelSum(t, ex < 0 ? 0 : t.Width - 1, ey < 0 ? 0 : t.Height - 1);
    for (int c = 0; c < t.Channels; ++c) s.v[c] += ex * ey * corner.v[c];
  }
  return s;
}

Sums IntegralFor(int edge, const SumTables& t, double u, double v) {
  if (edge == EM_Wrap) return IntegralWrap(t, u, v);
  if (edge == EM_Duplicate) return IntegralDuplicate(t, u, v);
  return IntegralBlack(t, u, v);
}

// The box [lo, hi] of four 16.16 coordinates in pixel units, at least one pixel wide.
void BoxOf(const int32_t* c, double& lo, double& hi) {
  const int32_t mn = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
  const int32_t mx = std::max(std::max(c[0], c[1]), std::max(c[2], c[3]));
  lo = mn / 65536.0;
  hi = mx / 65536.0;
  if (hi - lo < 1.0) {
    const double centre = (lo + hi) * 0.5;
    lo = centre - 0.5;
    hi = centre + 0.5;
  }
}

template <class P>
void StoreMean(const Image& image, const double* mean, P& p) {
  if constexpr (std::is_same<P, Pixel>::value) {
    uint32_t out[4];
    for (int c = 0; c < 4; ++c) {
      const double v = image.IsFloat() ? mean[c] * 65535.0 : mean[c];
      out[c] = v > 0.0 ? (v >= 65535.0 ? 65535u : uint32_t(v + 0.5)) : 0u;
    }
    p.R = out[0]; p.G = out[1]; p.B = out[2]; p.A = out[3];
  } else {
    const double k = image.IsFloat() ? 1.0 : 1.0 / 65535.0;
    p.R = float(mean[0] * k); p.G = float(mean[1] * k); p.B = float(mean[2] * k); p.A = float(mean[3] * k);
  }
  p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
  const std::vector<int>& extra = image.GetExtraChannels();
  for (size_t i = 0; i < extra.size(); ++i) p.SetChannel(extra[i], float(mean[4 + i]));
}

}  // namespace

void Image::UseSAT() { GetSAT(); }

const Image::SATables& Image::GetSAT() const {
  std::call_once(m_SATOnce, [this] {
    std::unique_ptr<SATables> tables(new SATables());
    tables->Build(*this);
    m_SAT = tables.release();
  });
  return *m_SAT;
}

template <class P>
void Image::SampleArea(int edge, const int32_t* xs, const int32_t* ys, P& p) const {
  double x0, x1, y0, y1;
  BoxOf(xs, x0, x1);
  BoxOf(ys, y0, y1);
  // A box that is exactly one pixel reads that pixel, so identity warps stay bit-exact on
  // float images too.
  if (x1 - x0 == 1.0 && y1 - y0 == 1.0 && x0 + 0.5 == std::floor(x0 + 0.5) && y0 + 0.5 == std::floor(y0 + 0.5)) {
    const auto fx = int32_t(int64_t(x0 + 0.5) * 65536), fy = int32_t(int64_t(y0 + 0.5) * 65536);
    if (edge == EM_Wrap) SamplePixelW(fx, fy, p);
    else if (edge == EM_Duplicate) SamplePixelD(fx, fy, p);
    else SamplePixelB(fx, fy, p);
    return;
  }
  const SATables& t = GetSAT();
  // Pixel i covers [i - 0.5, i + 0.5]; the tables count pixel i over [i, i + 1].
  const double u0 = x0 + 0.5, u1 = x1 + 0.5, v0 = y0 + 0.5, v1 = y1 + 0.5;
  const Sums a = IntegralFor(edge, t, u1, v1), b = IntegralFor(edge, t, u0, v1);
  const Sums c = IntegralFor(edge, t, u1, v0), d = IntegralFor(edge, t, u0, v0);
  const double inverseArea = 1.0 / ((u1 - u0) * (v1 - v0));
  double mean[kMaxChannels];
  for (int k = 0; k < t.Channels; ++k) mean[k] = (a.v[k] - b.v[k] - c.v[k] + d.v[k]) * inverseArea;
  StoreMean(*this, mean, p);
}

void Image::SampleAreaB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, Pixel& p) const {
  const int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  SampleArea(EM_Black, xs, ys, p);
}
void Image::SampleAreaW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, Pixel& p) const {
  const int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  SampleArea(EM_Wrap, xs, ys, p);
}
void Image::SampleAreaD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, Pixel& p) const {
  const int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  SampleArea(EM_Duplicate, xs, ys, p);
}
void Image::SampleAreaB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, FltPixel& p) const {
  const int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  SampleArea(EM_Black, xs, ys, p);
}
void Image::SampleAreaW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, FltPixel& p) const {
  const int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  SampleArea(EM_Wrap, xs, ys, p);
}
void Image::SampleAreaD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, FltPixel& p) const {
  const int32_t xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  SampleArea(EM_Duplicate, xs, ys, p);
}

}  // namespace Dovado
