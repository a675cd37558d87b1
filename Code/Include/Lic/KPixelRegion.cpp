/*
 * Copies a rectangle of a KImage to and from 8-bit RGBA pixels, keeping only each 16-bit channel's
 * high byte, and steps a region across the image band by band. Init only records the rectangle and
 * frees the buffer.
 */
#include "KPixelRegion.h"

#include <Dovado/Image.h>

#include "KImage.h"

namespace {

// Left and top are clipped to 0 and right and bottom to the image size; an empty rectangle has
// width 0.
struct Clip {
  int x1, y1, x2, y2;
  Clip(const KImage* image, int x, int y, int w, int h)
      : x1(x < 0 ? 0 : x), y1(y < 0 ? 0 : y), x2(x + w), y2(y + h) {
    if (x2 > image->width) x2 = image->width;
    if (y2 > image->height) y2 = image->height;
  }
  int Width() const { return x2 > x1 ? x2 - x1 : 0; }
};

// Values past 65535 are clamped first, then the high byte is kept: 0x1234 gives 0x12.
uint8_t HighByte(uint32_t channel) { return uint8_t((channel > 65535u ? 65535u : channel) >> 8); }

}  // namespace

KPixelRegion::~KPixelRegion() { delete[] buffer; }

void KPixelRegion::Init(KImage* image_, int x_, int y_, int w_, int h_, bool, bool) {
  image = image_;
  x = x_;
  y = y_;
  w = w_;
  h = h_;
  delete[] buffer;
  buffer = nullptr;
}

void KPixelRegion::Get(rgbapixel8* out, int rx, int ry, int rw, int rh) const {
  const Clip c(image, rx, ry, rw, rh);
  const int width = c.Width();
  for (int yy = c.y1; yy < c.y2; yy++) {
    // Rows are packed at the clipped width, so out must hold that width times the clipped rows.
    rgbapixel8* row = out + size_t(yy - c.y1) * size_t(width);
    for (int xx = c.x1; xx < c.x2; xx++) {
      Dovado::Pixel p;
      image->GetPixel(xx, yy, p);
      row[xx - c.x1] = {HighByte(p.R), HighByte(p.G), HighByte(p.B), HighByte(p.A)};
    }
  }
}

void KPixelRegion::Set(const rgbapixel8* in, int rx, int ry, int rw, int rh) {
  const Clip c(image, rx, ry, rw, rh);
  const int width = c.Width();
  for (int yy = c.y1; yy < c.y2; yy++) {
    const rgbapixel8* row = in + size_t(yy - c.y1) * size_t(width);
    for (int xx = c.x1; xx < c.x2; xx++) {
      const rgbapixel8& q = row[xx - c.x1];
      Dovado::Pixel p;
      // The pixel is read first, so any fields not set below keep their values.
      image->GetPixel(xx, yy, p);
      // 0x12 becomes 0x1200: the low byte of each channel is lost.
      p.R = uint32_t(q.r) << 8;
      p.G = uint32_t(q.g) << 8;
      p.B = uint32_t(q.b) << 8;
      p.A = uint32_t(q.a) << 8;
      image->SetPixel(xx, yy, p);
    }
  }
}

bool KPixelRegion::Next() {
  x += w;
  // Past the right edge the region goes back to column 0 of the next band; false once y passes the
  // bottom.
  if (x >= image->width) {
    x = 0;
    y += h;
  }
  return y < image->height;
}
