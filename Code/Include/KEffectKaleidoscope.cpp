/*
 * Maps each output point to a source point. The view matrix places it relative to the centre, a
 * fold brings it into one wedge (Fancy, in polar form) or one equilateral triangle (Classic), and
 * the source matrix places that piece in the source region. Init derives the fold sizes and both
 * matrices from the parameters, and F relies on them.
 */
#include "KEffectKaleidoscope.h"

#include <cmath>

namespace {

// √3/2 is the height of an equilateral triangle per unit of side, so h is the triangle height for
// side r.
constexpr float kHalfRoot3 = 0.8660254f;

// Fold counts are whole numbers held in doubles; the absolute value makes −1 odd as well.
bool Odd(double count) { return std::fmod(std::fabs(count), 2.0) == 1.0; }

}  // namespace

KEffectKaleidoscope::KEffectKaleidoscope() {
  parameters.AddChapter("Kaleidoscope");
  parameters.AddButtons(&type, kClassic, "Type", KId("Type"), KPFL_Notify, "Classic", "Fancy", "[end]");
  parameters.AddSlider(&radius, 0.25f, "Radius", KId("Leng"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("Angl"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddAngle(&viewAngle, 45.0f, "View angle", KId("AngE"), 0, KAT_Radians);
  parameters.AddSlider(&size, 1.0f, "Size", KId("Size"), KPFL_SoftMaximum, 0.0, 2.0);
  parameters.AddCheckbox(&pingPongAngle, true, "Ping-Pong along angle", KId("AnPP"), 0, 1);
  parameters.AddCheckbox(&pingPongRadius, true, "Ping-Pong along radius", KId("RaPP"), 0, 1);
  parameters.AddChapter("Source");
  parameters.AddPoint(&sourceCenter, KVector2(0.6f, 0.5f), "Source center", KId("SoCe"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddAngle(&sourceAngle, 0.0f, "Source angle", KId("SoAn"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddSlider(&sourceSize, 1.0f, "Source size", KId("SoSi"), KPFL_SoftMaximum, 0.0, 2.0);
  // Rotations by 60 and 120 degrees, fixed here and used by FoldClassic.
  m60.Rotate(1.0471976f);
  m120.Rotate(2.0943952f);
}

const char* KEffectKaleidoscope::Category() { return "Talvix\\Image Warp"; }

const char* KEffectKaleidoscope::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Kal";
    default: return "Kaleidoscope";
  }
}

KMessageList* KEffectKaleidoscope::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Type")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float fancy = value.number == kFancy ? 1.0f : 0.0f;
  for (const uint32_t shown : {KId("AngE"), KId("AnPP"), KId("RaPP")})
    messages->AddLast(new KMessage(KMT_Visible, shown, fancy));
  return messages;
}

bool KEffectKaleidoscope::Init(KImage* source) {
  KEffectWarp::Init(source);
  r = radius;
  v = std::fabs(viewAngle);
  h = r * kHalfRoot3;
  hasRadius = r != 0.0f;
  view.Identity();
  view.Move(-center.x, -center.y);
  view.Rotate(angle);
  // A size of 0 or less leaves the view unscaled instead of dividing by it.
  if (size > 0.0f) view.Scale(1.0f / size);
  sourceMatrix.Identity();
  if (sourceSize > 0.0f) sourceMatrix.Scale(1.0f / sourceSize);
  sourceMatrix.Rotate(sourceAngle);
  sourceMatrix.Move(sourceCenter.x, sourceCenter.y);
  return true;
}

double KEffectKaleidoscope::Fold(float& value, float length) {
  if (!(length > 0.0f) || !std::isfinite(value)) return 0.0;
  const double l = length;
  double x = value, count = 0.0;
  // For example, 2.5 in a length of 1 becomes 0.5 with count −2, and −0.3 becomes 0.7 with count
  // 1; a value exactly at length stays.
  if (x > l) {
    const double k = std::ceil(x / l) - 1.0;
    x -= k * l;
    count = -k;
  } else if (x < 0.0) {
    const double k = std::ceil(-x / l);
    x += k * l;
    count = k;
  }
  // The division may land one step short or beyond at the very boundaries.
  if (x > l) {
    x -= l;
    count -= 1.0;
  } else if (x < 0.0) {
    x += l;
    count += 1.0;
  }
  // Far out, the double no longer holds the remainder: any place in the range will do there.
  value = float(std::fmin(std::fmax(x, 0.0), l));
  return count;
}

void KEffectKaleidoscope::FoldFancy(KVector2& p) const {
  float len = 0.0f;
  float theta = p.AngleLength(len);
  if (v > 0.0f) {
    // In odd wedges the angle is mirrored, so neighbouring wedges reflect each other; a view angle
    // of 0 collapses every point onto one ray.
    if (Odd(Fold(theta, v)) && pingPongAngle) theta = v - theta;
  } else {
    theta = 0.0f;
  }
  // The radius folds the same way, into rings of width r.
  if (hasRadius && Odd(Fold(len, r)) && pingPongRadius) len = r - len;
  p.Set(len * std::cos(theta), len * std::sin(theta));
}

void KEffectKaleidoscope::FoldClassic(KVector2& p) const {
  // Folds y into horizontal strips of height h and mirrors the odd strips.
  if (Odd(Fold(p.y, h))) p.y = h - p.y;
  // Shearing x by y/√3 aligns it with the slanted triangle edge, so folding x by r counts cells
  // across. The count modulo 3, kept in 0..2 for negative counts too, picks one of three
  // orientations, and upper picks which of the cell's two triangles the point is in.
  const float t = p.y / kHalfRoot3 / 2.0f;
  p.x -= t;
  const double folds = Fold(p.x, r);
  const int k = int(std::fmod(std::fmod(folds, 3.0) + 3.0, 3.0));
  const bool upper = p.y > (r - p.x) * kHalfRoot3;
  p.x += t;
  switch (k) {
    case 0:
      if (upper) {
        p.x -= r;
        p = m60 * p;
        p.x = r - p.x;
      }
      break;
    case 1:
      p.x -= r;
      p = m120 * p;
      if (upper) p.y = -p.y;
      break;
    default:
      if (upper) {
        p.x -= r / 2.0f;
        p.y = h - p.y;
      } else {
        p = m60 * p;
        p.x = r - p.x;
        p.y = -p.y;
      }
      break;
  }
}

bool KEffectKaleidoscope::F(KVector2& s, const KVector2& x) {
  KVector2 p = view * x;
  if (type == kFancy) FoldFancy(p);
  else if (hasRadius) FoldClassic(p);
  s = sourceMatrix * p;
  return true;
}
