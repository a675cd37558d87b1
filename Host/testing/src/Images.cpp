// Image helpers for tests.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

using namespace Dovado;

namespace {

// Throws instead of handing back null, so the helpers below never check for a missing image.
Image* NewBlank(int width, int height, int depth) {
  Image* image = NewImageTagList(TagList{{IMG_Width, width}, {IMG_Height, height}, {IMG_Depth, depth}});
  if (!image) throw HarnessError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " image");
  return image;
}

std::string Where(int x, int y, const char* channel) {
  char text[80];
  // snprintf truncates to the 80-byte buffer, which fits two ints and a one-letter channel.
  std::snprintf(text, sizeof text, "pixel (%d, %d) channel %s: ", x, y, channel);
  return text;
}

}  // namespace

// Calls fill once per pixel, row by row from y = 0, and hands the caller the new image's
// reference.
Image* MakeImage(int width, int height, const std::function<Pixel(int, int)>& fill, int depth) {
  Image* image = NewBlank(width, height, depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->SetPixel(x, y, fill(x, y));
  return image;
}

Image* MakeFloatImage(int width, int height, const std::function<FltPixel(int, int)>& fill) {
  Image* image = NewBlank(width, height, DEPTH_Float32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->SetPixel(x, y, fill(x, y));
  return image;
}

Pixel ReadPixel(const Image* image, int x, int y) {
  // A null image is reported as "pixel outside the image" too.
  if (!image || x < 0 || y < 0 || x >= image->Width || y >= image->Height) throw HarnessError("pixel outside the image");
  Pixel p;
  image->GetPixel(x, y, p);
  return p;
}

FltPixel ReadFltPixel(const Image* image, int x, int y) {
  if (!image || x < 0 || y < 0 || x >= image->Width || y >= image->Height) throw HarnessError("pixel outside the image");
  FltPixel p;
  image->GetPixel(x, y, p);
  return p;
}

std::string CompareImages(const Image* a, const Image* b, double tolerance) {
  // Two null images count as equal. A single null image gives a message rather than a throw.
  if (!a || !b) return a == b ? std::string() : std::string("one image is missing");
  if (a->Width != b->Width || a->Height != b->Height)
    return "sizes differ: " + std::to_string(a->Width) + "x" + std::to_string(a->Height) + " and " +
           std::to_string(b->Width) + "x" + std::to_string(b->Height);
  static const char* const names[4] = {"R", "G", "B", "A"};
  // When either image is float, both are read as FltPixel, and tolerance is then in float units.
  const bool asFloat = a->IsFloat() || b->IsFloat();
  for (int y = 0; y < a->Height; ++y)
    for (int x = 0; x < a->Width; ++x) {
      double ca[4], cb[4];
      if (asFloat) {
        FltPixel fa, fb;
        a->GetPixel(x, y, fa);
        b->GetPixel(x, y, fb);
        const double va[4] = {fa.R, fa.G, fa.B, fa.A}, vb[4] = {fb.R, fb.G, fb.B, fb.A};
        std::copy(va, va + 4, ca);
        std::copy(vb, vb + 4, cb);
      } else {
        Pixel pa, pb;
        a->GetPixel(x, y, pa);
        b->GetPixel(x, y, pb);
        const double va[4] = {double(pa.R), double(pa.G), double(pa.B), double(pa.A)};
        const double vb[4] = {double(pb.R), double(pb.G), double(pb.B), double(pb.A)};
        std::copy(va, va + 4, ca);
        std::copy(vb, vb + 4, cb);
      }
      // The test is strict: with tolerance 1, codes 100 and 101 match but 100 and 102 do not. The
      // first mismatch in row order, R before G before B before A, is returned.
      for (int c = 0; c < 4; ++c)
        if (std::fabs(ca[c] - cb[c]) > tolerance)
          return Where(x, y, names[c]) + std::to_string(ca[c]) + " vs " + std::to_string(cb[c]);
    }
  return std::string();
}

}  // namespace DovadoTesting
