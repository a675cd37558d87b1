/*
 * Two shape generators. One joins up to kPoints on-screen points with straight lines or a
 * Catmull-Rom spline. The other draws a spiral whose radius changes linearly with the angle, and
 * can zig-zag and smooth it. Each FShape builds one KShape and wraps it through GroupOf. For the
 * spiral, Init must run before FShape: it stores the signed angle step that Path reads, and it
 * returns false when KWorkBound rejects the step count.
 */
#include "KEffectConnect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KWorkBound.h"

namespace {
// The group of one list holding the shape, which is freed should memory run out on the way.
KShapeGroup* GroupOf(std::unique_ptr<KShape> shape) {
  // Ownership passes from the shape to the list, from the list to the group, and from the group to
  // the caller. Each unique_ptr is released only as its object is handed on.
  auto group = std::make_unique<KShapeGroup>();
  auto list = std::make_unique<KShapeList>();
  list->AddLast(shape.release());
  group->Add(list.release(), false);
  return group.release();
}
constexpr double kPi = 3.14159265358979323846;
}  // namespace

KEffectConnect::KEffectConnect() {
  parameters.AddChapter("Connect");
  parameters.AddButtons(&type, 0, "Type", KId("Type"), KPFL_Notify, "Linear", "Catmull-Rom", "[end]");
  parameters.AddSliderInt(&subdivision, 4, "Subdivision", KId("Subd"), KPFL_SoftMaximum | KPFL_Hidden, 1, 16);
  parameters.AddSliderInt(&pointCount, 4, "Number Of Points", KId("NumP"), KPFL_Notify, 2, kPoints);
  parameters.AddCheckbox(&close, false, "Close", KId("Clos"), 0, 1);
  for (int k = 0; k < kPoints; ++k) {
    labels[k] = KString(("Point " + std::to_string(k + 1)).c_str());
    // Default positions fill rows of nine at a spacing of 0.1, so k 10 starts at (0.2, 0.2). Only
    // the first four points are shown until AffectInputs reveals more.
    const KVector2 at(0.1f + 0.1f * float(k % 9), 0.1f + 0.1f * float(k / 9));
    // IDs run consecutively from Pos0, the same arithmetic AffectInputs uses to address each
    // point.
    parameters.AddPoint(&points[k], at, labels[k].Get(), KId("Pos0") + uint32_t(k),
                        KPFL_Viewer | (k < 4 ? 0u : uint32_t(KPFL_Hidden)), KPOT_Aspect);
  }
  ParametersAdd();
}

const char* KEffectConnect::Category() { return "Talvix\\Image"; }

const char* KEffectConnect::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Con";
    case KPN_Help: return "Connect points with lines or splines";
    default: return "Connect";
  }
}

KMessageList* KEffectConnect::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectImageShape::AffectInputs(id, value);
  // Only the point count and the type change visibility. Any other ID returns the base class's
  // list untouched, and that list may be null.
  if (id != KId("NumP") && id != KId("Type")) return messages;
  if (!messages) messages = new KMessageList;
  // A count of 6 shows Point 1 to Point 6 and hides the rest.
  if (id == KId("NumP")) {
    for (int k = 0; k < kPoints; ++k)
      messages->AddLast(new KMessage(KMT_Visible, KId("Pos0") + uint32_t(k), k < value.number ? 1.0f : 0.0f));
  } else {
    messages->AddLast(new KMessage(KMT_Visible, KId("Subd"), value.number == 1 ? 1.0f : 0.0f));
  }
  return messages;
}

