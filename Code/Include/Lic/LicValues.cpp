/*
 * Runs the settings block's line integral convolution over a whole image. Apply takes the size
 * from the source, builds a byte map of hue, saturation or brightness from mapImage with
 * CreateMap, then for each pixel takes the Sobel gradient of that map from Grad, normalizes it and
 * may turn it a quarter. In image mode LIC_Image integrates source samples along that direction
 * with a tent weight; in noise mode the pixel's own colour is scaled by VXNoise::LIC_Noise.
 * Colours travel as rgbpixel floats between peek and poke, which convert to and from 16-bit
 * channels, and the map lives only for one Apply.
 */
#include "LicValues.h"

#include <cmath>
#include <cstdlib>

#include "KColor.h"
#include "KImage.h"

void rgb_add(rgbpixel* a, const rgbpixel* b) {
  a->r += b->r;
  a->g += b->g;
  a->b += b->b;
}

void rgb_mul(rgbpixel* a, float f) {
  a->r *= f;
  a->g *= f;
  a->b *= f;
}

void rgb_clamp(rgbpixel* a) {
  for (float* c : {&a->r, &a->g, &a->b}) {
    if (*c > 1.0f) *c = 1.0f;
    if (*c < 0.0f) *c = 0.0f;
  }
}

void set_color(rgbpixel* a, float r, float g, float b) {
  a->r = r;
  a->g = g;
  a->b = b;
}

// Unlike poke there is no bounds test here; out-of-range coordinates go straight to the image's
// GetPixel.
rgbpixel peek(const KImage* image, int x, int y) {
  Dovado::Pixel p;
  image->GetPixel(x, y, p);
  return {p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, p.A / 65535.0f};
}

namespace {

// The test !(v > 0) sends NaN as well as negatives to 0; 0.5 gives uint16_t(32767.5) = 32767.
uint16_t ToChannel(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 1.0f ? 65535 : uint16_t(v * 65535.0f);
}

}  // namespace

void poke(KImage* image, int x, int y, const rgbpixel* p) {
  // Writes outside the image are dropped silently, so callers may pass any coordinates.
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  Dovado::Pixel out;
  out.R = ToChannel(p->r);
  out.G = ToChannel(p->g);
  out.B = ToChannel(p->b);
  out.A = ToChannel(p->a);
  image->SetPixel(x, y, out);
}

// The image, the map and its size belong to an application of the block: left unset here.
LicValues::LicValues()
    : lineLength(40.0f), noiseCell(2.0f), mapMode(2), perpendicular(1), imageMode(1), reserved(0) {}

// No bounds test: map must hold width * height bytes, and Grad range-checks before calling.
int LicValues::PeekMap(int x, int y) const { return map[x + y * width]; }

// Example: if column x - 1 holds 10 and columns x and x + 1 hold 0, gx = 10 + 20 + 10 = 40 and gy
// = 10 - 10 = 0, so the vector points toward the higher values on the left.
KVector2 LicValues::Grad(int x, int y) const {
  auto m = [this](int i, int j) { return (i < 0 || j < 0 || i >= width || j >= height) ? 0 : PeekMap(i, j); };
  const int gx = m(x - 1, y - 1) + 2 * m(x - 1, y) + m(x - 1, y + 1) - m(x + 1, y - 1) - 2 * m(x + 1, y) -
                 m(x + 1, y + 1);
  const int gy = m(x - 1, y - 1) + 2 * m(x, y - 1) + m(x + 1, y - 1) - m(x - 1, y + 1) - 2 * m(x, y + 1) -
                 m(x + 1, y + 1);
  return KVector2(float(gx), float(gy));
}

// Samples at a fractional position and scales the 16-bit channels to 0..1 as peek does.
void LicValues::GetPixel(const KImage* image, rgbpixel* out, float x, float y) const {
  Dovado::Pixel p;
  image->SamplePixelB(x, y, p);
  *out = {p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, p.A / 65535.0f};
}

