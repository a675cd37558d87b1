#pragma once
// Helpers of the vector tool tests: textured frames whose content moves by known whole pixels,
// with or without velocity channels, as wrappers or as host images for the harness.
#include <Dovado/Image.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "KCore.h"
#include "KImage.h"
#include "KImageTestSupport.h"

namespace KVectorTests {

using KImageTests::Depth;

// A 16-bit value that changes wildly from pixel to pixel, so that every 5 x 5 block has strong
// edges and one best match.
inline uint32_t Noise(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (h ^ (h >> 16)) & 0xffffu;
}

// Pixel (x, y) of the texture moved by (dx, dy): its content at (x - dx, y - dy). Opaque.
inline Dovado::Pixel Textured(int x, int y, int dx, int dy) {
  return KImageTests::Px(Noise(x - dx, y - dy, 1), Noise(x - dx, y - dy, 2), Noise(x - dx, y - dy, 3), 65535u);
}

using Painter = std::function<Dovado::FltPixel(int, int)>;

// A new image of the depth, its pixels painted (0..1 colours, velocity in the further channels
// when asked).
inline std::unique_ptr<KImage> Paint(int width, int height, Depth depth, bool velocity, const Painter& paint) {
  auto image = velocity ? KImageTests::MakeImage(width, height, depth, {Dovado::CHAN_VELX, Dovado::CHAN_VELY})
                        : KImageTests::MakeImage(width, height, depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->SetPixel(x, y, paint(x, y));
  return image;
}

// A textured frame moved by (dx, dy).
inline std::unique_ptr<KImage> Frame(int width, int height, Depth depth, int dx, int dy, bool velocity = false) {
  return Paint(width, height, depth, velocity, [dx, dy](int x, int y) {
    const Dovado::Pixel p = Textured(x, y, dx, dy);
    return KImageTests::Fx(p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, 1.0f);
  });
}

// Marks an image as a reduced-resolution render of the given full width and height.
inline void SetFullSize(KImage& image, int fullWidth, int fullHeight) {
  image.FImage()->SetAttrsTagList(
      Dovado::TagList{{Dovado::IMG_FullWidth, fullWidth}, {Dovado::IMG_FullHeight, fullHeight}});
}

// The host image of a wrapper, with one reference for the caller.
inline Dovado::Image* HostOf(const std::unique_ptr<KImage>& image) {
  image->FImage()->Use();
  return image->FImage();
}

}  // namespace KVectorTests