KShapeGroup* KEffectConnect::FShape() {
  const int n = std::min(std::max(pointCount, 1), kPoints);
  auto shape = std::make_unique<KShape>();
  const KVector2* P = points;
  shape->MoveTo(P[0]);
  // An open spline reads P[2] and P[n-3] for its ends, so two or fewer points always take the
  // straight-line path.
  if (type != 1 || n <= 2) {
    for (int k = 1; k < n; ++k) shape->LineTo(P[k]);
    if (close) shape->Close();
    return GroupOf(std::move(shape));
  }
  const int sub = std::min(std::max(subdivision, 1), kMaxSubdivision);
  // c[k] = P_k for k = 1 .. n, with the ends added.
  std::vector<KVector2> c(size_t(n) + 3);
  for (int k = 1; k <= n; ++k) c[size_t(k)] = P[k - 1];
  int segments;
  if (close) {
    c[0] = P[n - 1];
    c[size_t(n) + 1] = P[0];
    c[size_t(n) + 2] = P[1];
    segments = n;
  } else {
    // The extrapolated ends keep the spacing even: P0 (0,0), P1 (1,0) and P2 (2,0) give c[0] =
    // (-1,0).
    c[0] = (5.0f * P[0] - 4.0f * P[1] + P[2]) * 0.5f;
    c[size_t(n) + 1] = (5.0f * P[n - 1] - 4.0f * P[n - 2] + P[n - 3]) * 0.5f;
    segments = n - 1;
  }
  // Segment s runs from c[s] to c[s + 1] and is sampled at t = m / sub for each m below sub, so
  // each segment's end arrives as the start of the next one.
  for (int s = 1; s <= segments; ++s)
    for (int m = 0; m < sub; ++m)
      shape->LineTo(KVector2::CatmullRom(c[size_t(s) - 1], c[size_t(s)], c[size_t(s) + 1], c[size_t(s) + 2],
                                         float(m) / float(sub)));
  if (close) {
    shape->Close();
  } else {
    // The last sample of the open curve stops at t = (sub - 1) / sub, so the final point is added
    // here.
    shape->LineTo(P[n - 1]);
  }
  return GroupOf(std::move(shape));
}

// ---------------------------------------------------------------- Spiral

