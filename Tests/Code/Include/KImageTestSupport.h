#pragma once
// Helpers of the image-layer tests: wrappers of new host images of either depth, pixel
// shorthands, and comparisons of colours and pixels.
#include <Dovado/Image.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KImage.h"

namespace KImageTests {

enum class Depth { Int16, Float32 };

inline const char* DepthName(Depth d) { return d == Depth::Float32 ? "Float" : "Int16"; }

// An owning wrapper of a new zero-filled host image.
inline std::unique_ptr<KImage> MakeImage(int width, int height, Depth depth, const std::vector<int>& extra = {}) {
  using namespace Dovado;
  TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height),
               TagItem(IMG_Depth, depth == Depth::Float32 ? int(DEPTH_Float32) : int(DEPTH_Int16))};
  for (const int channel : extra) tags.Add(IMG_Channel, channel);
  return std::unique_ptr<KImage>(ImageFromHost(NewImageTagList(tags), true));
}

inline Dovado::Pixel Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  Dovado::Pixel p;
  p.R = r;
  p.G = g;
  p.B = b;
  p.A = a;
  return p;
}

inline Dovado::FltPixel Fx(float r, float g, float b, float a) {
  Dovado::FltPixel p;
  p.R = r;
  p.G = g;
  p.B = b;
  p.A = a;
  return p;
}

template <class P>
void SetAll(KImage& image, const P& p) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, p);
}

inline Dovado::Pixel ReadInt(const KImage& image, int x, int y) {
  Dovado::Pixel p;
  image.GetPixel(x, y, p);
  return p;
}

inline Dovado::FltPixel ReadFloat(const KImage& image, int x, int y) {
  Dovado::FltPixel p;
  image.GetPixel(x, y, p);
  return p;
}

// Every stored channel of two images equal, further channels included.
inline bool SamePixels(const KImage& a, const KImage& b) {
  if (a.width != b.width || a.height != b.height || a.depth != b.depth) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Dovado::FltPixel p = ReadFloat(a, x, y), q = ReadFloat(b, x, y);
      if (p.R != q.R || p.G != q.G || p.B != q.B || p.A != q.A || p.VelX != q.VelX || p.VelY != q.VelY) return false;
    }
  return true;
}

// Every channel within tolerance of the expected colour.
inline void ExpectNear(const KColor& c, const KColor& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(c.r, expected.r, tolerance);
  EXPECT_NEAR(c.g, expected.g, tolerance);
  EXPECT_NEAR(c.b, expected.b, tolerance);
  EXPECT_NEAR(c.a, expected.a, tolerance);
}

// Integer colours are exact: every code equal.
inline void ExpectColor(const KColor32& c, const KColor32& expected) {
  EXPECT_EQ(c.r, expected.r);
  EXPECT_EQ(c.g, expected.g);
  EXPECT_EQ(c.b, expected.b);
  EXPECT_EQ(c.a, expected.a);
}

// Pixel (x, y) of either depth read as floats; a failure names the pixel, as a whole image is
// usually checked in a loop.
inline void ExpectPixel(const KImage& image, int x, int y, const KColor& expected, float tolerance) {
  const Dovado::FltPixel p = ReadFloat(image, x, y);
  EXPECT_NEAR(p.R, expected.r, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.G, expected.g, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.B, expected.b, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.A, expected.a, tolerance) << "at " << x << ", " << y;
}

// A pattern with a different value in every channel of every pixel, alpha never zero.
inline void FillPattern(KImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.SetPixel(x, y,
                     Px(uint32_t((x * 7919 + y * 104729) % 65536), uint32_t((x * 31 + y * 977) % 65536),
                        uint32_t((x * x + 3 * y) % 65536), uint32_t(1000 + (x * 13 + y * 17) % 64000)));
}

}  // namespace KImageTests
