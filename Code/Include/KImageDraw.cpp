// Drawing into images: points, rectangles, lines, motion-vector fields and dots.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KImage.h"
#include "KOffsets.h"
#include "KTracking.h"

namespace {

constexpr int kFull = 65535;

// The exact rounded division by 65535 of a product of two 16-bit values.
inline uint32_t Div65535(uint32_t product) {
  const uint32_t t = product + 32768u;
  return (t + (t >> 16)) >> 16;
}

inline uint32_t Capped(int64_t v) { return uint32_t(v < 0 ? 0 : (v > kFull ? kFull : v)); }

// Channels of an integer colour, kept in int so that callers may hand in sums and differences.
struct Colour16 {
  int r, g, b, a;
};

// The colour premultiplied by its own alpha, alpha unchanged.
Colour16 Premultiplied(const Dovado::Pixel& p) {
  const float a = float(double(p.A) / 65535.0);
  return {int(float(p.R) * a), int(float(p.G) * a), int(float(p.B) * a), int(p.A)};
}

Colour16 Scaled(const Colour16& c, float w) {
  return {int(float(c.r) * w), int(float(c.g) * w), int(float(c.b) * w), int(float(c.a) * w)};
}

Colour16 Minus(const Colour16& c, const Colour16& part) {
  return {c.r - part.r, c.g - part.g, c.b - part.b, c.a - part.a};
}

// A channel value from 0 to 1 in 16 bits, truncated.
int Channel16(float v) {
  if (!(v > 0.0f)) return 0;
  if (v > 1.0f) return kFull;
  return int(v * 65535.0f);
}

// A double that fits an int (NaN counts as low), for pixel positions.
int ClampedInt(double v, int low, int high) {
  if (!(v > double(low))) return low;
  if (v > double(high)) return high;
  return int(v);
}

// One partial or whole pixel of a rectangle edge: a column (or row) and the share of it covered.
struct Span {
  int first;
  int last;
  float coverage;
};

// The columns (or rows) from a to b (pixel units inside 0 .. size), as up to three spans: the
// partial first pixel, the whole pixels and the partial last pixel. When both ends fall inside
// one pixel that pixel is one span covered b - a, so it is composited once.
int EdgeSpans(double a, double b, Span spans[3]) {
  const double ca = std::ceil(a), fb = std::floor(b);
  if (fb < ca) {
    spans[0] = {int(fb), int(fb), float(b - a)};
    return 1;
  }
  int n = 0;
  spans[n++] = {int(ca) - 1, int(ca) - 1, float(ca - a)};
  if (fb > ca) spans[n++] = {int(ca), int(fb) - 1, 1.0f};
  spans[n++] = {int(fb), int(fb), float(b - fb)};
  return n;
}

// Draws colour share w at the low pixel and the rest at the high pixel, for the lines stepped
// along their major axis.
struct LinePainter {
  KImage* image;
  Colour16 colour;

