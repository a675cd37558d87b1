#pragma once
// The "Connect" tool: joins up to 32 on-screen points with straight lines or a Catmull-Rom curve,
// open or closed; the shape base places and strokes the path.
#include "KEffectImageShape.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectConnect : public KEffectImageShape {
 public:
  static constexpr int kPoints = 32;
  // Curve points a segment may hold; typed subdivisions beyond it are held to it.
  static constexpr int kMaxSubdivision = 4096;

  int type = 0;
  int subdivision = 4;
  bool close = false;
  int pointCount = 4;
  KVector2 points[kPoints];
  KString labels[kPoints];

  KEffectConnect();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  KShapeGroup* FShape() override;
};

// The "Spiral" tool: a spiral around the base's "Shape Center" from a start radius and angle to
// an end radius and angle in fixed angle steps, optionally zig-zagged and smoothed.
class KEffectSpiral : public KEffectImageShape {
 public:
  // Whole steps one spiral may take; wider typed angle ranges fail the step with a message.
  static constexpr int64_t kMaxSteps = 1 << 16;

  float radiusStart = 0.1f;
  float radiusEnd = 0.3f;
  float angleStart = 0.0f;
  float angleEnd = 0.0f;
  // Degrees as typed; the signed step in radians after Init.
  float angleStep = 20.0f;
  float step = 0.0f;
  int endType = 1;
  bool closeShape = false;
  int zigZagType = 0;
  int zigZagSteps = 3;
  float zigZagOffset = 0.01f;
  float zigZagDistance = 0.01f;
  float smooth = 1.0f;
  float smoothCurvature = 1.0f;
  // Declared only.
  int curveSubdivisions = 16;

  KEffectSpiral();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  KShapeGroup* FShape() override;
  // The path before zig-zag and smoothing (a new shape).
  KShape* Path() const;
};
