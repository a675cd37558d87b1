// Blurs. Every type is separable: a horizontal pass along rows, then a vertical pass down
// column strips, both on the worker pool, with the border pixels repeated outward. The result
// image holds the intermediate, so no frame-sized buffer is made.
// - box: a box of radius r with fractional end weights (running sums, any radius in O(1));
// - Bartlett: two boxes of radius r / 2;
// - Gaussian: sigma = r / 2, an exact kernel while it is short, otherwise three boxes of the same
//   variance; soften: the Gaussian of half the radius; sharpen: 2 x original - Gaussian.
// Radii are fractions of the image width; the vertical one is divided by the pixel aspect.
// The result is original + extra1 x (filtered - original); switched-off channels and the further
// channels are copied.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ImageInternal.h"

namespace Dovado {

namespace {

using namespace ImageInternal;

enum BlurType { kBox = 0, kSoften = 1, kBartlett = 2, kSharpen = 3, kGaussian = 4 };

// The longest exact Gaussian kernel (taps on each side); wider ones become three boxes.
constexpr int kMaxKernelHalf = 24;
// Radii beyond this many pixels blur no further in practice; the cap keeps every index in range.
constexpr double kMaxRadius = 1e7;
// Columns per strip of the vertical pass: 16 pixels of 4 floats fill a cache line four times.
constexpr int kStripPixels = 16;

struct AxisFilter {
  std::vector<float> Kernel;   // exact kernel, 2K + 1 taps, or empty
  std::vector<double> Boxes;   // radii of running-box passes, applied in order
  bool IsIdentity() const { return Kernel.empty() && Boxes.empty(); }
};

double BoxVariance(double r) {
  const double n = std::floor(r), f = r - n;
  return (n * (n + 1) * (2 * n + 1) / 3.0 + 2 * f * (n + 1) * (n + 1)) / (2 * n + 1 + 2 * f);
}

// The box radius whose variance is the given one (the variance grows with the radius).
double BoxRadiusForVariance(double variance) {
  double lo = 0.0, hi = std::sqrt(3.0 * variance) + 2.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (BoxVariance(mid) < variance ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

AxisFilter GaussianFilter(double sigma) {
  AxisFilter f;
  if (sigma < 0.05) return f;
  const int half = int(std::ceil(3.0 * sigma));
  if (half <= kMaxKernelHalf) {
    f.Kernel.resize(size_t(2 * half + 1));
    double sum = 0.0;
    for (int k = -half; k <= half; ++k) sum += std::exp(-0.5 * k * k / (sigma * sigma));
    for (int k = -half; k <= half; ++k) f.Kernel[size_t(k + half)] = float(std::exp(-0.5 * k * k / (sigma * sigma)) / sum);
  } else {
    const double r = BoxRadiusForVariance(sigma * sigma / 3.0);
    f.Boxes = {r, r, r};
  }
  return f;
}

AxisFilter FilterFor(int type, double radius) {
  AxisFilter f;
  if (radius < 1e-6) return f;
  radius = std::min(radius, kMaxRadius);
  switch (type) {
    case kBox: f.Boxes = {radius}; return f;
    case kBartlett: f.Boxes = {radius * 0.5, radius * 0.5}; return f;
    case kSoften: return GaussianFilter(radius * 0.25);
    default: return GaussianFilter(radius * 0.5);
  }
}

// ---- one-dimensional passes over N elements of M floats, the border repeated ----

inline int ClampIndex(long i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : int(i)); }

void ApplyKernel(const std::vector<float>& kernel, const float* in, float* out, int n, int m) {
  const int half = int(kernel.size() / 2);
  for (int i = 0; i < n; ++i) {
    float* o = out + size_t(i) * m;
    std::fill(o, o + m, 0.0f);
    const bool interior = i - half >= 0 && i + half < n;
    for (int k = -half; k <= half; ++k) {
      const float w = kernel[size_t(k + half)];
      const float* src = in + size_t(interior ? i + k : ClampIndex(i + k, n)) * m;
      for (int c = 0; c < m; ++c) o[c] += w * src[c];
    }
  }
}

// A box of radius whole + frac: the running sum of the 2 whole + 1 middle taps, kept in double so
// that adding and removing values never drifts, plus the two end taps at weight frac.
void ApplyBox(double radius, const float* in, float* out, int n, int m, std::vector<double>& sum) {
  const long whole = long(std::floor(radius));
  const double frac = radius - double(whole);
  const double scale = 1.0 / (double(2 * whole + 1) + 2.0 * frac);
  auto at = [&](long i) { return in + size_t(ClampIndex(i, n)) * m; };
  sum.assign(size_t(m), 0.0);
  // The window of element 0: whole + 1 copies of the first element, then elements 1..whole,
  // the ones past the end being the last element again.
  const long inside = std::min<long>(whole, n - 1);
  for (int c = 0; c < m; ++c) sum[c] = double(whole + 1) * in[c] + double(whole - inside) * in[size_t(n - 1) * m + c];
  for (long k = 1; k <= inside; ++k)
    for (int c = 0; c < m; ++c) sum[c] += in[size_t(k) * m + c];
  for (int i = 0; i < n; ++i) {
    const float* before = at(i - whole - 1);
    const float* after = at(i + whole + 1);
    float* o = out + size_t(i) * m;
    for (int c = 0; c < m; ++c) o[c] = float((sum[c] + frac * (double(before[c]) + after[c])) * scale);
    // Slide the window one element on.
    const float* leaving = at(i - whole);
    for (int c = 0; c < m; ++c) sum[c] += double(after[c]) - leaving[c];
  }
}

// Runs the filter over data in place; temp holds as much as data.
void ApplyFilter(const AxisFilter& f, float* data, float* temp, int n, int m, std::vector<double>& scratch) {
  if (!f.Kernel.empty()) {
    ApplyKernel(f.Kernel, data, temp, n, m);
    std::copy(temp, temp + size_t(n) * m, data);
  }
  for (const double r : f.Boxes) {
    ApplyBox(r, data, temp, n, m, scratch);
    std::copy(temp, temp + size_t(n) * m, data);
  }
}

struct BlurSettings {
  int Type = kGaussian;
  bool Channel[4] = {true, true, true, true};
  double Amount = 1.0;
  AxisFilter X, Y;
};

// Pass one, rows in parallel: every row of the source filtered along x into out (further
// channels copied). Integer images keep this intermediate in their own 16-bit storage, which
// costs at most half a code and saves a float copy of the frame.
void FilterRows(const Image& image, const BlurSettings& s, Image& out) {
  const int w = image.Width, channels = ChannelCount(image);
  ParallelBlocks(image.Height, [&](int begin, int end) {
    std::vector<float> row(size_t(w) * channels), colour(size_t(w) * 4), temp(size_t(w) * 4);
    std::vector<double> scratch;
    for (int y = begin; y < end; ++y) {
      LoadRow(image, y, row.data());
      if (!s.X.IsIdentity()) {
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) colour[size_t(x) * 4 + c] = row[size_t(x) * channels + c];
        ApplyFilter(s.X, colour.data(), temp.data(), w, 4, scratch);
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) row[size_t(x) * channels + c] = colour[size_t(x) * 4 + c];
      }
      StoreRow(out, y, row.data());
    }
  });
}

// The final colour of one pixel from its original and its filtered colour.
inline void Combine(const BlurSettings& s, const float* original, float* filtered) {
  for (int c = 0; c < 4; ++c) {
    const float v = original[c];
    if (!s.Channel[c]) {
      filtered[c] = v;
      continue;
    }
    const float target = s.Type == kSharpen ? 2.0f * v - filtered[c] : filtered[c];
    filtered[c] = float(v + s.Amount * (target - v));
  }
}

// Pass two, column strips in parallel: each strip of out filtered along y, then combined with
// the source. A strip job touches only its own columns.
void FilterColumns(const Image& image, const BlurSettings& s, Image& out) {
  const int w = image.Width, h = image.Height;
  const int strips = (w + kStripPixels - 1) / kStripPixels;
  ParallelBlocks(strips, [&](int begin, int end) {
    std::vector<float> strip(size_t(h) * kStripPixels * 4), temp(strip.size()), original(size_t(kStripPixels) * 4);
    std::vector<double> scratch;
    for (int k = begin; k < end; ++k) {
      const int x0 = k * kStripPixels, cols = std::min(kStripPixels, w - x0), m = cols * 4;
      for (int y = 0; y < h; ++y) LoadColour(out, y, x0, cols, &strip[size_t(y) * m]);
      ApplyFilter(s.Y, strip.data(), temp.data(), h, m, scratch);
      for (int y = 0; y < h; ++y) {
        float* filtered = &strip[size_t(y) * m];
        LoadColour(image, y, x0, cols, original.data());
        for (int x = 0; x < cols; ++x) Combine(s, &original[size_t(x) * 4], filtered + size_t(x) * 4);
        StoreColour(out, y, x0, cols, filtered);
      }
    }
  });
}

}  // namespace

