/*
 * Builds the table of unit directions and turns a scalar field into a field of 16-bit indices into
 * that table. lic_create_vectors takes a Sobel gradient for each interior cell with
 * lic_vector_calculate_vector_type1 and maps it to an index with get_vector_index_from_vector. It
 * then shifts every nonzero index by a rotation and leaves the one-cell border at index 0.
 */
#include "lic_vectors.h"

#include <cmath>

#include "lic_scalarfield.h"

int lic_create_floatvector_field(lic_floatvector_field* table) {
  *table = new floatvector[kLicDirections];
  (*table)[0] = {0.0f, 0.0f};
  for (int i = 1; i < kLicDirections; i++) {
    // Entries 1 to 65535 sweep one full turn, and entry 0 stays the zero vector that stands for no
    // direction.
    const double a = 2.0 * M_PI * i / 65535.0;
    (*table)[i] = {float(std::cos(a)), float(std::sin(a))};
  }
  return 0;
}

uint16_t get_vector_index_from_vector(floatvector v) {
  if (v.x == 0.0f && v.y == 0.0f) return 0;
  // atan2 returns a value in (-pi, pi], so the result lies in (-32766, 32768]. Negative angles
  // wrap modulo 65536 in the cast: -pi/2 gives int -16382 and index 49154, while angle 0 gives
  // index 1.
  const int index = int(std::atan2(v.y, v.x) / M_PI / 2.0 * 65534.0 + 1.0);
  return uint16_t(index);
}

void rotate_vector_by_index_field(lic_vector_by_index_field* field, unsigned short rotation) {
  if (rotation == 0) return;
  for (uint16_t& i : field->indices) {
    if (i == 0) continue;
    i = uint16_t(i + rotation);
    // A sum that wraps to 0 would read as no direction, so it becomes 65535 instead. For example,
    // index 65535 rotated by 1 stays 65535.
    if (i == 0) i = 65535;
  }
}

void lic_vector_calculate_vector_type1(int x, int y, const lic_scalarfield* f, floatvector* out) {
  auto v = [f](int i, int j) { return f->At(i, j); };
  const int gx = 2 * (v(x + 1, y) - v(x - 1, y)) + v(x + 1, y - 1) - v(x - 1, y - 1) + v(x + 1, y + 1) -
                 v(x - 1, y + 1);
  const int gy = 2 * (v(x, y + 1) - v(x, y - 1)) + v(x + 1, y + 1) - v(x + 1, y - 1) + v(x - 1, y + 1) -
                 v(x - 1, y - 1);
  *out = {float(gx), float(gy)};
}

void lic_vector_calculate_vector_type2(int x, int y, const lic_scalarfield* f, floatvector* out) {
  const int stride = f->width + 2;
  const int rows = f->height + 2;
  auto v = [&](int i, int j) {
    i = i < 0 ? 0 : (i >= stride ? stride - 1 : i);
    j = j < 0 ? 0 : (j >= rows ? rows - 1 : j);
    const size_t at = size_t(i) + size_t(j) * size_t(stride);
    // Indices past the stored data read as 0, not as the nearest value.
    return at < f->data.size() ? int(f->data[at]) : 0;
  };
  int gx = 2 * (v(x + 1, y) - v(x - 1, y)) + v(x + 1, y - 1) - v(x - 1, y - 1) + v(x + 1, y + 1) - v(x - 1, y + 1);
  int gy = 2 * (v(x, y + 1) - v(x, y - 1)) + v(x + 1, y + 1) - v(x + 1, y - 1) + v(x - 1, y + 1) - v(x - 1, y - 1);
  // On a flat 3x3 neighbourhood it tries plain differences k cells either side, for k = 2, 3 and
  // 4. Each component is tried only while both are still 0 and the cells stay inside the bordered
  // field.
  if (gx == 0 && gy == 0) {
    for (int k = 2; k <= 4 && gx == 0 && gy == 0; k++) {
      if (gx == 0 && x - k >= 0 && x + k <= f->width + 2) gx += v(x + k, y) - v(x - k, y);
      if (gy == 0 && y - k >= 0 && y + k <= f->height + 2) gy += v(x, y + k) - v(x, y - k);
    }
  }
  *out = {float(gx), float(gy)};
}

lic_vector_by_index_field* lic_create_vectors(const lic_scalarfield* source, unsigned short rotation) {
  if (!source) return nullptr;
  const int w = source->width, h = source->height;
  auto* field = new lic_vector_by_index_field;
  field->width = w + 2;
  field->height = h + 2;
  // Every cell starts at 0, and a zero gradient also maps to 0, so flat areas carry no direction.
  field->indices.assign(size_t(field->width) * size_t(field->height), 0);
  for (int Y = 1; Y <= h; Y++) {
    for (int X = 1; X <= w; X++) {
      floatvector g;
      lic_vector_calculate_vector_type1(X, Y, source, &g);
      field->indices[size_t(X) + size_t(Y) * size_t(field->width)] = get_vector_index_from_vector(g);
    }
  }
  rotate_vector_by_index_field(field, rotation);
  for (int X = 0; X < field->width; X++) {
    field->indices[size_t(X)] = 0;
    field->indices[size_t(X) + size_t(h + 1) * size_t(field->width)] = 0;
  }
  for (int Y = 0; Y < field->height; Y++) {
    field->indices[size_t(Y) * size_t(field->width)] = 0;
    field->indices[size_t(w + 1) + size_t(Y) * size_t(field->width)] = 0;
  }
  return field;
}
