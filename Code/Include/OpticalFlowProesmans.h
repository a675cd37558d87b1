#pragma once
// Dense optical flow between two images by the two-flow scheme of Proesmans: forward and backward
// flows refined in turns, each pixel's flow replaced by the average of its neighbours weighted by
// how well forward and backward agree there, then corrected along the image gradient by the
// remaining brightness difference; a pyramid of half-size images supplies the start.
//
// Two-dimensional fields are column-major: w column pointers into one block, indexed [x][y].

class KImage;

float** FloatSpaceAlloc(int w, int h);
void FloatSpaceFree(float** field);
// Bilinear at (x, y); a whole coordinate reads only the samples it needs.
float Interpolate(float** field, float x, float y);

class Picture {
 public:
  int width = 0;
  int height = 0;
  float** red = nullptr;
  float** green = nullptr;
  float** blue = nullptr;

  Picture(int w, int h);
  // The image's red, green and blue, 0 to 1.
  explicit Picture(const KImage* image);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  Picture* Half() const;
  float** CalcEx() const;
  float** CalcEy() const;
  float** CalcEt(const Picture& other) const;
};

class OpticalFlow {
 public:
  int width = 0;
  int height = 0;
  float** u = nullptr;
  float** v = nullptr;

  OpticalFlow(int w, int h);
  ~OpticalFlow();
  OpticalFlow(const OpticalFlow&) = delete;
  OpticalFlow& operator=(const OpticalFlow&) = delete;

  void Alloc(int w, int h);
  OpticalFlow* Half() const;
  void DoubleInto(OpticalFlow& larger) const;
  void EdgesFix();
  // 1 / (1 + (c / m)^2) of the disagreement c with the other flow, -1 where this flow leaves the
  // image. The caller frees the field.
  float** CompareWith(const OpticalFlow& other) const;
  void FlowRefine(OpticalFlow& out, const Picture& p1, const Picture& p2, float** ex, float** ey, float lambda,
                  float** c) const;
  void FirstGuess(float** ex, float** ey, float** et, int w, int h);
};

class OpticalFlowProesman {
 public:
  OpticalFlow* forward = nullptr;
  OpticalFlow* backward = nullptr;

  OpticalFlowProesman() = default;
  OpticalFlowProesman(int w, int h);
  ~OpticalFlowProesman();
  OpticalFlowProesman(const OpticalFlowProesman&) = delete;
  OpticalFlowProesman& operator=(const OpticalFlowProesman&) = delete;

  // The flows from first to second (forward) and back; both flows must have the first image's
  // size. False, with the flows untouched, for images of different sizes or flows of another
  // size. Levels are held so that the coarsest level keeps at least 3 x 3 pixels.
  bool Proesman(const KImage* first, const KImage* second, float lambda, unsigned levels, unsigned iterations,
                int useEstimate);
  void FlowCalculate(const Picture& p1, const Picture& p2, unsigned iterations, float lambda, unsigned levels,
                     int useEstimate);
};

// The number of pyramid levels, at most the one asked, whose coarsest level is at least 3 x 3.
unsigned OpticalFlowLevelsFor(int width, int height, unsigned levels);
