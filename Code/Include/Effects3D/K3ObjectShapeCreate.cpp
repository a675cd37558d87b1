/*
 * Extrudes every contour list of a shape group into a solid along -z. K3ObjectShapeCreate first
 * checks the requested step and wall-vertex counts against fixed bounds. It then passes a copy of
 * the extrusion settings, carrying the shape group, to K3ObjectShapeExtrude. That class normalizes
 * the settings with Init and builds one solid per non-null list. Each list's solid gets tesselated
 * flat caps plus a skin swept through a ring profile: front bevel, straight wall, back bevel. Init
 * must run before ExtrudeList, because the profile loops divide by the step counts.
 */
#include "Effects3D/K3ObjectShapeCreate.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KShapeArray.h"
#include "KShapeArray3.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

namespace {

// A bevel parameter t in [0, 1] maps to an angle from 0 to this quarter turn.
constexpr float kHalfPi = 1.57079633f;
// Used for both components of the straight-bevel profile vectors, so the wall normal leans 45
// degrees between outward and along z.
constexpr float kRoot2 = 1.4142135f;

}  // namespace

// Order matters here. Zeroing comes before the lock, so a non-bevel edge stays flat. The clamp
// comes last, so a locked bevel can end up lower than it is wide: with depth 0.1 and width 0.08,
// the height becomes 0.05 and the width stays 0.08.
void K3ObjectShapeExtrudeData::Init() {
  extrudeSteps = std::max(1, extrudeSteps);
  bevelSteps = std::max(1, bevelSteps);
  if (edgeType != 1) bevelWidth = bevelHeight = 0.0f;
  if (bevelLock) bevelHeight = bevelWidth;
  bevelHeight = std::min(bevelHeight, depth * 0.5f);
}

// Mutates the caller's data through Init. Each list's solid is built as a temporary and passed to
// Add before that temporary leaves scope.
K3ObjectShapeExtrude::K3ObjectShapeExtrude(K3ObjectShapeExtrudeData& data) {
  data.Init();
  if (!data.shapeGroup) return;
  for (KShapeList* list : data.shapeGroup->lists) {
    if (!list) continue;
    K3ObjectShapeExtrude solid(data, *list);
    Add(&solid);
  }
}

K3ObjectShapeExtrude::K3ObjectShapeExtrude(const K3ObjectShapeExtrudeData& data, KShapeList& list) {
  ExtrudeList(list, data);
}

