#pragma once
// The parameter records of the shape operations. Each is a plain value that a tool owns and
// fills from its inputs; operations read a record and never keep it.
#include <cstdint>

#include "KRange.h"

class KShapeGroup;

// Shared by every record.
class KShapeEffectData {
 public:
  int64_t winding = -1;  // carried for the tools; the operations do not read it
  int32_t curvePrecision = 16;  // line samples per curve segment when an operation flattens
};

// Dash and dot pattern; also part of every pen.
class KShapeEffectDashDotData : public KShapeEffectData {
 public:
  static constexpr int kMaxDashes = 16;

  int32_t lineType = 0;  // 0 solid, 1 dashed, 2 dotted, 3 custom
  int32_t count = 3;     // dash and space pairs of the custom pattern, 1 to 16
  float scale = 1.0f;    // factor on every length
  float dashes[kMaxDashes] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  float spaces[kMaxDashes] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

// Duplicating copies only the properties; the layout fields are the tool's.
class KShapeEffectDuplicateData : public KShapeEffectData {
 public:
  int32_t type = 0;
  int32_t numberX = 1;
  int32_t numberY = 1;
  float spacingX = 0.0f;
  float spacingY = 0.0f;
};

class KShapeEffectKillData : public KShapeEffectData {
 public:
  bool byAngle = false;
  float angleMinimum = 0.0f;  // radians; the kept directions run from minimum to maximum,
  float angleMaximum = 0.0f;  // both shifted by the offset, modulo a full turn
  float angleOffset = 0.0f;
  bool byLength = false;
  float lengthMinimum = 0.0f;  // inclusive
  float lengthMaximum = 0.0f;
};

class KShapeEffectResampleData : public KShapeEffectData {
 public:
  bool keepEndPoints = false;       // an open contour keeps its first and last vertex
  bool keepOriginalPoints = false;  // the original vertices stay besides the samples
  float offset = 0.0f;              // distance along the contour of the first sample
  float distance = 0.11f;           // spacing of the samples; must be above 0
  float minimumAngle = 0.3490658f;  // radians; carried for the tools
};

class KShapeEffectWriteOnData : public KShapeEffectData {
 public:
  int32_t level = 0;  // how far the range is spread: 0 global, 1 shape, 2 element
  KRange range{0.0f, 1.0f};  // part of the length kept, as fractions
  float shift = 0.0f;        // added to both ends by the group-level operation
  bool wrap = true;          // the group-level operation wraps the shifted range around 0 .. 1

  // Spreads range over parts laid end to end: the part of length `part` starts `running` into
  // `total` (0 counts as 1), and gets the range remapped onto itself; running moves past it. A
  // part without length keeps the range as it is.
  static KRange Spread(const KRange& range, float& running, float part, float total) {
    if (!(part > 0.0f)) return range;
    const float t = total == 0.0f ? 1.0f : total;
    const float a = running / t;
    running += part;
    const float b = running / t - a;
    return KRange((range.low - a) / b, (range.high - a) / b);
  }
};

enum ShapeZigZagType : int32_t {
  SZZ_BySegment = 1,
  SZZ_ByDistance = 2,  // leaves the geometry as it is
};

enum ShapePresetType : int32_t {
  SPR_Cross = 0,
  SPR_Polygon = 1,
  SPR_Rectangle = 2,  // also every value not named here
  SPR_Polygon2 = 3,   // the same as SPR_Polygon
  SPR_Star = 4,
};

class KShapeEffectBooleanData : public KShapeEffectData {
 public:
  int32_t type = 0;      // 0 intersection, 1 union, 2 difference, 3 exclusive or
  int32_t fillType = 0;  // 1 non-zero, anything else even-odd; for both operands
  KShapeGroup* clip = nullptr;  // the second operand, not owned; must not be null
};

class KShapeEffectOffsetData : public KShapeEffectData {
 public:
  int32_t joinType = 0;  // 0 miter, 1 bevel, 2 round
  float offset = 0.0f;   // signed; positive to the right of the direction of travel
  int32_t joinPrecision = 8;  // steps for a half turn of a round join

  KShapeEffectOffsetData() = default;
  KShapeEffectOffsetData(float Offset, int JoinType, int JoinPrecision, int CurvePrecision)
      : joinType(JoinType), offset(Offset), joinPrecision(JoinPrecision) {
    curvePrecision = CurvePrecision;
  }
};

class KShapeEffectReplicateData : public KShapeEffectData {
 public:
  bool keepOriginal = true;
  int32_t number = 1;
  float offset = 0.1f;
  int32_t joinType = 0;
  int32_t sides = 0;  // 0 both, 1 inside, 2 outside
  int32_t joinPrecision = 8;
};

class KShapeEffectTriangulateData : public KShapeEffectData {
 public:
  int32_t type = 0;  // 0 triangulate, 1 no triangles
};
