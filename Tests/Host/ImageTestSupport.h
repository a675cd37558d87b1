/*
 * Wraps host images in a unique_ptr whose deleter calls Recycle instead of delete, builds integer
 * or other-depth test images with a fixed list of channels, and compares two images channel by
 * channel. MakeImage hands back an ImagePtr, so the image is recycled when the pointer goes out of
 * scope. SamePixels reads both images through GetPixel into float pixels, so it compares images of
 * any depth the same way.
 */
#pragma once
// Helpers of the image tests: owned images and quick construction.
#include <memory>
#include <vector>

#include "Dovado/Image.h"

namespace ImageTests {

struct Recycler {
  void operator()(Dovado::Image* image) const {
    if (image) image->Recycle();
  }
};
using ImagePtr = std::unique_ptr<Dovado::Image, Recycler>;

inline ImagePtr MakeImage(int width, int height, int depth = Dovado::DEPTH_Int16, const std::vector<int>& extra = {}) {
  using namespace Dovado;
  TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height), TagItem(IMG_Depth, depth)};
  // Channels 2, 1, 0 and 3 are always added, in that order, before any channels the caller passes
  // in extra.
  for (const int channel : {2, 1, 0, 3}) tags.Add(IMG_Channel, channel);
  for (const int channel : extra) tags.Add(IMG_Channel, channel);
  return ImagePtr(NewImageTagList(tags));
}

inline Dovado::Pixel MakePixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  Dovado::Pixel p;
  p.R = r; p.G = g; p.B = b; p.A = a;
  return p;
}

inline Dovado::FltPixel MakeFltPixel(float r, float g, float b, float a) {
  Dovado::FltPixel p;
  p.R = r; p.G = g; p.B = b; p.A = a;
  return p;
}

// Scales by 65536 and truncates toward zero, giving 16.16 fixed point: 1.5 pixels becomes 98304.
inline int32_t Fixed(double pixels) { return int32_t(pixels * 65536.0); }

// Every stored channel of two images equal.
inline bool SamePixels(const Dovado::Image& a, const Dovado::Image& b) {
  // Size, depth and extra channels must match first, so that the loop reads the same coordinates
  // from both images.
  if (a.Width != b.Width || a.Height != b.Height || a.Depth != b.Depth || a.GetExtraChannels() != b.GetExtraChannels())
    return false;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      Dovado::FltPixel p, q;
      a.GetPixel(x, y, p);
      b.GetPixel(x, y, q);
      if (p.R != q.R || p.G != q.G || p.B != q.B || p.A != q.A || p.VelX != q.VelX || p.VelY != q.VelY ||
          p.PosX != q.PosX || p.PosY != q.PosY || p.PosZ != q.PosZ || p.NormX != q.NormX || p.NormY != q.NormY ||
          p.NormZ != q.NormZ)
        return false;
    }
  return true;
}

}  // namespace ImageTests
