#pragma once
// Helpers of the image-layer tests: wrappers of new host images of either depth, and pixel
// shorthands.
#include <Dovado/Image.h>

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

// A pattern with a different value in every channel of every pixel, alpha never zero.
inline void FillPattern(KImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.SetPixel(x, y,
                     Px(uint32_t((x * 7919 + y * 104729) % 65536), uint32_t((x * 31 + y * 977) % 65536),
                        uint32_t((x * x + 3 * y) % 65536), uint32_t(1000 + (x * 13 + y * 17) % 64000)));
}

}  // namespace KImageTests
