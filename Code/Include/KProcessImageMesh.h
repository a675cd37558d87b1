#pragma once
// The mesh warp runner: carries the image from the source grid of a KSpecificationMesh onto its
// destination grid in two separable passes, rows into an intermediate image (pass 0, one chunk
// a row), then columns into the destination (pass 1, one chunk a column). Rows and columns of
// grid points are read as smooth curves.
//
// Driven pass by pass: Init(pass), GetThreadCount(pass) chunks, Done(pass); Process() does the
// same on the calling thread. Chunks share the maps and the pass's input read-only.
#include <memory>
#include <vector>

#include "KProcessImageWarp.h"

class KSpecificationMesh;

class KProcessImageMesh : public KProcessImageWarp {
 public:
  KProcessImageMesh(KImage* source, KImage** destination, KEffectImage* effect, KProcessImageData& data);
  ~KProcessImageMesh() override;

  void Init(int pass) override;
  void Process() override;
  int GetStepCount() override { return 2; }
  int GetThreadCount(int pass) override { return pass == 0 ? height : width; }
  void DoThread(int chunk, int pass) override;
  void Done(int pass) override;

  void DoWarpHorizontal(int row);
  void DoWarpVertical(int column);

  // Row `line` (or column) of target from positions along the same line of source.
  void Resample_Basic_H(KImage* source, KImage* target, const float* positions, int line) const;
  void Resample_Basic_V(KImage* source, KImage* target, const float* positions, int line) const;
  void Resample_Pixel_H(KImage* source, KImage* target, const float* positions, int line) const;
  void Resample_Pixel_V(KImage* source, KImage* target, const float* positions, int line) const;
  void Resample_Area_H(KImage* source, KImage* target, const float* positions, int line) const;
  void Resample_Area_V(KImage* source, KImage* target, const float* positions, int line) const;

 private:
  KSpecificationMesh* Mesh() const;
  int Subdivisions() const;
  // A spline through (xs[i], ys[i]) read as y(x) at 0 .. n - 1.
  void Curve(const std::vector<float>& xs, const std::vector<float>& ys, int n, float* out) const;
  void Resample(KImage* from, KImage* to, const float* positions, int line, bool vertical) const;
  // Mode 0 nearest pixel, 1 interpolated.
  void ResampleLine(KImage* from, KImage* to, const float* positions, int line, bool vertical, int mode) const;
  void ResampleArea(KImage* from, KImage* to, const float* positions, int line, bool vertical) const;

  std::unique_ptr<KImage> intermediate;
  std::vector<float> mapA;
  std::vector<float> mapB;
  std::vector<float> samplePositions;
  int rows = 0;
  int columns = 0;
};
