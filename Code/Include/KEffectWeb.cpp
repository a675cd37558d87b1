/*
 * Draws a fan of antialiased lines over a copy of the source. Init converts the colour to 8 bits
 * once. F draws the first line from start to end and moves each further line by one fixed matrix
 * about the previous line's midpoint. AntialiasedLine scales a line to pixels, clips it near the
 * image and walks it in 16.16 fixed point, blending two pixels per step.
 */
#include "KEffectWeb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "KImage.h"

KEffectWeb::KEffectWeb() {
  parameters.AddChapter("Raster");
  parameters.AddPoint(&start, KVector2(0.25f, 0.5f), "Start", KId("Strt"), 4, KPOT_Aspect);
  parameters.AddPoint(&end, KVector2(0.75f, 0.5f), "End", KId("Endd"), 4, KPOT_Aspect);
  parameters.AddColor(&color, KColor(1, 1, 1, 1), "Color", KId("ColR"), 0);
  parameters.AddSliderInt(&lineCount, 5, "Number of lines", KId("Coun"), 2048, 1, 24);
  parameters.AddScrew(&offsetX, 0.1f, "Offset X", KId("OffX"), 3072, -0.5, 0.5);
  parameters.AddScrew(&offsetY, 0.1f, "Offset Y", KId("OffY"), 3072, -0.5, 0.5);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("Angl"), 0, KAT_Radians);
  // Labelled "Offset Y" like the sixth input; it sets the scale.
  parameters.AddSlider(&scale, 0.99f, "Offset Y", KId("Scal"), 3072, -1.0, 1.0);
}

const char* KEffectWeb::Category() { return "Talvix\\Image"; }

const char* KEffectWeb::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Web";
    case KPN_Help: return "Lines that fan out into a web";
    default: return "Web";
  }
}

bool KEffectWeb::Init(KImage* source) {
  KEffectImage::Init(source);
  color32 = color;
  return true;
}

void KEffectWeb::F(int, int, KImage* in, KImage* out) {
  if (!in || !out) return;
  out->CopyFrom(in);
  KMatrix3 m;
  m.Rotate(angle);
  m.Scale(scale);
  m.Move(offsetX, offsetY);
  KVector2 p0 = start, p1 = end;
  // Typed counts above kMaxLines are cut to it; a count of 0 or less draws nothing.
  const int n = std::min(lineCount, kMaxLines);
  for (int i = 0; i < n; ++i) {
    AntialiasedLine(out, p0, p1, &color32);
    const KVector2 mid = (p0 + p1) * 0.5f;
    // Points are taken relative to the midpoint before m applies, so the turn and scale act about
    // the centre of the line just drawn and the offsets then shift it.
    p0 = m * (p0 - mid) + mid;
    p1 = m * (p1 - mid) + mid;
  }
}

namespace {

// Liang-Barsky: clips the segment to [lo, hi] in both coordinates; false when nothing is left.
bool Clip(double& x0, double& y0, double& x1, double& y1, double loX, double hiX, double loY, double hiY) {
  // t0 and t1 bound the kept part as fractions from (x0, y0): a boundary with p < 0 is entered and
  // raises t0, one with p > 0 is left and lowers t1. Example: x from −10 to 10 against loX −4
  // gives p −20, q −6 and t0 0.3, so the start moves to −4.
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to a boundary is rejected only when it lies wholly outside that boundary.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

}  // namespace

void KEffectWeb::AntialiasedLine(KImage* image, KVector2& from, KVector2& to, KColor32* c) {
  if (!image || !c) return;
  const float fa = image->FrameAspect();
  // Relative positions become pixels; y is also multiplied by the frame aspect.
  double fx = double(float(width) * from.x), fy = double(fa * (float(height) * from.y));
  double tx = double(float(width) * to.x), ty = double(fa * (float(height) * to.y));
  if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(tx) || !std::isfinite(ty)) return;
  // Lines reaching far past the image are cut to a margin around it first, in floating point,
  // so that the fixed-point walk below only ever sees positions near the image.
  const double margin = 4.0;
  const double loX = -margin, hiX = double(width) + margin, loY = -margin, hiY = double(height) + margin;
  const bool inside = fx >= loX && fx <= hiX && tx >= loX && tx <= hiX && fy >= loY && fy <= hiY && ty >= loY && ty <= hiY;
  if (!inside && !Clip(fx, fy, tx, ty, loX, hiX, loY, hiY)) return;
  // Truncation goes toward zero. Ends in the same pixel draw nothing, which also keeps zero out of
  // the slope divisions: here dy ≠ 0 in the steep branch and dx ≠ 0 in the other.
  const int64_t x0 = int64_t(fx), y0 = int64_t(fy), x1 = int64_t(tx), y1 = int64_t(ty);
  if (x0 == x1 && y0 == y1) return;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  if (std::llabs(dx) <= std::llabs(dy)) {
    // Steep: one step a row from the upper end, the last row excluded.
    const bool down = dy > 0;
    const int64_t ys = down ? y0 : y1, ye = down ? y1 : y0, xs = down ? x0 : x1;
    // Example: dx 1 and dy 4 give slope 16384, so x moves a quarter pixel a row. At a fraction of
    // 0.25, f is 64: pixel px takes 191/255 of the colour and px + 1 takes 64/255.
    const int64_t slope = dx * 65536 / dy;
    int64_t X = xs * 65536;
    for (int64_t y = ys; y < ye; ++y, X += slope) {
      const unsigned char f = static_cast<unsigned char>((X >> 8) & 0xFF);
      const int64_t px = X >> 16;
      SetPixelTransp(image, int(px), int(y), c, f);
      SetPixelTransp(image, int(px + 1), int(y), c, static_cast<unsigned char>(255 - f));
    }
  } else {
    const bool right = dx > 0;
    const int64_t xs = right ? x0 : x1, xe = right ? x1 : x0, ys = right ? y0 : y1;
    // The shallow case is the same walk with x and y swapped: one step a column, y carried in
    // 16.16.
    const int64_t slope = dy * 65536 / dx;
    int64_t Y = ys * 65536;
    for (int64_t x = xs; x < xe; ++x, Y += slope) {
      const unsigned char f = static_cast<unsigned char>((Y >> 8) & 0xFF);
      const int64_t py = Y >> 16;
      SetPixelTransp(image, int(x), int(py), c, f);
      SetPixelTransp(image, int(x), int(py + 1), c, static_cast<unsigned char>(255 - f));
    }
  }
}

void KEffectWeb::SetPixelTransp(KImage* image, int x, int y, KColor32* c, unsigned char t) {
  // Pixels outside either the effect's size or the image are skipped. A t of 64 keeps 64/255 of
  // the old pixel and puts in 191/255 of the colour.
  if (x < 0 || y < 0 || x >= width || y >= height || x >= image->width || y >= image->height) return;
  Dovado::Pixel p;
  image->GetPixel(x, y, p);
  const uint32_t keep = t, put = 255u - t;
  p.R = (uint32_t(c->r) * put + p.R * keep) / 255u;
  p.G = (uint32_t(c->g) * put + p.G * keep) / 255u;
  p.B = (uint32_t(c->b) * put + p.B * keep) / 255u;
  p.A = (uint32_t(c->a) * put + p.A * keep) / 255u;
  image->SetPixel(x, y, p);
}
