#pragma once
// The standard-input settings of one render request: which channels to touch, pixel depth,
// sampling and filtering choices, trails and the warp mask. The tool fills it at the start of
// every request; the effect and the runner each get a copy and only read it. A plain value:
// copying it copies the warp-mask pointer, and no copy owns that wrapper.
class KImage;

struct KProcessImageData {
  float time = 0.0f;
  bool quick = false;
  // 1 integer pixels, 2 float pixels.
  int depth = 1;
  int colorSpace = 0;
  bool red = true;
  bool green = true;
  bool blue = true;
  bool alpha = true;
  bool preDivide = false;
  int underSample = 1;
  // Sub-samples per axis.
  int superSampling = 1;
  float superSamplingFilterSize = 1.0f;
  // "Filtering": 0 none, 1 pixel, 2 area; or "Sub-pixel sampling" 0 or 1 in the same slot.
  int filtering = 1;
  int edges = 0;
  float blurSize = 0.0f;
  bool multiThreading = true;
  bool trails = false;
  float fade = 0.9f;
  // Set in every request before the record is copied anywhere.
  bool orientation = false;
  KImage* warpMask = nullptr;
};
