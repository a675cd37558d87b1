#include "EffectsShape/KEffectShapeSpiralCreate.h"

#include <algorithm>
#include <cmath>

#include "KShapeGroup.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kMinStep = 0.001f;

// The direction at angle a: angles turn from +x toward -y, as the rotation matrices do.
KVector2 Direction(float a) { return KVector2(std::cos(a), -std::sin(a)); }

// Rotation by matrix drifts in length; every step is brought back to length 1.
KVector2 Unit(const KVector2& v) {
  const float length = v.Length();
  return length > 0.0f ? v * (1.0f / length) : v;
}

KVector2 Rotated(const KVector2& p, float a) {
  KMatrix3 r;
  r.Rotate(a);
  return r * p;
}

}  // namespace

KEffectShapeSpiralCreate::KEffectShapeSpiralCreate() {
  parameters.AddChapter("Shape Spiral");
  parameters.AddSlider(&radiusStart, 0.1f, "RadiusStart", KId("RSta"), 0x800, 0.0, 1.0);
  parameters.AddSlider(&radiusEnd, 0.3f, "RadiusEnd", KId("REnd"), 0x800, 0.0, 2.0);
  parameters.AddAngle(&angleStart, 0.0f, "Angle Start", KId("ASta"), 0x1000004, KAT_Radians);
  parameters.AddAngle(&angleEnd, 720.0f, "Angle End", KId("AEnd"), 0x1000004, KAT_Radians);
  parameters.AddSlider(&angleStep, 20.0f, "Angle Step", KId("ASte"), 0x800, 0.5, 90.0);
  parameters.AddButtons(&angleEndType, 1, "Angle End Type", KId("AETy"), 0, "None", "Type 1", "Type 2", "[end]");
  ParametersAddTransform();
  ParametersAddShading();
}

KShapeGroup* KEffectShapeSpiralCreate::FShape() {
  const float r0 = radiusStart, r1 = radiusEnd, a0 = angleStart, a1 = angleEnd;
  // Values no spiral can be made of give an empty group.
  if (!std::isfinite(r0) || !std::isfinite(r1) || !std::isfinite(a0) || !std::isfinite(a1) ||
      !std::isfinite(angleStep))
    return new KShapeGroup();
  float s = std::max(std::fabs(angleStep * kPi / 180.0f), kMinStep);
  if (a1 < a0) s = -s;
  float n = (a1 - a0) / s;
  if (std::fabs(n) > float(kMaxPoints)) {
    s = (a1 - a0) / float(kMaxPoints);
    n = float(kMaxPoints);
  }
  // Equal angles make no step: the radius then does not change along the way.
  const float dr = n > 0.0f ? (r1 - r0) / n : 0.0f;
  auto* shape = new KShape();
  // The direction is kept apart from the radius, so that a start radius of 0 keeps its angle.
  KVector2 direction = Direction(a0);
  float r = r0;
  shape->MoveTo(direction * r0);
  KMatrix3 rotation;
  rotation.Rotate(s);
  const int whole = n >= 1.0f ? int(std::floor(n)) : 0;
  for (int k = 1; k <= whole; ++k) {
    r += dr;
    direction = Unit(rotation * direction);
    shape->LineTo(direction * r);
  }
  if (angleEndType > 0) {
    const float f = std::fmod(n, 1.0f);
    const float length = angleEndType == 1 ? r1 : r + f * dr;
    shape->LineTo(Rotated(direction, s * f) * length);
  }
  auto* list = new KShapeList();
  list->AddLast(shape);
  return new KShapeGroup(list, false);
}
