#pragma once
// The "Vector Visualization" tool: a copy of the input with its motion vectors (velocity
// channels) drawn over it as short lines, on a centred grid or at strong edge points found by
// the tracker's locator search.
#include "KColor.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectVectorVisualization : public KEffectThreads {
 public:
  enum Kind { kGrid = 0, kEdges = 1 };

  int kind = kGrid;
  float density = 0.05f;
  float edgeThreshold = 0.1f;
  float edgeSeparation = 0.02f;
  float lengthMultiplier = 1.0f;
  // Has no effect on the output.
  int lineColor = 0;
  KColor colour;
  // Set by Init: the multiplier in the pixels of the processed image.
  float drawLength = 1.0f;

  KEffectVectorVisualization();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  void F(int step, int thread, KImage* source, KImage* destination) override;
};
