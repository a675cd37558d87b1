#pragma once
// How the renderer fills shapes: sub-samples per pixel in each direction, the winding rule of
// fills, and whether open contours are filled too.

class KShapeRenderData {
 public:
  int subSampling = 8;
  int winding = 0;  // 0 even-odd, 1 non-zero
  bool forceFillOpen = false;
};