KEffectSpiral::KEffectSpiral() {
  parameters.AddChapter("Spiral");
  parameters.AddSlider(&radiusStart, 0.1f, "RadiusStart", KId("RSta"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&radiusEnd, 0.3f, "RadiusEnd", KId("REnd"), KPFL_SoftMaximum, 0.0, 2.0);
  parameters.AddAngle(&angleStart, 0.0f, "Angle Start", KId("ASta"), 0x1000004, KAT_Radians);
  parameters.AddAngle(&angleEnd, 720.0f, "Angle End", KId("AEnd"), 0x1000004, KAT_Radians);
  parameters.AddSlider(&angleStep, 20.0f, "Angle Step", KId("ASte"), KPFL_SoftMaximum, 0.5, 90.0);
  parameters.AddButtons(&endType, 1, "Angle End Type", KId("AETy"), 0, "None", "Type 1", "Type 2", "[end]");
  parameters.AddCheckbox(&closeShape, false, "Close Shape", KId("ShCl"), 0, 1);
  parameters.AddSliderInt(&curveSubdivisions, 16, "Curve subdivisions", KId("Subd"), KPFL_SoftMaximum, 1, 32);
  parameters.AddButtons(&zigZagType, 0, "ZigZag Type", KId("ZZTy"), 0, "None", "By segment", "By distance", "[end]");
  parameters.AddSliderInt(&zigZagSteps, 3, "ZigZag Steps", KId("ZZSt"), KPFL_SoftMaximum, 1, 10);
  parameters.AddSlider(&zigZagDistance, 0.01f, "ZigZag Distance", KId("ZZDi"), KPFL_SoftMaximum, 0.001, 0.1);
  parameters.AddScrew(&zigZagOffset, 0.01f, "ZigZag Offset", KId("ZZOf"), KPFL_SoftMinimum | KPFL_SoftMaximum, -0.1,
                      0.1);
  parameters.AddScrew(&smooth, 1.0f, "Smooth", KId("Smoo"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddScrew(&smoothCurvature, 1.0f, "Smooth Curvature", KId("SmCu"), KPFL_SoftMinimum | KPFL_SoftMaximum,
                      0.0, 1.0);
  ParametersAdd();
}

const char* KEffectSpiral::Category() { return "Talvix\\Image"; }

const char* KEffectSpiral::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Spi";
    default: return "Spiral";
  }
}

bool KEffectSpiral::Init(KImage* source) {
  KEffectImageShape::Init(source);
  // The step is in radians and at least 0.001; a NaN step also gets 0.001, because the comparison
  // fails. Its sign follows the direction from the start angle to the end angle. For example, an
  // Angle Step of 20 gives about 0.349, or 18 steps across a range of 2π.
  double d = std::fabs(double(angleStep) * kPi / 180.0);
  if (!(d >= 0.001)) d = 0.001;
  step = float(angleEnd < angleStart ? -d : d);
  // Whole steps along the angle range: an angle typed at 1e9 asks for billions of them, an
  // infinite one for more than any bound. The input named is the angle farther from 0.
  const int64_t steps = KWorkBound::Count(std::fabs((double(angleEnd) - double(angleStart)) / d));
  const char* input = std::fabs(angleEnd) >= std::fabs(angleStart) ? "Angle End" : "Angle Start";
  if (!KWorkBound::Check(steps, kMaxSteps, "Spiral", input, "steps", stepFailure)) return false;
  return CheckOutlines("Spiral", "Shape Replicate", input, KWorkBound::Sum(steps, 2));
}

KShape* KEffectSpiral::Path() const {
  auto shape = std::make_unique<KShape>();
  const double a0 = angleStart, a1 = angleEnd, r0 = radiusStart, r1 = radiusEnd, d = step;
  const KVector2 C = center;
  // The rotation matrix by a applied to v.
  const auto rotate = [](const KVector2& v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return KVector2(float(c * v.x - s * v.y), float(s * v.x + c * v.y));
  };
  KVector2 v(float(r0 * std::cos(a0)), float(-r0 * std::sin(a0)));
  shape->MoveTo(C + v);
  const double n = d != 0.0 && std::isfinite(a1 - a0) ? (a1 - a0) / d : 0.0;
  // No whole step (equal angles): the radius does not change along the way.
  const double dr = n != 0.0 ? (r1 - r0) / n : 0.0;
  double r = r0;
  // Counted with an integer: a float counter stops advancing on wide ranges.
  const int64_t whole = n >= 1.0 ? int64_t(std::min(std::floor(n), double(kMaxSteps))) : 0;
  // The radius grows by dr on each step, so it reaches r1 after n steps: r0 0.1, r1 0.3 and n 4
  // give a dr of 0.05. SetLength puts the rotated vector at the new radius.
  for (int64_t i = 0; i < whole; ++i) {
    r += dr;
    v = rotate(v, d);
    v.SetLength(float(r));
    shape->LineTo(C + v);
  }
  // The remainder f of a step takes the path to the end angle. End type 1 uses r1 as the last
  // radius, and type 2 continues the ramp. This point is left out when the whole-step count was
  // capped at kMaxSteps.
  if ((endType == 1 || endType == 2) && whole < kMaxSteps) {
    const double f = std::fmod(n, 1.0);
    KVector2 e = rotate(v, f * d);
    e.SetLength(float(endType == 1 ? r1 : r + f * dr));
    shape->LineTo(C + e);
  }
  if (closeShape) shape->Close();
  return shape.release();
}

KShapeGroup* KEffectSpiral::FShape() {
  // Held, so that memory running out part-way frees what was made.
  std::unique_ptr<KShape> shape(Path());
  // A null result from ZigZagOf or SmoothOf keeps the shape as it was, and reset frees the shape
  // it replaces.
  if (zigZagType == 1 || zigZagType == 2) {
    KShape* zig = shape->ZigZagOf(ShapeZigZagType(zigZagType), zigZagOffset, zigZagSteps, zigZagDistance);
    if (zig) shape.reset(zig);
  }
  if (smooth != 0.0f) {
    KShape* smoothed = shape->SmoothOf(smooth, smoothCurvature);
    if (smoothed) shape.reset(smoothed);
  }
  return GroupOf(std::move(shape));
}
