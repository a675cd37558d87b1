// Whole rows as floats, for the resampling, blurring and colour units.
#include <cstring>

#include "ImageInternal.h"

namespace Dovado {
namespace ImageInternal {

void LoadRow(const Image& image, int y, float* out) {
  const uint8_t* at = image.GetRowPtr(y);
  const int stride = image.PixelStride();
  const int extras = int(image.GetExtraChannels().size());
  const int colourBytes = image.IsFloat() ? 16 : 8;
  const int channels = 4 + extras;
  for (int x = 0; x < image.Width; ++x, at += stride, out += channels) {
    if (image.IsFloat()) {
      std::memcpy(out, at, 4 * sizeof(float));
    } else {
      uint16_t c[4];
      std::memcpy(c, at, sizeof c);
      for (int i = 0; i < 4; ++i) out[i] = float(c[i]);
    }
    if (extras) std::memcpy(out + 4, at + colourBytes, size_t(extras) * sizeof(float));
  }
}

void StoreRow(Image& image, int y, const float* in) {
  uint8_t* at = image.GetRowPtr(y);
  const int stride = image.PixelStride();
  const int extras = int(image.GetExtraChannels().size());
  const int colourBytes = image.IsFloat() ? 16 : 8;
  const int channels = 4 + extras;
  for (int x = 0; x < image.Width; ++x, at += stride, in += channels) {
    if (image.IsFloat()) {
      std::memcpy(at, in, 4 * sizeof(float));
    } else {
      const uint16_t c[4] = {ToCode(in[0]), ToCode(in[1]), ToCode(in[2]), ToCode(in[3])};
      std::memcpy(at, c, sizeof c);
    }
    if (extras) std::memcpy(at + colourBytes, in + 4, size_t(extras) * sizeof(float));
  }
}

}  // namespace ImageInternal
}  // namespace Dovado