// Builds one list's solid in three steps: caps, then the ring profile (offsets give each ring's z,
// widths.z give each ring's outline offset, normals give the profile direction), then the skin.
void K3ObjectShapeExtrude::ExtrudeList(KShapeList& list, const K3ObjectShapeExtrudeData& data) {
  const float d = std::fabs(data.depth), h = data.bevelHeight, w = data.bevelWidth, r = data.bevelRoundness;
  const float a = std::fabs(r);
  const int n = data.bevelSteps, m = data.extrudeSteps;
  // The front cap lies at z = 0. The back matrix combines a move of -d along z with a z mirror.
  // With only a back cap, the front cap itself is moved. With both caps and nonzero depth, a
  // transformed copy is added. With both caps and zero depth, one cap stands for both.
  if (data.capFront || data.capBack) {
    AddTesselate(list);
    KMatrix4 back;
    back.Move(0.0f, 0.0f, -d).Scale(1.0f, 1.0f, -1.0f);
    if (!data.capFront) {
      VerticesTransform(back);
    } else if (data.capBack && data.depth != 0.0f) {
      std::unique_ptr<K3Object> copy(CopyOf());
      copy->VerticesTransform(back);
      Add(copy.get());
    }
  }
  // Zero depth yields caps only, with no walls.
  if (data.depth == 0.0f) return;
  KShapeArray3 offsets, widths;
  KShapeArray normals;
  // a = |roundness| blends a straight bevel (0) into a quarter-circle one (1). k shifts the
  // partially rounded normals.
  const float k = kRoot2 * (1.0f - a), q = kRoot2;
  const bool bevel = h > 0.0f || w > 0.0f;
  // Each case starts at offset 0 and width 0 (t = 0) and ends at offset -h and width w (t = 1);
  // only the curve between differs. For the partial cases, u + a covers the remaining share at t =
  // 1: u = 1 - a, plus a gives 1. Positive roundness bulges outward and negative roundness hollows
  // inward. Example with r = 0, h = 0.02, w = 0.01 at t = 0.5: z = -0.01, width 0.005.
  if (bevel) {
    for (int i = 0; i <= n; ++i) {
      const float t = float(i) / float(n), angle = t * kHalfPi, s = std::sin(angle), c = std::cos(angle);
      const float u = t * (1.0f - a);
      if (r == 0.0f) {
        offsets.Add(KVector3(0, 0, -h * t));
        widths.Add(KVector3(1, 1, w * t));
        normals.Add(KVector2(q, q));
      } else if (r > 0.0f && a == 1.0f) {
        offsets.Add(KVector3(0, 0, -h * (1.0f - c)));
        widths.Add(KVector3(1, 1, w * s));
        normals.Add(KVector2(s, c));
      } else if (r > 0.0f) {
        offsets.Add(KVector3(0, 0, -h * (u + (1.0f - c) * a)));
        widths.Add(KVector3(1, 1, w * (u + s * a)));
        normals.Add(KVector2(s * a + k, c * a + k));
      } else if (a == 1.0f) {
        offsets.Add(KVector3(0, 0, -h * s));
        widths.Add(KVector3(1, 1, w * (1.0f - c)));
        normals.Add(KVector2(c, s));
      } else {
        offsets.Add(KVector3(0, 0, -h * (u + s * a)));
        widths.Add(KVector3(1, 1, w * (u + (1.0f - c) * a)));
        normals.Add(KVector2(c * a + k, s * a + k));
      }
    }
  }
  // The wall runs from z = -h (j = 0) to z = h - d (j = m). Without a bevel, h = 0 and the wall
  // spans 0 to -d.
  for (int j = 0; j <= m; ++j) {
    offsets.Add(KVector3(0, 0, -h - float(j) * (d - 2.0f * h) / float(m)));
    widths.Add(KVector3(1, 1, w));
    normals.Add(KVector2(1, 0));
  }
  // The back bevel is always straight. It drops from h - d to -d while the outline offset shrinks
  // from w to 0.
  if (bevel) {
    for (int i = 0; i <= n; ++i) {
      const float t = float(i) / float(n);
      offsets.Add(KVector3(0, 0, (h - d) - t * h));
      widths.Add(KVector3(1, 1, w - t * w));
      normals.Add(KVector2(q, -q));
    }
  }
  KSkinUVData uv;
  uv.mode = data.uvSide;
  uv.range = KRange(0.0f, 1.0f);
  AddShapeSkin(list, offsets, widths, normals, data.normalsSmooth, data.normalsSmoothAngle, uv);
  // A negative depth is built toward -|depth| and then shifted by +|depth|, so the solid spans z
  // from 0 to |depth|.
  if (data.depth < 0.0f) VerticesTransform(KVector3(0.0f, 0.0f, -data.depth));
}

std::string K3ObjectShapeCreateCheck(const K3ObjectShapeCreateData& block) {
  const char* tool = "Shape Create 3D";
  std::string why;
  const K3ObjectShapeExtrudeData& e = block.extrusion;
  // The step bounds are checked even when there is no shape, so an excessive step count fails
  // regardless.
  const int64_t extrude = std::max<int64_t>(e.extrudeSteps, 1);
  // A bevel adds its steps on the front edge and on the back edge.
  const int64_t bevel = e.edgeType == 1 ? std::max<int64_t>(e.bevelSteps, 1) : 0;
  if (!KWorkBound::Check(extrude, kMaxShapeExtrudeSteps, tool, "Extrude Steps", "steps", why) ||
      !KWorkBound::Check(bevel, kMaxShapeExtrudeSteps, tool, "Bevel Steps", "steps", why))
    return why;
  if (!block.shape) return why;
  // Each step between two rings gives four vertices for every point of every contour.
  const int64_t steps = extrude + 2 * bevel + (bevel > 0 ? 2 : 0);
  const int64_t vertices = KWorkBound::Product(4 * steps, KShapePointCount(block.shape));
  KWorkBound::Check(vertices, kMaxShapeExtrudeVertices, tool, bevel > extrude ? "Bevel Steps" : "Extrude Steps",
                    "vertices", why);
  return why;
}

// Builds nothing without a shape or when the check fails. The extrusion settings are copied, so
// Init and the shape pointer never change the block.
K3ObjectShapeCreate::K3ObjectShapeCreate(const K3ObjectShapeCreateData& block) {
  if (!block.shape || !K3ObjectShapeCreateCheck(block).empty()) return;
  K3ObjectShapeExtrudeData extrusion = block.extrusion;
  extrusion.shapeGroup = block.shape;
  K3ObjectShapeExtrude solid(extrusion);
  Add(&solid);
}
