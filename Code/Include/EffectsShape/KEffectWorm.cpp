/*
 * Builds the worm as a single turtle path and hands it to the shape base as a one-shape group. The
 * constructor registers the placing, segment and pen inputs. Init counts the points Path will emit
 * with PathPoints, passes that count to KWorkBound::Check against kMaxPathPoints and then to
 * CheckOutlines, and returns false if either fails. FShape then calls Path, which walks the
 * segments once per repeat from the Start point with the heading along +x.
 */
#include "EffectsShape/KEffectWorm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KWorkBound.h"

namespace {
KVector2 Rotate(const KVector2& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return KVector2(float(c * v.x - s * v.y), float(s * v.x + c * v.y));
}
// Far beyond the slider's 32: an arc of more pieces than this draws no differently.
constexpr int kMaxSubdivisions = 4096;
}  // namespace

KEffectWorm::KEffectWorm() {
  parameters.AddChapter("Worm");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Start", KId("Strt"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddCheckbox(&reposition, false, "Reposition around worm center", KId("Cent"), 0, 1);
  parameters.AddScrew(&globalLength, 1.0f, "Global Length", KId("GLen"), KPFL_SoftMaximum, 0.0, 3.0);
  parameters.AddScrew(&shapeOffset, 0.0f, "Offset", KId("Offs"), KPFL_SoftMinimum | KPFL_SoftMaximum, -0.1, 0.1);
  parameters.AddSliderInt(&subdivisions, 16, "Curve subdivisions", KId("Subd"), KPFL_SoftMaximum, 1, 32);
  parameters.AddSliderInt(&repeat, 1, "Repeat worm", KId("Rept"), KPFL_SoftMaximum, 1, 32);
  parameters.AddSliderInt(&replicateCount, 1, "Replicate worm", KId("Repl"), KPFL_SoftMaximum, 1, 32);
  parameters.AddScrew(&replicateOffset, 0.1f, "Replicate offset", KId("ReOf"), KPFL_SoftMinimum | KPFL_SoftMaximum,
                      -0.1, 0.1);
  parameters.AddRange(&range, KRange(0.0f, 1.0f), "Write Start", "Write End", KId("WriS"), KId("WriE"), 0, 0.0, 1.0);
  parameters.AddChapter("Curve");
  const char* const words[6] = {"Type", "Position", "Define By", "Length", "Angle", "Curve"};
  for (int k = 0; k < kSegments; ++k) {
    for (int w = 0; w < 6; ++w) labels[w][k] = KString((std::string(words[w]) + " " + std::to_string(k + 1)).c_str());
    // Segment k's ids are the base id plus k, so each of the 32 segments gets its own ids.
    const uint32_t n = uint32_t(k);
    parameters.AddButtons(&types[k], 0, labels[0][k].Get(), KId("Typ0") + n, KPFL_Notify, "Continue", "Absolute",
                          "[end]");
    parameters.AddPoint(&positions[k], KVector2(0.5f, 0.5f), labels[1][k].Get(), KId("Pos0") + n, KPFL_Viewer,
                        KPOT_Aspect);
    parameters.AddButtons(&defineBy[k], 0, labels[2][k].Get(), KId("Mod0") + n, KPFL_Notify, "Length", "Radius",
                          "[end]");
    // By default only the first two segments have a length, so a new worm draws two segments.
    parameters.AddSlider(&lengths[k], k < 2 ? 0.1f : 0.0f, labels[3][k].Get(), KId("Len0") + n, KPFL_SoftMaximum, 0.0,
                         1.0);
    parameters.AddAngle(&angles[k], k == 1 ? 45.0f : 0.0f, labels[4][k].Get(), KId("Cur0") + n, 0, KAT_Radians);
    parameters.AddAngle(&curves[k], 0.0f, labels[5][k].Get(), KId("Ang0") + n, k == 0 ? 0x1000004u : 0u,
                        KAT_Radians);
  }
  parameters.AddChapter("Shading");
  parameters.AddColor(&style.pen.color, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Pen Color", KId("PnCR"), 0);
  parameters.AddSlider(&style.channelPen.opacity, 1.0f, "Pen Opacity", KId("PnOp"), 0, 0.0, 1.0);
  parameters.AddSlider(&style.pen.thickness, 0.01f, "Pen Thickness", KId("PnTh"), KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddSlider(&style.pen.thicknessBias, 0.0f, "Pen Thickness Bias", KId("PnTB"),
                       KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
  parameters.AddButtons(&style.pen.joinType, 2, "Pen Join Type", KId("PeJT"), 0, "Miter", "Bevel", "Round", "[end]");
  parameters.AddButtons(&style.pen.endType, 0, "Pen End Type", KId("PeET"), 0, "Simple", "Round", "[end]");
  parameters.AddSlider(&style.pen.endRoundness, 1.0f, "Pen End Type Roundness", KId("PeER"), 0, 0.0, 1.0);
}

const char* KEffectWorm::Category() { return "Talvix\\Image"; }

const char* KEffectWorm::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Wrm";
    default: return "Worm";
  }
}

// Counts the same way Path does: one point for the MoveTo, then per repeat one per straight
// segment, sub per arc and one more per Absolute Bezier. With the defaults (two lengths of 0.1,
// angles 0 and non-zero, 16 subdivisions) a repeat gives 1 + 16 = 17 points, so the total is 18.
// The negated length test also skips NaN, as Path does.
int64_t KEffectWorm::PathPoints() const {
  const int sub = std::min(std::max(subdivisions, 1), kMaxSubdivisions);
  int64_t perRepeat = 0;
  for (int k = 0; k < kSegments; ++k) {
    if (!(lengths[k] > 0.0f)) continue;
    if (k > 0 && types[k] == 1) ++perRepeat;
    perRepeat += angles[k] == 0.0f ? 1 : sub;
  }
  return KWorkBound::Sum(1, KWorkBound::Product(std::max(repeat, 1), perRepeat));
}

bool KEffectWorm::Init(KImage* source) {
  KEffectImageShape::Init(source);
  const int64_t points = PathPoints();
  if (!KWorkBound::Check(points, kMaxPathPoints, "Worm", "Repeat worm", "path points", stepFailure)) return false;
  return CheckOutlines("Worm", "Replicate worm", "Repeat worm", points);
}

KShape* KEffectWorm::Path() const {
  auto* shape = new KShape;
  KVector2 P = center, D(1.0f, 0.0f);
  shape->MoveTo(P);
  const int sub = std::min(std::max(subdivisions, 1), kMaxSubdivisions);
  const int repeats = std::max(repeat, 1);
  int64_t points = 1;
  // The cap is checked only before each repetition, so the last repetition started may carry the
  // count past kMaxPathPoints.
  for (int rep = 0; rep < repeats && points < kMaxPathPoints; ++rep) {
    const int64_t before = points;
    for (int k = 0; k < kSegments; ++k) {
      // The heading before this segment's curve, kept as the Bezier's outgoing handle direction.
      const KVector2 previous = D;
      D = Rotate(D, curves[k]);
      // A segment without a positive length draws nothing, but it still turns the heading by its
      // curve and angle, so it steers every segment after it.
      if (!(lengths[k] > 0.0f)) {
        D = Rotate(D, angles[k]);
        continue;
      }
      // An Absolute segment resets the heading to +x turned by its curve. It then joins P to its
      // position with a cubic whose handles are half the chord long: from (0,0) to (0.2,0), d is
      // 0.1. The segment's own run starts at that position.
      if (k > 0 && types[k] == 1) {
        D = Rotate(KVector2(1.0f, 0.0f), curves[k]);
        const KVector2 Q = positions[k];
        const float d = 0.5f * (Q - P).Length();
        shape->BezierTo(P + previous * d, Q - D * d, Q);
        P = Q;
        ++points;
      }
      const float L = lengths[k] * globalLength;
      const float a = angles[k];
      if (a == 0.0f) {
        P = P + D.Normalize() * L;
        shape->LineTo(P);
        ++points;
        continue;
      }
      // r = L / a makes an arc of a radians span length L; for example, L 0.1 and a 0.5 give r
      // 0.2. N is the heading turned a quarter turn and scaled by r, which is the offset from the
      // centre C to P.
      const float r = L / a;
      const KVector2 N(-D.y * r, D.x * r), C = P - N;
      KVector2 V = N;
      // Each step rotates the original N by j·a/sub rather than the previous V, so rounding does
      // not accumulate and the last point sits at angle a.
      for (int j = 1; j <= sub; ++j) {
        V = Rotate(N, double(j) * a / sub);
        P = C + V;
        shape->LineTo(P);
      }
      points += sub;
      const float length = V.Length();
      // The new heading is perpendicular to the final radius and is reversed when a > 0. The
      // unnormalised branch covers a zero radius, as when globalLength is 0.
      D = length > 0.0f ? KVector2(-V.y / length, V.x / length) : KVector2(-V.y, V.x);
      if (a > 0.0f) D = KVector2(-D.x, -D.y);
    }
    // A repetition that draws nothing only turns the direction: the ones after it draw nothing
    // either.
    if (points == before) break;
  }
  return shape;
}

KShapeGroup* KEffectWorm::FShape() {
  auto* list = new KShapeList;
  list->AddLast(Path());
  return new KShapeGroup(list, false);
}
