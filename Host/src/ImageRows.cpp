// Whole rows as floats, for the resampling, blurring and colour units. Plain RGBA rows are
// contiguous, so they convert in one straight loop the compiler can vectorise.
#include <cstring>

#include "ImageInternal.h"

namespace Dovado {
namespace ImageInternal {

// With no further channels each row holds Width * 4 values back to back, so one flat loop converts
// it; a row 100 pixels wide gives 400 values. Float colour is copied byte for byte, while integer
// codes are only widened, so 65535 reads as 65535.0.
void LoadRow(const Image& image, int y, float* out) {
  const uint8_t* at = image.GetRowPtr(y);
  const int extras = int(image.GetExtraChannels().size());
  if (extras == 0) {
    const size_t count = size_t(image.Width) * 4;
    if (image.IsFloat()) {
      std::memcpy(out, at, count * sizeof(float));
    } else {
      const auto* in = reinterpret_cast<const uint16_t*>(at);
      for (size_t i = 0; i < count; ++i) out[i] = float(in[i]);
    }
    return;
  }
  // With further channels each pixel spans PixelStride bytes: the colour first (8 bytes of uint16
  // codes or 16 bytes of floats), then the further channels as floats. Those are copied
  // unconverted in either storage.
  const int stride = image.PixelStride();
  const int colourBytes = image.IsFloat() ? 16 : 8;
  const int channels = 4 + extras;
  for (int x = 0; x < image.Width; ++x, at += stride, out += channels) {
    if (image.IsFloat()) {
      std::memcpy(out, at, 4 * sizeof(float));
    } else {
      uint16_t c[4];
      // The codes are copied out with memcpy rather than read through a cast pointer, so the pixel
      // address needs no uint16_t alignment.
      std::memcpy(c, at, sizeof c);
      for (int i = 0; i < 4; ++i) out[i] = float(c[i]);
    }
    std::memcpy(out + 4, at + colourBytes, size_t(extras) * sizeof(float));
  }
}

// Mirrors LoadRow. Integer colour passes through ToCode, so -3 stores 0, 70000 stores 65535 and
// 1.4 stores 1. Float colour and further channels are stored exactly as given, with no clamping.
void StoreRow(Image& image, int y, const float* in) {
  uint8_t* at = image.GetRowPtr(y);
  const int extras = int(image.GetExtraChannels().size());
  if (extras == 0) {
    const size_t count = size_t(image.Width) * 4;
    if (image.IsFloat()) {
      std::memcpy(at, in, count * sizeof(float));
    } else {
      auto* out = reinterpret_cast<uint16_t*>(at);
      for (size_t i = 0; i < count; ++i) out[i] = ToCode(in[i]);
    }
    return;
  }
  const int stride = image.PixelStride();
  const int colourBytes = image.IsFloat() ? 16 : 8;
  const int channels = 4 + extras;
  for (int x = 0; x < image.Width; ++x, at += stride, in += channels) {
    if (image.IsFloat()) {
      std::memcpy(at, in, 4 * sizeof(float));
    } else {
      const uint16_t c[4] = {ToCode(in[0]), ToCode(in[1]), ToCode(in[2]), ToCode(in[3])};
      std::memcpy(at, c, sizeof c);
    }
    std::memcpy(at + colourBytes, in + 4, size_t(extras) * sizeof(float));
  }
}

// Reads count pixels from column x0, packed 4 floats a pixel whatever the further channels.
// Callers keep x0 + count within Width, since nothing here checks it.
void LoadColour(const Image& image, int y, int x0, int count, float* out) {
  const uint8_t* at = image.GetRowPtr(y) + size_t(x0) * image.PixelStride();
  const int stride = image.PixelStride();
  for (int x = 0; x < count; ++x, at += stride, out += 4) {
    if (image.IsFloat()) {
      std::memcpy(out, at, 4 * sizeof(float));
    } else {
      uint16_t c[4];
      std::memcpy(c, at, sizeof c);
      for (int i = 0; i < 4; ++i) out[i] = float(c[i]);
    }
  }
}

// Writes only the colour bytes of each pixel, leaving its further channels as they were.
void StoreColour(Image& image, int y, int x0, int count, const float* in) {
  uint8_t* at = image.GetRowPtr(y) + size_t(x0) * image.PixelStride();
  const int stride = image.PixelStride();
  for (int x = 0; x < count; ++x, at += stride, in += 4) {
    if (image.IsFloat()) {
      std::memcpy(at, in, 4 * sizeof(float));
    } else {
      const uint16_t c[4] = {ToCode(in[0]), ToCode(in[1]), ToCode(in[2]), ToCode(in[3])};
      std::memcpy(at, c, sizeof c);
    }
  }
}

}  // namespace ImageInternal
}  // namespace Dovado