// Trapezoid-rule integral of the source along the line, weighted by the tent of half-width L and
// divided by L, the tent's area, so a uniform colour comes back unchanged. With L 40 and samples
// 25, h = 3.2. The result's alpha is 0 on every path, since the rgb helpers never touch a.
void LicValues::LIC_Image(const KImage* src, int x, int y, float dx, float dy, rgbpixel* out) const {
  const float L = lineLength;
  const float h = 2.0f * L / noise.samples;
  rgbpixel acc = {0.0f, 0.0f, 0.0f, 0.0f};
  // A step of 0 would never leave the loop, and a NaN length or step would skip it, so such
  // settings copy the pixel instead.
  if (!(L > 0.0f) || !(h > 0.0f) || !std::isfinite(h)) {
    // No line to integrate along: the pixel's own colour.
    const rgbpixel self = peek(src, x, y);
    *out = {self.r, self.g, self.b, 0.0f};
    return;
  }
  // The first sample, at t = -L, has weight 0.
  rgbpixel prev;
  // Samples sit at x - t * dx, so t = -L lands at x + L * dx and the sweep runs from there to x -
  // L * dx.
  GetPixel(src, &prev, x + L * dx, y + L * dy);
  rgb_mul(&prev, filter(-L, L));
  for (float t = -L + h; t <= L; t += h) {
    rgbpixel cur;
    GetPixel(src, &cur, x - t * dx, y - t * dy);
    rgb_mul(&cur, filter(t, L));
    rgbpixel trapezoid = prev;
    rgb_add(&trapezoid, &cur);
    rgb_mul(&trapezoid, h / 2.0f);
    rgb_add(&acc, &trapezoid);
    prev = cur;
  }
  // Dividing by the tent's area L makes the weights sum to about 1.
  rgb_mul(&acc, 1.0f / L);
  rgb_clamp(&acc);
  *out = acc;
}

// Allocates a fresh zeroed map on each call, so any byte the loop does not write stays 0. Example:
// mode 2 on brightness 0.5 stores uint8_t(127.5) = 127, and mode 0 on hue 180 stores 127 as well.
void LicValues::CreateMap(const KImage* image, int mode) {
  map = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 1));
  // The map is kept even when image is null or the mode is out of range, so the caller gets an
  // all-zero field rather than none.
  if (!map || !image || mode < 0 || mode > 2) return;
  // Only the overlap of the map's size and the image is read.
  const int w = width < image->width ? width : image->width;
  const int h = height < image->height ? height : image->height;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      Dovado::Pixel p;
      image->GetPixel(x, y, p);
      const KColor c(p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, 0.0f);
      float v;
      if (mode == 0) {
        // Hue in degrees maps onto the byte range; grey (hue -1) counts as 0.
        const float hue = c.Hue();
        v = hue < 0.0f ? 0.0f : hue / 360.0f;
      } else {
        v = mode == 1 ? c.Saturation() : c.Brightness();
      }
      const float byte = v * 255.0f;
      // Clamped before the cast: NaN and negatives become 0, and 255 and above become 255.
      map[x + y * width] = byte >= 255.0f ? 255 : (byte > 0.0f ? uint8_t(byte) : 0);
    }
  }
}

void LicValues::Apply(const KImage* src, KImage* dst) {
  if (!src || !dst) return;
  width = src->width;
  height = src->height;
  // Noise mode draws a new random table into the process-wide G on every call.
  if (!imageMode) generatevectors();
  noise.cellWidth = noiseCell;
  noise.cellHeight = noiseCell;
  // mapImage, not src, supplies the field, so it must be set before Apply.
  CreateMap(mapImage, mapMode);
  if (!map) return;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      KVector2 g = Grad(x, y).Normalize();
      // (x, y) becomes (y, -x), a quarter turn: (1, 0) becomes (0, -1), so lines run along
      // constant map values.
      if (perpendicular == 1) g = KVector2(g.y, -g.x);
      rgbpixel out;
      if (imageMode) {
        LIC_Image(src, x, y, g.x, g.y, &out);
      } else {
        out = peek(src, x, y);
        // LIC_Noise returns 0.5..1, so noise mode only darkens, by at most half.
        rgb_mul(&out, noise.LIC_Noise(x, y, g.x, g.y, lineLength));
      }
      poke(dst, x, y, &out);
    }
  }
  // The map is freed after each run and rebuilt by the next Apply.
  std::free(map);
  map = nullptr;
}
