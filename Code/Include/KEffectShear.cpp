/*
 * Maps each destination point to a source point. Beyond a line through the pivot (or everywhere
 * with Shear all), points are sheared along and across an axis and divided by a size factor along
 * it. Init turns the inputs into the shear factors s1 and s2, the factor k and the axis normal,
 * and F applies them per point.
 */
#include "KEffectShear.h"

#include <cmath>

#include "KWarpMath.h"

KEffectShear::KEffectShear() {
  parameters.AddChapter("Shear");
  parameters.AddCheckbox(&shearAll, false, "Shear all", KId("SAll"), 0, 1);
  parameters.AddButtons(&inputType, kByValue, "Input Type", KId("Type"), KPFL_Notify, "By value", "By angle", "[end]");
  parameters.AddSlider(&shear, 1.0f, "Shear", KId("SVaX"), KPFL_SoftMinimum | KPFL_SoftMaximum, -2.0, 2.0);
  parameters.AddSlider(&shearAlong, 0.0f, "Shear Along Axis", KId("SVaY"), KPFL_SoftMinimum | KPFL_SoftMaximum, -2.0,
                       2.0);
  parameters.AddAngle(&shearAngle, 45.0f, "Shear Angle", KId("SAnX"), 0, KAT_Radians);
  parameters.AddAngle(&shearAngleAlong, 0.0f, "Shear Angle Along Axis", KId("SAnY"), 0, KAT_Radians);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_CentredAspect);
  parameters.AddPoint(&pivot, KVector2(0.5f, 0.25f), "Axis Pivot", KId("Pivo"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddAngle(&axisAngle, 90.0f, "Axis Angle", KId("Angl"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddSlider(&size, 1.0f, "Size Along Axis", KId("Size"), KPFL_SoftMaximum, 0.0, 10.0);
}

const char* KEffectShear::Category() { return "Talvix\\Image Warp"; }

const char* KEffectShear::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Shr";
    default: return "Shear";
  }
}

// Type shows the value sliders for By value and the angle sliders for By angle.
KMessageList* KEffectShear::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Type")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float byValue = value.number == kByValue ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("SVaX"), byValue));
  messages->AddLast(new KMessage(KMT_Visible, KId("SVaY"), byValue));
  messages->AddLast(new KMessage(KMT_Visible, KId("SAnX"), 1.0f - byValue));
  messages->AddLast(new KMessage(KMT_Visible, KId("SAnY"), 1.0f - byValue));
  return messages;
}

bool KEffectShear::Init(KImage* source) {
  KEffectWarp::Init(source);
  // By angle uses the tangent, so pi / 4 gives a factor of 1, the same as a shear value of 1.
  s1 = inputType == kByAngle ? std::tan(shearAngle) : shear;
  s2 = inputType == kByAngle ? std::tan(shearAngleAlong) : shearAlong;
  k = KWarpSize(size);
  normal.Set(std::cos(axisAngle), std::sin(axisAngle));
  return true;
}

bool KEffectShear::F(KVector2& s, const KVector2& x) {
  const KVector2 d = x - center - pivot;
  // Points where the normal and d make a right or wider angle, the line itself included, are only
  // offset by the centre. With zero shear and k = 1 the other branch gives d + pivot, which is the
  // same x - center, so the two parts meet on the line.
  if (!shearAll && !(normal * d > 0.0f)) {
    s = x - center;
    return true;
  }
  // Into the axis frame, shear and scale along the axis, and back.
  const KVector2 uv = KRotated(d, -axisAngle);
  const KVector2 sheared((uv.x + s2 * uv.y) / k, uv.y + s1 * uv.x);
  s = KRotated(sheared, axisAngle) + pivot;
  return true;
}
