#pragma once
// The base of the image tools that draw the outlines of shapes they compute themselves onto a
// copy of their input: FShape supplies the group once a render, and every shape of its first
// list is drawn with the pen, optionally repositioned, written on, offset and replicated.
#include <cstdint>

#include "KEffectThreads.h"
#include "KRange.h"
#include "KStyle.h"
#include "KVector.h"

class KShape;
class KShapeGroup;

class KEffectImageShape : public KEffectThreads {
 public:
  float shapeOffset = 0.0f;
  float replicateOffset = 0.1f;
  int replicateCount = 1;
  bool reposition = false;
  KRange range{0.0f, 1.0f};
  KStyle style;
  KVector2 center;

  // Declares the chapters "Shape" and "Shading"; tools call it after their own parameters.
  void ParametersAdd();

  bool Init(KImage* source) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  // A new group owned by the caller, or null for nothing to draw.
  virtual KShapeGroup* FShape() { return nullptr; }

  // Outlines drawn: the shape and two a replica after the first. Replicas past kMaxReplicas, and
  // path points times outlines past kMaxOutlinePoints, fail the step with a message.
  static constexpr int kMaxReplicas = 256;
  static constexpr int64_t kMaxOutlinePoints = int64_t(1) << 22;

 protected:
  // For tools that know their path's point count in Init: checks the replicate count (the input
  // named replicateInput) and the points all outlines draw; fills stepFailure and gives false
  // past either bound.
  bool CheckOutlines(const char* tool, const char* replicateInput, const char* pathInput, int64_t pathPoints);

 private:
  // The outline of the shape, offset by `offset` first unless that is 0, scan-converted into a
  // channel of its own and composed over out.
  void DrawOutline(const KShape& shape, float offset, KImage* out);
};