Image* Image::BlurOfImageTagList(const TagList& tags) const {
  BlurSettings s;
  s.Type = int(tags.GetInt(BLUR_Type, kGaussian));
  const uint32_t switches[4] = {BLUR_Red, BLUR_Green, BLUR_Blue, BLUR_Alpha};
  for (int c = 0; c < 4; ++c) s.Channel[c] = tags.GetInt(switches[c], 1) != 0;
  const double xSize = tags.GetDouble(BLUR_XSize, 0.0), ySize = tags.GetDouble(BLUR_YSize, xSize);
  s.Amount = tags.Has(BLUR_Extra1) ? tags.GetDouble(BLUR_Extra1) : 1.0;
  if (s.Type < kBox || s.Type > kGaussian || !std::isfinite(xSize) || !std::isfinite(ySize) || !std::isfinite(s.Amount))
    return nullptr;
  const double pixelAspect = XScale / YScale;
  s.X = FilterFor(s.Type, std::max(0.0, xSize) * Width);
  s.Y = FilterFor(s.Type, std::max(0.0, ySize) * Width / pixelAspect);
  if (s.X.IsIdentity() && s.Y.IsIdentity()) return CopyOfImage(false);

  Image* out = CopyOfImage(true);
  if (!out) return nullptr;
  try {
    FilterRows(*this, s, *out);
    FilterColumns(*this, s, *out);
  } catch (const std::bad_alloc&) {
    out->Recycle();
    return nullptr;
  }
  return out;
}

}  // namespace Dovado
