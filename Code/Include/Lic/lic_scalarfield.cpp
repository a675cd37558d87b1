/*
 * Builds byte scalar fields the size of an image. lic_create_scalarfield_channel reads the image
 * row by row and stores one colour measure per pixel. lic_create_scalarfield_vectors turns such a
 * field into the lengths of the vectors lic_vector_calculate_vector_type1 gives at each cell,
 * rescaled so the largest becomes 255. At clamps coordinates, so reads outside the field repeat
 * its border, and the caller owns each returned field, made with new.
 */
#include "lic_scalarfield.h"

#include <cmath>

#include "KImage.h"
#include "KPixelRegion.h"
#include "lic_color.h"
#include "lic_vectors.h"

int lic_scalarfield::At(int x, int y) const {
  x = x < 0 ? 0 : (x >= width ? width - 1 : x);
  y = y < 0 ? 0 : (y >= height ? height - 1 : y);
  return data[size_t(x) + size_t(y) * size_t(width)];
}

namespace {

uint8_t ToByte(float v) {
  // A measure reaching 256 (full saturation) is kept in the byte; grey hue (below 0) is 0.
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255 : uint8_t(v);
}

}  // namespace

lic_scalarfield* lic_create_scalarfield_channel(const KImage* image, int channel) {
  // A null return is the only failure signal: no image or an empty one.
  if (!image || image->width < 1 || image->height < 1) return nullptr;
  auto* field = new lic_scalarfield;
  field->width = image->width;
  field->height = image->height;
  field->data.resize(size_t(field->width) * size_t(field->height));
  const lic_channel_measure measure = lic_measure_of_channel(channel);
  KPixelRegion region;
  region.Init(const_cast<KImage*>(image), 0, 0, image->width, image->height, false, false);
  std::vector<rgbapixel8> row(size_t(image->width));
  for (int y = 0; y < image->height; y++) {
    region.Get(row.data(), 0, y, image->width, 1);
    for (int x = 0; x < image->width; x++)
      field->data[size_t(x) + size_t(y) * size_t(field->width)] = ToByte(measure(row[size_t(x)]));
  }
  return field;
}

lic_scalarfield* lic_create_scalarfield_vectors(const KImage* image, int channel) {
  // Bit 128 of channel is masked off before the measure is chosen, so 129 reads saturation just as
  // 1 does.
  lic_scalarfield* base = lic_create_scalarfield_channel(image, channel & ~128);
  if (!base) return nullptr;
  std::vector<float> magnitude(base->data.size());
  float largest = 0.0f;
  for (int y = 0; y < base->height; y++) {
    for (int x = 0; x < base->width; x++) {
      floatvector g;
      lic_vector_calculate_vector_type1(x, y, base, &g);
      const float m = std::sqrt(g.x * g.x + g.y * g.y);
      magnitude[size_t(x) + size_t(y) * size_t(base->width)] = m;
      if (m > largest) largest = m;
    }
  }
  for (size_t i = 0; i < magnitude.size(); i++)
    base->data[i] = largest > 0.0f ? ToByte(magnitude[i] * 256.0f / largest) : 0;
  return base;
}