  void Put(int x, int y, const Colour16& c) const { image->DrawPointSafe(x, y, c.r, c.g, c.b, c.a); }
};

// Steps of a line along its major axis that can still reach the image from position `at`.
int ReachableSteps(float span, int at, int size) {
  const double most = std::max(std::fabs(double(at)), std::fabs(double(size - 1 - at))) + 1.0;
  return ClampedInt(std::min(double(std::ceil(span)), most), 0, 1 << 30);
}

// The two-pixel anti-aliased steps of a line: `sides` 3 draws both halves, 1 only the half in the
// positive major direction, 2 only the negative half.
void DrawSteps(const LinePainter& painter, int x, int y, float dx, float dy, int sides) {
  const KImage& image = *painter.image;
  if (std::fabs(dx) > std::fabs(dy)) {
    if (dx < 0.0f) dy = -dy;
    const float s = dy / std::fabs(dx);
    const int steps = ReachableSteps(std::fabs(dx), x, image.width);
    for (int k = 1; k < steps && float(k) < std::fabs(dx); ++k) {
      const float f = float(k) * s, lo = std::floor(f), hi = std::ceil(f);
      const Colour16 near = Scaled(painter.colour, hi - f), far = Minus(painter.colour, near);
      if (sides & 1) {
        painter.Put(x + k, ClampedInt(double(y) + lo, -2, image.height + 1), near);
        painter.Put(x + k, ClampedInt(double(y) + hi, -2, image.height + 1), far);
      }
      if (sides & 2) {
        painter.Put(x - k, ClampedInt(double(y) - lo, -2, image.height + 1), near);
        painter.Put(x - k, ClampedInt(double(y) - hi, -2, image.height + 1), far);
      }
    }
  } else {
    if (dy < 0.0f) dx = -dx;
    const float s = dx / std::fabs(dy);
    const int steps = ReachableSteps(std::fabs(dy), y, image.height);
    for (int k = 1; k < steps && float(k) < std::fabs(dy); ++k) {
      const float f = float(k) * s, lo = std::floor(f), hi = std::ceil(f);
      const Colour16 near = Scaled(painter.colour, hi - f), far = Minus(painter.colour, near);
      if (sides & 1) {
        painter.Put(ClampedInt(double(x) + lo, -2, image.width + 1), y + k, near);
        painter.Put(ClampedInt(double(x) + hi, -2, image.width + 1), y + k, far);
      }
      if (sides & 2) {
        painter.Put(ClampedInt(double(x) - lo, -2, image.width + 1), y - k, near);
        painter.Put(ClampedInt(double(x) - hi, -2, image.width + 1), y - k, far);
      }
    }
  }
}

double Blend(double t, double c, int blend) {
  switch (blend) {
    case 0: return std::max(t, c);
    case 1: return t + c;
    case 2: return std::fabs(c - t);
    case 3: return 1.0 - (1.0 - c) * (1.0 - t);
    default: return t;
  }
}

}  // namespace

void KImage::Clear() {
  if (image) image->Fill(Dovado::Pixel(), Dovado::TagList());
}

void KImage::DrawPointSafe(int x, int y, int r, int g, int b, int a) {
  if (!Inside(x, y)) return;
  Dovado::Pixel t;
  GetPixel(x, y, t);
  const uint32_t keep = Capped(int64_t(kFull) - a);
  t.R = Capped(int64_t(r) + Div65535(t.R * keep));
  t.G = Capped(int64_t(g) + Div65535(t.G * keep));
  t.B = Capped(int64_t(b) + Div65535(t.B * keep));
  t.A = Capped(int64_t(a) + Div65535(t.A * keep));
  SetPixel(x, y, t);
}

void KImage::DrawPoint(int x, int y, const KColor& c) {
  DrawPointSafe(x, y, Channel16(c.r), Channel16(c.g), Channel16(c.b), Channel16(c.a));
}

void KImage::DrawRectangle(int x, int y, int w, int h, int r, int g, int b, int a) {
  // Rows and columns beyond the image draw nothing, so the loops stop at its edges.
  const int64_t right = int64_t(x) + w - 1, bottom = int64_t(y) + h - 1;
  const int rowFrom = std::max(y, 0), rowTo = int(std::min<int64_t>(bottom, height - 1));
  for (int row = rowFrom; row <= rowTo; ++row) {
    DrawPointSafe(x, row, r, g, b, a);
    if (right >= 0 && right < width) DrawPointSafe(int(right), row, r, g, b, a);
  }
  if (w < 3) return;
  const int colFrom = std::max(x + 1, 0), colTo = int(std::min<int64_t>(right - 1, width - 1));
  for (int column = colFrom; column <= colTo; ++column) {
    if (y >= 0 && y < height) DrawPointSafe(column, y, r, g, b, a);
    if (bottom >= 0 && bottom < height) DrawPointSafe(column, int(bottom), r, g, b, a);
  }
}

