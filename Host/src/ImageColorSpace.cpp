// Colour-space conversion in place. Every space lays its three components into R, G and B,
// each mapped into 0..1 (hues as fractions of a turn, signed components offset by 0.5 and
// scaled to fit), so integer images keep their precision; alpha and further channels are left
// alone. Conversions between two spaces go through RGB. RGB values are converted as stored.
// Integer round trips come back within 2 codes for YUV, YIQ and CMY. The others have fewer
// distinct codes than RGB in places, so no rounding reaches 2 for every colour: a hue code spans
// six codes of a saturated colour's middle component (HSV 3, HLS 4), XYZ's layout fills only part
// of its cube (3), and LAB's lightness steps are coarse near white (4).
#include <algorithm>
#include <cmath>

#include "ImageInternal.h"

namespace Dovado {

namespace {

using namespace ImageInternal;

struct Vec3 {
  double v[3];
};

struct Mat3 {
  double m[3][3];
  Vec3 operator*(const Vec3& a) const {
    Vec3 r;
    for (int i = 0; i < 3; ++i) r.v[i] = m[i][0] * a.v[0] + m[i][1] * a.v[1] + m[i][2] * a.v[2];
    return r;
  }
  Mat3 Inverse() const {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
        r.m[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
      }
    return r;
  }
};

// Luma weights shared by YUV and YIQ.
constexpr double kLr = 0.299, kLg = 0.587, kLb = 0.114;
// YUV: U = (B - Y) / 1.772 and V = (R - Y) / 1.402 span exactly -0.5..0.5.
constexpr double kUScale = 2.0 * (1.0 - kLb), kVScale = 2.0 * (1.0 - kLr);
// YIQ chroma rows sum to zero, so they span -max..max with max the sum of the positive terms.
constexpr double kIMax = 0.596, kQMax = 0.523;
// Linear RGB to XYZ (D65), each row divided by the white point so white is (1, 1, 1).
constexpr double kXn = 0.4124564 + 0.3575761 + 0.1804375, kZn = 0.0193339 + 0.1191920 + 0.9503041;
constexpr double kYn = 0.2126729 + 0.7151522 + 0.0721750;
// LAB: a and b are laid out as 0.5 + value / scale, the scale twice the largest magnitude the
// RGB cube reaches (a about 98.2, b about 107.9), which keeps the most precision.
constexpr double kLabAScale = 197.0, kLabBScale = 216.0;
constexpr double kLabEpsilon = 216.0 / 24389.0, kLabKappa = 24389.0 / 27.0;

// The matrices of the linear spaces, built once per call.
struct Matrices {
  Mat3 Yiq, YiqInverse, Xyz, XyzInverse;
  Matrices() {
    Yiq = Mat3{{{kLr, kLg, kLb}, {kIMax, -0.274, -0.322}, {0.211, -kQMax, 0.312}}};
    YiqInverse = Yiq.Inverse();
    Xyz = Mat3{{{0.4124564 / kXn, 0.3575761 / kXn, 0.1804375 / kXn},
                {0.2126729 / kYn, 0.7151522 / kYn, 0.0721750 / kYn},
                {0.0193339 / kZn, 0.1191920 / kZn, 0.9503041 / kZn}}};
    XyzInverse = Xyz.Inverse();
  }
};

double Hue(double r, double g, double b, double mx, double d) {
  double h;
  if (mx == r) h = (g - b) / d + (g < b ? 6.0 : 0.0);
  else if (mx == g) h = (b - r) / d + 2.0;
  else h = (r - g) / d + 4.0;
  return h / 6.0;
}

Vec3 RgbToHls(const Vec3& c) {
  const double r = c.v[0], g = c.v[1], b = c.v[2];
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = 0.5 * (mx + mn), d = mx - mn;
  if (d <= 0.0) return {{0.0, l, 0.0}};
  const double s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
  return {{Hue(r, g, b, mx, d), l, s}};
}

double HueChannel(double p, double q, double t) {
  t -= std::floor(t);
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

Vec3 HlsToRgb(const Vec3& c) {
  const double h = c.v[0], l = c.v[1], s = c.v[2];
  if (s == 0.0) return {{l, l, l}};
  const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s, p = 2.0 * l - q;
  return {{HueChannel(p, q, h + 1.0 / 3.0), HueChannel(p, q, h), HueChannel(p, q, h - 1.0 / 3.0)}};
}

Vec3 RgbToHsv(const Vec3& c) {
  const double r = c.v[0], g = c.v[1], b = c.v[2];
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (d <= 0.0) return {{0.0, 0.0, mx}};
  return {{Hue(r, g, b, mx, d), mx != 0.0 ? d / mx : 0.0, mx}};
}

Vec3 HsvToRgb(const Vec3& c) {
  double h = (c.v[0] - std::floor(c.v[0])) * 6.0;
  if (!(h >= 0.0)) h = 0.0;
  const double s = c.v[1], v = c.v[2];
  const int sector = std::min(5, int(h));
  const double f = h - sector, p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
  switch (sector) {
    case 0: return {{v, t, p}};
    case 1: return {{q, v, p}};
    case 2: return {{p, v, t}};
    case 3: return {{p, q, v}};
    case 4: return {{t, p, v}};
    default: return {{v, p, q}};
  }
}

Vec3 RgbToYuv(const Vec3& c) {
  const double y = kLr * c.v[0] + kLg * c.v[1] + kLb * c.v[2];
  return {{y, 0.5 + (c.v[2] - y) / kUScale, 0.5 + (c.v[0] - y) / kVScale}};
}

Vec3 YuvToRgb(const Vec3& c) {
  const double y = c.v[0], b = y + (c.v[1] - 0.5) * kUScale, r = y + (c.v[2] - 0.5) * kVScale;
  return {{r, (y - kLr * r - kLb * b) / kLg, b}};
}

Vec3 RgbToYiq(const Matrices& k, const Vec3& c) {
  const Vec3 y = k.Yiq * c;
  return {{y.v[0], 0.5 + y.v[1] / (2.0 * kIMax), 0.5 + y.v[2] / (2.0 * kQMax)}};
}

Vec3 YiqToRgb(const Matrices& k, const Vec3& c) {
  return k.YiqInverse * Vec3{{c.v[0], (c.v[1] - 0.5) * 2.0 * kIMax, (c.v[2] - 0.5) * 2.0 * kQMax}};
}

double LabF(double t) { return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0) / 116.0; }
double LabFInverse(double f) {
  const double t = f * f * f;
  return t > kLabEpsilon ? t : (116.0 * f - 16.0) / kLabKappa;
}

Vec3 RgbToLab(const Matrices& k, const Vec3& c) {
  const Vec3 xyz = k.Xyz * c;
  const double fx = LabF(xyz.v[0]), fy = LabF(xyz.v[1]), fz = LabF(xyz.v[2]);
  return {{(116.0 * fy - 16.0) / 100.0, 0.5 + 500.0 * (fx - fy) / kLabAScale, 0.5 + 200.0 * (fy - fz) / kLabBScale}};
}

Vec3 LabToRgb(const Matrices& k, const Vec3& c) {
  const double fy = (c.v[0] * 100.0 + 16.0) / 116.0;
  const double fx = fy + (c.v[1] - 0.5) * kLabAScale / 500.0, fz = fy - (c.v[2] - 0.5) * kLabBScale / 200.0;
  return k.XyzInverse * Vec3{{LabFInverse(fx), LabFInverse(fy), LabFInverse(fz)}};
}

Vec3 FromRgb(const Matrices& k, int space, const Vec3& c) {
  switch (space) {
    case CS_HLS: return RgbToHls(c);
    case CS_YUV: return RgbToYuv(c);
    case CS_YIQ: return RgbToYiq(k, c);
    case CS_CMY: return {{1.0 - c.v[0], 1.0 - c.v[1], 1.0 - c.v[2]}};
    case CS_HSV: return RgbToHsv(c);
    case CS_XYZ: return k.Xyz * c;
    case CS_LAB: return RgbToLab(k, c);
    default: return c;
  }
}

Vec3 ToRgb(const Matrices& k, int space, const Vec3& c) {
  switch (space) {
    case CS_HLS: return HlsToRgb(c);
    case CS_YUV: return YuvToRgb(c);
    case CS_YIQ: return YiqToRgb(k, c);
    case CS_CMY: return {{1.0 - c.v[0], 1.0 - c.v[1], 1.0 - c.v[2]}};
    case CS_HSV: return HsvToRgb(c);
    case CS_XYZ: return k.XyzInverse * c;
    case CS_LAB: return LabToRgb(k, c);
    default: return c;
  }
}

}  // namespace

bool Image::CSConvertTagList(int from, int to, const TagList&) {
  if (from < CS_RGB || from > CS_LAB || to < CS_RGB || to > CS_LAB) return false;
  if (from == to) return true;
  const Matrices k;
  const double scale = IsFloat() ? 1.0 : 65535.0;
  const int channels = ChannelCount(*this);
  ParallelBlocks(Height, [&](int begin, int end) {
    std::vector<float> row(size_t(Width) * channels);
    for (int y = begin; y < end; ++y) {
      LoadRow(*this, y, row.data());
      for (int x = 0; x < Width; ++x) {
        float* px = &row[size_t(x) * channels];
        const Vec3 in{{px[0] / scale, px[1] / scale, px[2] / scale}};
        const Vec3 out = FromRgb(k, to, ToRgb(k, from, in));
        // Integer storage clamps when the row is stored.
        for (int c = 0; c < 3; ++c) px[c] = float(out.v[c] * scale);
      }
      StoreRow(*this, y, row.data());
    }
  });
  return true;
}

}  // namespace Dovado
