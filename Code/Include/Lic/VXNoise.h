#pragma once
// The noise settings at the head of the line integral convolution kit: gradient noise on a
// lattice of cells, integrated along a line and mapped from low..high to a brightness.
class VXNoise {
 public:
  float cellWidth;
  float cellHeight;
  float low;
  float high;
  float samples;

  VXNoise();
};
