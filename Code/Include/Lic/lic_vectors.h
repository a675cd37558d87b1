#pragma once
// Directions of the engine: a table of 65,536 unit vectors and a field of 16-bit indices into it,
// one per cell with a border of one cell; index 0 means no direction.
#include <cstdint>
#include <vector>

struct lic_scalarfield;

struct floatvector {
  float x, y;
};

constexpr int kLicDirections = 65536;
using lic_floatvector_field = floatvector*;

struct lic_vector_by_index_field {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> indices;
};

// Entry 0 is (0, 0); entry i is (cos a, sin a) with a = 2 pi i / 65535. Returns 0.
int lic_create_floatvector_field(lic_floatvector_field* table);
uint16_t get_vector_index_from_vector(floatvector v);
void rotate_vector_by_index_field(lic_vector_by_index_field* field, unsigned short rotation);
// Sobel gradient at (x, y), x to the right and y downwards; outside the field the nearest value.
void lic_vector_calculate_vector_type1(int x, int y, const lic_scalarfield* field, floatvector* out);
// The same on a field with a border of one cell (row stride width + 2), widening the difference
// up to four cells while both components are 0.
void lic_vector_calculate_vector_type2(int x, int y, const lic_scalarfield* field, floatvector* out);
// The index field of the source field's gradients, rotated, with its border cleared.
lic_vector_by_index_field* lic_create_vectors(const lic_scalarfield* source, unsigned short rotation);
