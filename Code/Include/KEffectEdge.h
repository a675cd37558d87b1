#pragma once
// Edge detection: white edge pixels over transparent black, found by Canny's detector
// (non-maximum suppression and hysteresis thresholds from the histogram of gradient magnitudes)
// or Rothwell's (sub-pixel edgels, thresholds spread by chamfer distance, topology-preserving
// thinning). Neither smooths the image first. The whole image is one chunk. Carried, not offered.
#include <cstdint>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectEdge : public KEffectThreads {
 public:
  enum Method { kCanny = 0, kRothwell = 1 };

  int method = kCanny;
  float cannyLow = 0.35f;
  float cannyHigh = 0.75f;
  float rothwellLow = 13.0f;
  float alpha = 0.85f;
  // width x height bytes each, row-major, alive from Init to Done. grey: the source in 0 to 255;
  // edges: 0 on an edge, 255 elsewhere.
  unsigned char* grey = nullptr;
  unsigned char* edges = nullptr;

  KEffectEdge();
  ~KEffectEdge();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // "Method": the two Canny sliders shown for Canny, Rothwell's "Low" and "Alpha" for Rothwell.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  // Edge pixels become 65280 in all four channels, every other pixel 0.
  void Done(KImage** destination) override;

 private:
  void Release();
};

// ---- Canny: row-major arrays of rows x cols

// Fills edges (rows x cols bytes, 0 edge, 255 none); smoothing is not used (no smoothing is done).
void DoCanny(const unsigned char* image, int rows, int cols, float smoothing, float low, float high,
             unsigned char* edges);
// Central differences scaled by 90, one-sided in the first and last column (row).
void DerrivativeXY(const unsigned char* image, int rows, int cols, int16_t* dx, int16_t* dy);
void MagnitudeXY(const int16_t* dx, const int16_t* dy, int rows, int cols, int16_t* magnitude);
// 128 for a candidate, 255 otherwise, 0 on the outermost row and column (and the last two rows
// and columns are never candidates).
void NonMaxSupp(const int16_t* magnitude, const int16_t* dx, const int16_t* dy, int rows, int cols,
                unsigned char* result);
void ApplyHysteresis(const int16_t* magnitude, const unsigned char* nms, int rows, int cols, float low, float high,
                     unsigned char* edges);
// Marks as edges (0) every candidate (128) 8-connected to (row, col) through candidates whose
// magnitude is above low. Uses a stack of its own, so an edge across the whole image is fine.
void FollowEdges(unsigned char* edges, const int16_t* magnitude, int row, int col, int low, int rows, int cols);
// A new array (delete[]) of AngleRadians per pixel, dx negated for xTag 1, dy for yTag -1.
void RadianDirection(const int16_t* dx, const int16_t* dy, int rows, int cols, float** result, int xTag, int yTag);
double AngleRadians(double x, double y);

// ---- Rothwell: column-major images, image[x][y], w column pointers into one zeroed block

float** Make_float_image(int w, int h);
int** Make_int_image(int w, int h);
void Free_float_image(float*** image);
void Free_int_image(int*** image);
void Copy_float_image(float** from, float** to, int w, int h);
void Copy_int_image(int** from, int** to, int w, int h);
void Set_float_image(float** image, float value, int w, int h);
void Set_int_image(int** image, int value, int w, int h);

void ComputeGradientX(float** image, float** gx, int w, int h);
void ComputeGradientY(float** image, float** gy, int w, int h);
void ComputeGradient(float** gx, float** gy, float** gradient, int w, int h);
// Finds the edgels: distance 0 there (65535 elsewhere), threshold alpha x gradient where that
// is above low (low elsewhere).
void SubPixelInterpolation(float** gradient, float** gx, float** gy, int w, int h, float low, float alpha,
                           float** thresholds, int** distances);
void ThickenThreshold(float** thresholds, int** distances, int x, int y, float low);
void SetThresholds(int** distances, float** gradient, float** thresholds, int w, int h, float low, float** out);
void ThinEdges(float** out, float** thresholds, int w, int h);
void ForwardChamfer(int** distances, float** thresholds, int w, int h);
void BackwardChamfer(int** distances, float** thresholds, int w, int h);
void Alt1Chamfer(int** distances, float** thresholds, int w, int h);
void Alt2Chamfer(int** distances, float** thresholds, int w, int h);
// 1-based position of the smallest argument; ties go to the earlier one.
int Minimum4(int a, int b, int c, int d);
int Minimum5(int a, int b, int c, int d, int e);
// Thinning candidates in ascending strength (qsort order).
int compare(const void* a, const void* b);
// Fills edges (w x h bytes, row-major, 0 edge, 255 none) from the grey image.
void DoRothwell(const unsigned char* grey, int w, int h, float low, float alpha, unsigned char* edges);
