#pragma once
// The "Worm" tool: a stroked path drawn like a turtle from up to 32 segments, each a straight run
// or a circular arc, optionally joined to an absolute position by a Bezier curve; the segment
// list can be repeated, written on, offset and replicated as parallel strokes. The worm's own
// inputs drive the shape base's placing, write-on, offset, replicas and pen.
#include "KEffectImageShape.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectWorm : public KEffectImageShape {
 public:
  static constexpr int kSegments = 32;
  // Path points one worm may hold: typed repeat counts past it fail the step with a message
  // (subdivisions past 4096 draw no differently and are held there).
  static constexpr int64_t kMaxPathPoints = 1 << 20;

  float globalLength = 1.0f;
  int subdivisions = 16;
  int repeat = 1;
  int types[kSegments] = {};
  // Declared only: segments are always defined by length and angle.
  int defineBy[kSegments] = {};
  KVector2 positions[kSegments];
  float lengths[kSegments] = {};
  float curves[kSegments] = {};
  float angles[kSegments] = {};
  KString labels[6][kSegments];

  KEffectWorm();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  KShapeGroup* FShape() override;
  // The turtle path from "Start" (a new shape).
  KShape* Path() const;
  // The points Path makes, as a saturating count.
  int64_t PathPoints() const;
};