void KImage::DrawRectangleAA(float x0, float y0, float x1, float y1, const KColor& c) {
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
  const double X0 = std::max(0.0, double(x0) * width), X1 = std::min(double(width), double(x1) * width);
  const double Y0 = std::max(0.0, double(y0) * height), Y1 = std::min(double(height), double(y1) * height);
  // Empty and inverted rectangles cover nothing.
  if (!(X1 > X0) || !(Y1 > Y0)) return;
  Span columns[3], rows[3];
  const int nc = EdgeSpans(X0, X1, columns), nr = EdgeSpans(Y0, Y1, rows);
  for (int i = 0; i < nc; ++i) {
    for (int j = 0; j < nr; ++j) {
      if (columns[i].coverage <= 0.0f || rows[j].coverage <= 0.0f) continue;
      const KColor share = (columns[i].coverage * rows[j].coverage) * c;
      for (int x = columns[i].first; x <= columns[i].last; ++x)
        for (int y = rows[j].first; y <= rows[j].last; ++y) DrawPoint(x, y, share);
    }
  }
}

void KImage::DrawCenterLine(int x, int y, float angle, float length, const Dovado::Pixel& p, float aspect) {
  const Colour16 c = Premultiplied(p);
  const KOffsets line(float(M_PI) - angle, length, aspect, false, false);
  DrawPointSafe(x, y, c.r, c.g, c.b, c.a);
  for (int i = 1; i < line.count; ++i) {
    const KOffset& e = line.entries[i];
    const uint32_t w = uint32_t(e.weight);
    const int r = int(Div65535(uint32_t(c.r) * w)), g = int(Div65535(uint32_t(c.g) * w));
    const int b = int(Div65535(uint32_t(c.b) * w)), a = int(Div65535(uint32_t(c.a) * w));
    DrawPointSafe(x + e.x, y + e.y, r, g, b, a);
    DrawPointSafe(x - e.x, y - e.y, r, g, b, a);
  }
}

void KImage::DrawCenterLineByOffset(int x, int y, float dx, float dy, const Dovado::Pixel& p) {
  const LinePainter painter{this, Premultiplied(p)};
  painter.Put(x, y, painter.colour);
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f)) return;
  DrawSteps(painter, x, y, dx, dy, 3);
}

void KImage::DrawVectorByOffset(int x, int y, float dx, float dy, const Dovado::Pixel& p) {
  const LinePainter painter{this, Premultiplied(p)};
  const Colour16& c = painter.colour;
  DrawPointSafe(x, y, std::min(2 * c.r, kFull), std::min(2 * c.g, kFull), std::min(2 * c.b, kFull),
                std::min(2 * c.a, kFull));
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f)) return;
  // Only the half toward (x + dx, y + dy): along the major axis, the side its sign points to.
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  const float major = xMajor ? dx : dy;
  DrawSteps(painter, x, y, dx, dy, major >= 0.0f ? 1 : 2);
}

void KImage::DrawVectorField(KColor& c, KTracking* tracking, float spacing, float scale) {
  if (!image || width < 1 || height < 1) return;
  Dovado::Pixel P;
  PixelFromColor(P, c);
  Dovado::Pixel v;
  if (tracking) {
    const KTracking::Locator* patterns = tracking->Locators();
    for (int i = 0; i < tracking->LocatorCount(); ++i) {
      const int px = patterns[i].x, py = patterns[i].y;
      DrawRectangle(px, py, 5, 5, int(P.R), int(P.G), int(P.B), int(P.A));
      if (!Inside(px + 2, py + 2)) continue;
      GetPixel(px + 2, py + 2, v);
      DrawVectorByOffset(px + 2, py + 2, v.VelX * scale, v.VelY * scale, P);
    }
    return;
  }
  const double sx = std::max(2.0, double(spacing) * width);
  const double sy = std::max(2.0, double(spacing) * width * PixelAspect());
  // NaN spacing or aspect: no grid.
  if (!(sx >= 2.0) || !(sy >= 2.0)) return;
  for (double y = std::fmod(height / 2.0, sy); y < height; y += sy) {
    for (double x = std::fmod(width / 2.0, sx); x < width; x += sx) {
      GetPixel(int(x), int(y), v);
      DrawVectorByOffset(int(x), int(y), v.VelX * scale, v.VelY * scale, P);
    }
  }
}

