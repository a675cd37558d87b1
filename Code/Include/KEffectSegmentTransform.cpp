/*
 * Warps each destination point back to a source point, cell by cell. The point's offset from its
 * cell's centre is divided by the scales and turned back by the angle, so each cell's content
 * appears turned and scaled about its own centre. Grid cells are sx by sy rectangles laid out
 * about Center, while Radial cells are cut in distance and angle about it.
 */
#include "KEffectSegmentTransform.h"

#include <cmath>

#include "KWarpMath.h"

namespace {

float Nearest(float v) { return std::floor(v + 0.5f); }

}  // namespace

KEffectSegmentTransform::KEffectSegmentTransform() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Segment Transform");
  parameters.AddButtons(&type, kGrid, "Type", KId("Type"), KPFL_Hidden, "Grid", "Radial", "[end]");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer | KPFL_MainInput,
                      KPOT_Aspect);
  parameters.AddCheckbox(&lockSize, true, "Lock Segment Size X/Y", KId("SSiL"), KPFL_Notify, 1);
  parameters.AddSlider(&sizeX, 0.1f, "Segment Size X", KId("SSiX"), soft, 0.0001, 0.5);
  parameters.AddSlider(&sizeY, 0.1f, "Segment Size Y", KId("SSiY"), soft, 0.0001, 0.5);
  parameters.GroupStart("Transformation", KId("tran"), 0);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("Angl"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddCheckbox(&lockScale, true, "Lock Scale X/Y", KId("ScaL"), KPFL_Notify, 1);
  parameters.AddSlider(&scaleX, 1.0f, "Scale X", KId("ScaX"), soft, 0.0001, 5.0);
  parameters.AddSlider(&scaleY, 1.0f, "Scale Y", KId("ScaY"), soft, 0.0001, 5.0);
  parameters.GroupEnd();
}

const char* KEffectSegmentTransform::Category() { return "Talvix\\Image Warp"; }

const char* KEffectSegmentTransform::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "SXf";
    default: return "Segment Transform";
  }
}

// For the two lock checkboxes, the Y slider is hidden while the box is checked, and the base class
// is not asked.
KMessageList* KEffectSegmentTransform::AffectInputs(unsigned id, KParameterValue& value) {
  const bool scale = id == KId("ScaL");
  if (!scale && id != KId("SSiL")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, scale ? KId("ScaY") : KId("SSiY"), value.number >= 1 ? 0.0f : 1.0f));
  return messages;
}

bool KEffectSegmentTransform::Init(KImage* source) {
  KEffectWarp::Init(source);
  // When locked, the Y size and Y scale simply repeat the X ones.
  sx = sizeX;
  sy = lockSize ? sizeX : sizeY;
  kx = scaleX;
  ky = lockScale ? scaleX : scaleY;
  return true;
}

// The cell transform: turned by the angle, scaled by the inverted scales. Sizes or scales typed
// as 0 give positions that are not finite, which the runner counts as no source.
KVector2 KEffectSegmentTransform::Cell(const KVector2& v) const { return KRotated(KVector2(v.x / kx, v.y / ky), -angle); }

bool KEffectSegmentTransform::F(KVector2& s, const KVector2& x) {
  const KVector2 p = x - center;
  if (type != kRadial) {
    // Nearest snaps to the closest cell centre. With sx = 0.1, p.x = 0.23 gives c.x = 0.2 and an
    // offset of 0.03; with kx = 2 and angle 0 that offset becomes 0.015, so s.x = center.x +
    // 0.215.
    const KVector2 c(sx * Nearest(p.x / sx), sy * Nearest(p.y / sy));
    s = center + c + Cell(p - c);
    return true;
  }
  float length = 0.0f;
  const float a = p.AngleLength(length);
  // The centre itself has no angle, so it maps to itself.
  if (!(length > 0.0f)) {
    s = x;
    return true;
  }
  // The angle-like part pairs with the length cell and the length with the angle cell.
  const float lc = sx * Nearest(length / sx), ac = sy * Nearest(a / sy);
  const KVector2 uv = Cell(KVector2(a - lc, length - ac));
  const float a2 = lc + uv.x, l2 = ac + uv.y;
  // Converts angle a2 and length l2 back to a point about the centre.
  s = center + KVector2(l2 * std::cos(a2), l2 * std::sin(a2));
  return true;
}
