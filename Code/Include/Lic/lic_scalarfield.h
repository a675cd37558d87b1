#pragma once
// Scalar fields of the engine: one byte a pixel, row-major, made from a measure of an image.
#include <cstdint>
#include <vector>

class KImage;

struct lic_scalarfield {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> data;

  // The value at (x, y); positions outside read the nearest value of the field.
  int At(int x, int y) const;
};

// The field of a channel measure (lic_measure_of_channel); values are truncated into 0..255.
lic_scalarfield* lic_create_scalarfield_channel(const KImage* image, int channel);
// The gradient magnitude of the channel's field (channel without bit 128), scaled so that the
// largest magnitude gives 255; a field without any gradient gives 0 everywhere.
lic_scalarfield* lic_create_scalarfield_vectors(const KImage* image, int channel);

// One optional scalar field of the engine.
struct lic_scalarfield_usage_information {
  int used = 0;
  KImage* image = nullptr;
  int channel = 0;
  lic_scalarfield* field = nullptr;
};