KColor KImageDrawDotColor(KVector2 uv, KColor colour, int colourMode, int shape, KImage* brush) {
  const float u = uv.x, v = uv.y;
  switch (shape) {
    case 0: return u * u + v * v <= 1.0f ? colour : KColor(0, 0, 0, 0);
    case 1: return std::fabs(u) <= 1.0f && std::fabs(v) <= 1.0f ? colour : KColor(0, 0, 0, 0);
    case 2: return std::fabs(u) + std::fabs(v) <= 1.0f ? colour : KColor(0, 0, 0, 0);
    case 3: {
      if (!brush || !brush->image) return KColor(0, 0, 0, 0);
      const double bx = std::trunc(double(brush->width - 1) * (double(u) + 1.0) * 0.5);
      const double by = std::trunc(double(brush->height - 1) * (double(v) + 1.0) * 0.5);
      if (!(bx >= 0.0 && bx <= brush->width - 1) || !(by >= 0.0 && by <= brush->height - 1)) return KColor(0, 0, 0, 0);
      Dovado::FltPixel b;
      brush->GetPixel(int(bx), int(by), b);
      if (colourMode == 2) return KColor(b.R, b.G, b.B, b.A);
      return float(0.299 * b.R + 0.587 * b.G + 0.114 * b.B) * colour;
    }
    default: return KColor(0, 0, 0, 0);
  }
}

void KImage::DrawDot(KVector2 pos, KVector2 size, float angle, bool unrotated, int samples, int shape,
                     int colourMode, int blend, KColor colour, KImage* brush, int rowFirst, int rowLast) {
  if (!image || width < 1 || height < 1) return;
  const float aspect = FrameAspect();
  if (!brush) {
    if (colourMode == 2) colourMode = 0;
    if (shape == 3) shape = 0;
  }
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
  const bool visible = colour.r != 0.0f || colour.g != 0.0f || colour.b != 0.0f || colour.a != 0.0f;
  if (!visible && !(shape == 3 && colourMode == 2)) return;
  const float rx = unrotated ? size.x : 1.5f * std::max(size.x, size.y);
  const float ry = unrotated ? size.y : 1.5f * std::max(size.x, size.y);
  // A one-pixel-wide image maps every position onto its one column.
  const double spanX = std::max(1, width - 1), spanY = std::max(1, height - 1);
  const int x0 = std::max(0, ClampedInt(std::trunc((double(pos.x) - rx) * spanX - 1.0), -1, width));
  const int y0 = std::max({0, rowFirst, ClampedInt(std::trunc((double(pos.y) - ry) * spanY - 1.0), -1, height)});
  const int x1 = std::min(width - 1, ClampedInt(std::trunc((double(pos.x) + rx) * spanX + 1.0), -1, width));
  const int y1 = std::min({height - 1, rowLast, ClampedInt(std::trunc((double(pos.y) + ry) * spanY + 1.0), -1, height)});
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  const float s = std::sin(angle), c = std::cos(angle);
  // Sub-samples a pixel and axis, from 1 to 64.
  const int n = std::min(std::max(samples, 1), 64);
  const float sizeX = std::max(size.x, 0.00001f), sizeY = std::max(size.y, 0.00001f);
  const auto colourAt = [&](double px, double py) {
    float u = float(px / spanX - double(pos.x)), v = float(py / spanY - double(pos.y));
    if (!unrotated) {
      const float ur = c * u + s * v / aspect, vr = c * v - s * u * aspect;
      u = ur;
      v = vr;
    }
    return KImageDrawDotColor(KVector2(u / sizeX, v / sizeY), colour, colourMode, shape, brush);
  };
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      KColor C;
      if (n == 1) {
        C = colourAt(x, y);
      } else {
        C = KColor(0, 0, 0, 0);
        for (int j = 0; j < n; ++j)
          for (int i = 0; i < n; ++i) C += colourAt(x + (i + 0.5) / n - 0.5, y + (j + 0.5) / n - 0.5);
        C *= 1.0f / float(n * n);
      }
      Dovado::FltPixel T;
      GetPixel(x, y, T);
      T.R = float(Blend(T.R, C.r, blend));
      T.G = float(Blend(T.G, C.g, blend));
      T.B = float(Blend(T.B, C.b, blend));
      T.A = float(Blend(T.A, C.a, blend));
      SetPixel(x, y, T);
    }
  }
}
