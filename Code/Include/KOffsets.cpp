#include "KOffsets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KImage.h"

namespace {

constexpr int kFullWeight = 65535;

}  // namespace

KOffsets::KOffsets(int n) {
  if (Allocate(double(n))) count = n > 0 ? n : 0;
}

KOffsets::KOffsets(float angle, float len, float asp, bool ceilLength, bool quick) : aspect(asp) {
  if (quick) SetSingleSidedLine_Quick(angle, len);
  else SetSingleSidedLine_Exact(angle, len, ceilLength);
}

void KOffsets::Clear() {
  delete[] entries;
  entries = nullptr;
  count = 0;
}

bool KOffsets::Allocate(double n) {
  Clear();
  if (!(n >= 0.0) || n > 2147483647.0) return false;
  // Memory running short throws: an empty list would pass for a line or kernel of nothing.
  entries = new KOffset[size_t(n)];
  return true;
}

void KOffsets::AddEntry(int major, int minor, bool xMajor, int weight) {
  KOffset& e = entries[count++];
  e.x = xMajor ? major : minor;
  e.y = xMajor ? minor : major;
  e.weight = weight;
  e.negative = false;
  e.distance = 0.0f;
  e.ramp = 0;
}

// ---------------------------------------------------------------- lines

KOffsets::Stepping KOffsets::BeginLine(float angle, float len, bool ceilLength) {
  float dx = -std::cos(angle), dy = std::sin(angle) * aspect;
  // A float right angle has a cosine of about 4e-8, not 0: a component that small is rounding,
  // not direction (it would move the line by far less than a pixel over the longest line), and
  // it is dropped so that horizontal and vertical lines stay on their axis.
  constexpr float kRounding = 1e-6f;
  if (std::fabs(dx) < kRounding * std::fabs(dy)) dx = 0.0f;
  if (std::fabs(dy) < kRounding * std::fabs(dx)) dy = 0.0f;
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  const float m = std::max(ax, ay);
  length = m * len + 1.0f;
  if (ceilLength) length = std::ceil(length);
  // Bounded before the length sizes the entry array: NaN angles or lengths, negative lengths
  // and a direction without extent give the origin alone.
  if (!(length >= 1.0f) || !(m > 0.0f)) length = 1.0f;
  if (length > kMaxLength + 1.0f) length = kMaxLength + 1.0f;

  Stepping s;
  s.xMajor = ax >= ay;
  const float major = s.xMajor ? dx : dy, minor = s.xMajor ? dy : dx;
  s.step = major < 0.0f ? -1 : 1;
  s.minorStep = m > 0.0f ? minor / m : 0.0f;
  return s;
}

void KOffsets::SetSingleSidedLine_Quick(float angle, float len) {
  const Stepping s = BeginLine(angle, len, false);
  if (!Allocate(std::trunc(5.0 + double(length)))) return;
  AddEntry(0, 0, true, kFullWeight);
  int major = 0;
  float minor = 0.0f;
  for (int i = 1; length > float(i); ++i) {
    major += s.step;
    minor += s.minorStep;
    AddEntry(major, int(minor), s.xMajor, kFullWeight);
  }
  SetRamp();
}

void KOffsets::AddSplit(int major, float f, bool xMajor, double weight) {
  const float lo = std::floor(f), hi = std::ceil(f);
  if (lo == hi) {
    AddEntry(major, int(f), xMajor, int(weight));
    return;
  }
  const int loWeight = int(weight * double(hi - f));
  const int hiWeight = int(weight - loWeight);
  if (hi - f > f - lo) {
    AddEntry(major, int(lo), xMajor, loWeight);
    AddEntry(major, int(hi), xMajor, hiWeight);
  } else {
    AddEntry(major, int(hi), xMajor, hiWeight);
    AddEntry(major, int(lo), xMajor, loWeight);
  }
}

void KOffsets::SetSingleSidedLine_Exact(float angle, float len, bool ceilLength) {
  const Stepping s = BeginLine(angle, len, ceilLength);
  if (!Allocate(std::trunc(2.0 * double(length) + 5.0))) return;
  AddEntry(0, 0, true, kFullWeight);
  int major = 0;
  float f = 0.0f;
  for (int i = 1; length > float(i); ++i) {
    major += s.step;
    f += s.minorStep;
    AddSplit(major, f, s.xMajor, kFullWeight);
  }
  // The part of a step that the length leaves over, at its share of full weight.
  const float r = length - std::floor(length);
  if (r > 0.0f) {
    major += s.step;
    f += r * s.minorStep;
    AddSplit(major, f, s.xMajor, double(r * 65535.0f));
  }
  SetRamp();
}

void KOffsets::SetRamp() {
  const float scale = length > 1.0f ? 65535.0f / (length - 1.0f) : 65535.0f;
  for (int i = 0; i < count; ++i) {
    KOffset& e = entries[i];
    e.distance = float(std::max(std::abs(e.x), std::abs(e.y)));
    // Steps beyond length - 1 (the partial step of an exact line) stay at the far end's 65535.
    const float ramp = scale * e.distance + 0.5f;
    e.ramp = ramp >= 65535.0f ? 65535u : unsigned(ramp);
  }
  if (count > 0 && entries[count - 1].ramp < 65535u) entries[count - 1].ramp = 65535u;
}

// ---------------------------------------------------------------- kernels

namespace {

int KernelValue(const KImage& kernel, int x, int y, int channel, bool flip) {
  Dovado::Pixel p;
  if (flip) kernel.GetPixelB(kernel.width - 1 - x, kernel.height - 1 - y, p);
  else kernel.GetPixelB(x, y, p);
  return PixelChannelValue(p, channel);
}

}  // namespace

KOffsets::KOffsets(const KImage* kernel, int channel, bool flip, int mode) {
  if (!kernel || !kernel->image) return;
  if (mode == 1 || mode == 2) AddKernelEdges(*kernel, channel, flip, mode == 1);
  else AddKernelPixels(*kernel, channel, flip);
}

// Walks each row (horizontal) or column (vertical) one step past its end, which reads as 0: a
// change between zero and non-zero gives an entry at the last pixel before the change, negative
// where the values rise.
void KOffsets::AddKernelEdges(const KImage& kernel, int channel, bool flip, bool horizontal) {
  const int w = kernel.width, h = kernel.height;
  const int cx = w / 2, cy = h / 2;
  const int lines = horizontal ? h : w, steps = horizontal ? w : h;
  if (!Allocate((double(steps) + 1.0) * double(lines))) return;
  for (int line = 0; line < lines; ++line) {
    int prev = 0;
    for (int i = 0; i <= steps; ++i) {
      const int x = horizontal ? i : line, y = horizontal ? line : i;
      const int v = i < steps ? KernelValue(kernel, x, y, channel, flip) : 0;
      if (v != prev && (v == 0 || prev == 0)) {
        if (horizontal) AddEntry(x - 1 - cx, y - cy, true, std::abs(prev - v));
        else AddEntry(x - cx, y - 1 - cy, true, std::abs(prev - v));
        entries[count - 1].negative = prev - v < 0;
      }
      prev = v;
    }
  }
}

void KOffsets::AddKernelPixels(const KImage& kernel, int channel, bool flip) {
  const int w = kernel.width, h = kernel.height;
  if (!Allocate(double(w) * double(h))) return;
  const int cx = w / 2, cy = h / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = KernelValue(kernel, x, y, channel, flip);
      if (v != 0) AddEntry(x - cx, y - cy, true, v);
    }
}
