#pragma once
// The block-wise line integral convolution engine: smears an image along the streamlines of the
// direction field that the gradient of a scalar field gives (turned a quarter by default).
#include <cstdint>

#include "Lic/KPixelRegion.h"
#include "Lic/lic_color.h"
#include "Lic/lic_filter.h"
#include "Lic/lic_scalarfield.h"
#include "Lic/lic_vectors.h"

class KImage;

struct KLicParameters {
  // Half-length L of the kernel and of each walk, in pixels (the input margin holds up to 64).
  float filterLength = 8.0f;
  lic_scalarfield_usage_information vectorSource;
  lic_scalarfield_usage_information lengthSource;
  lic_scalarfield_usage_information frequencySource;
  lic_scalarfield_usage_information phaseSource;
  lic_scalarfield_usage_information stepSource;
  // 0 DDA Euler, 1 DDA Cabral, 2 LIC Euler, 3 LIC Cabral.
  int16_t algorithm = 3;
  float walkStep = 0.25f;
  // 0 box, 1 smooth box, 2 triangle, 3 astroid, 4 other, 5 Hanning.
  int16_t filterType = 0;
  float rippleFrequency = 3.0f;
  float ripplePhase = 0.0f;
  // The "other" kernel: a box unless set otherwise.
  double otherWeights[256];
  int unused1 = 0;
  // 1: forward only.
  int oneWay = 0;
  int unused2 = 1;
  // Added to every direction index; 16384 is a quarter turn.
  uint16_t rotation = 16384;
  // 0 all four channels; 1 colour, alpha kept; 2 as 1 with weights scaled by alpha.
  uint16_t alphaMode = 0;

  KLicParameters();
};

struct KLicVariables {
  int width = 0;
  int height = 0;
  lic_floatvector_field directions = nullptr;
  lic_vector_by_index_field* vectors = nullptr;
  KLicParameters current;
  uint8_t* inputBuffer = nullptr;
  uint8_t* outputBuffer = nullptr;
  int outputBlock[4] = {0, 0, 0, 0};
  int inputBlock[4] = {0, 0, 0, 0};
  KPixelRegion outputRegion;
  KPixelRegion inputRegion;
  lic_filter_function filterFunction = nullptr;
  lic_integral_function integralFunction = nullptr;
  int inputBlockWidth = 0;
  int inputBlockHeight = 0;
  int outputBlockWidth = 0;
  int outputBlockHeight = 0;
};

class KLic {
 public:
  static constexpr int kOutputBlock = 384;
  static constexpr int kInputMargin = 64;
  static constexpr int kBufferBytes = 1 << 20;

  KImage* source = nullptr;
  KImage* destination = nullptr;
  KLicParameters params;
  KLicVariables vars;

  KLic() = default;
  ~KLic();
  KLic(const KLic&) = delete;
  KLic& operator=(const KLic&) = delete;

  // Frees the scalar fields, the direction table and the index field of the last preparation.
  void FreeFields();
  // Builds the used scalar fields, sizes the area and makes the directions; false when the source
  // is smaller than the area or no field could be made.
  bool Prepare(KImage* image);
  int lic_main_create_texture_image();
  int lic_main_create_vectors();
  lic_scalarfield* lic_create_scalarfield(const KImage* image, int channel);
  void Print(const char* message);

  int Compute_image();
  void swapin_input_block(int x1, int y1, int x2, int y2);
  void swapin_output_block(int x1, int y1, int x2, int y2);
  void swapout_output_block();

  void algorithm_dda_euler_compute_pixel_rgba(int bx, int by, int gx, int gy);
  void algorithm_dda_cabral_compute_pixel_rgba(int bx, int by, int gx, int gy);
  void algorithm_lic_euler_compute_pixel_rgba(int bx, int by, int gx, int gy);
  void algorithm_lic_cabral_compute_pixel_rgba(int bx, int by, int gx, int gy);
  void update_pix_and_normalize_sum_rgba(rgbafloatpixel* sum, const rgbapixel8* pixel, float* weight);
  void WriteResultRGBA(rgbafloatpixel sum, int bx, int by, int dx, int dy, int bytesPerPixel, float weightSum);
  void write_result_pixel_rgba(int bx, int by, const rgbapixel8* pixel);

 private:
  void Modulate(int x, int y);
  const rgbapixel8& InputAt(int x, int y) const;
  uint16_t IndexAt(float px, float py) const;
  bool InsideImage(float px, float py) const;
  void EulerWalk(int bx, int by, int gx, int gy, bool fixedDirection);
  void CabralWalk(int bx, int by, int gx, int gy, bool fixedDirection);
};
