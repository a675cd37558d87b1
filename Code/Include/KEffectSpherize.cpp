/*
 * Works as a warp: F receives a destination point and returns the source point it takes. Points
 * inside the region about the centre are scaled toward or away from it along each axis by a factor
 * from the profile curve. Points outside the region keep their place. Init turns the parameters
 * into the radius, the two deformations and the round count that F reads.
 */
#include "KEffectSpherize.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

KEffectSpherize::KEffectSpherize() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Spherize");
  parameters.AddButtons(&type, kSphere, "Type", KId("BeTy"), 0, "Horizontal", "Vertical", "Sphere", "Rectangle",
                        "[end]");
  parameters.AddButtons(&algorithm, kSpherize, "Algorithm", KId("BeAl"), 0, "Spherize", "Soft in/out", "Smooth",
                        "Sinusoid", "[end]");
  parameters.AddSliderInt(&iterations, 2, "Iterations", KId("SpIt"), KPFL_SoftMaximum, 1, 5);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer | KPFL_MainInput,
                      KPOT_Aspect);
  parameters.AddSlider(&size, 1.0f, "Size", KId("SpRa"), KPFL_Ellipse | KPFL_SoftMaximum | KPFL_Viewer, 0.0, 1.0);
  parameters.AddCheckbox(&lock, true, "Lock horizontal/vertical", KId("SpLo"), KPFL_Notify, 1);
  parameters.AddSlider(&deformation, 0.5f, "Deformation", KId("SpDH"), soft, -1.0, 1.0);
  parameters.AddSlider(&deformationVertical, 0.5f, "Deformation vertical", KId("SpDV"), soft, -1.0, 1.0);
}

const char* KEffectSpherize::Category() { return "Talvix\\Image Warp"; }

const char* KEffectSpherize::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Sph";
    default: return "Spherize";
  }
}

KMessageList* KEffectSpherize::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("SpLo")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const bool locked = value.number >= 1;
  // Locking hides the vertical slider and renames the remaining one to cover both axes.
  messages->AddLast(new KMessage(KMT_Visible, KId("SpDV"), locked ? 0.0f : 1.0f));
  messages->AddLast(new KMessage(KMT_Name, KId("SpDH"), locked ? "Deformation" : "Deformation horizontal"));
  return messages;
}

bool KEffectSpherize::Init(KImage* source) {
  KEffectWarp::Init(source);
  rho = size * 0.5f;
  dh = deformation;
  dv = lock ? deformation : deformationVertical;
  rounds = std::min(std::max(iterations, 0), kMaxIterations);
  // Nothing to deform: the runner copies the image without asking F.
  return dh != 0.0f || dv != 0.0f;
}

float KEffectSpherize::Profile(int algorithm, float t, int n) {
  const float t0 = t;
  for (int i = 0; i < n; ++i) {
    float next;
    switch (algorithm) {
      // Soft multiplies by the start value each round, so t 0.5 with two rounds gives 0.125. Every
      // profile leaves 0 and 1 unchanged, and the early stop catches those values.
      case kSoft: next = t * t0; break;
      case kSmooth: next = std::sin(t * kPi / 2.0f); break;
      case kSinusoid: next = 2.0f * std::asin(t) / kPi; break;
      // Spherize: t 0.6 becomes 0.2 after one round.
      default: next = 1.0f - std::sqrt(1.0f - t * t); break;
    }
    if (next == t) break;
    t = next;
  }
  return t;
}

bool KEffectSpherize::F(KVector2& s, const KVector2& x) {
  s = x;
  const KVector2 d = x - center;
  const float ax = std::fabs(d.x), ay = std::fabs(d.y);
  KVector2 t;
  if (type == kRectangle) {
    // Outside the square, band or circle, a point is its own source; Horizontal measures only x,
    // so its region is a vertical band.
    if (ax >= rho || ay >= rho) return true;
    t.Set(ax / rho, ay / rho);
  } else {
    const float m = type == kHorizontal ? ax : (type == kVertical ? ay : d.Length());
    if (m >= rho) return true;
    t.Set(m / rho, m / rho);
  }
  t.Set(Profile(algorithm, t.x, rounds), Profile(algorithm, t.y, rounds));
  // The factor dh t + 1 - dh equals 1 at the rim, so the edge joins the untouched outside, and 1 -
  // dh at the centre. Example: Spherize, two rounds, dh 0.5, a point halfway out: t 0.5 becomes
  // about 0.009, the factor about 0.505, and the source sits half as far out, which magnifies the
  // image. A negative dh gives factors above 1 and pinches instead.
  s.x = center.x + d.x * (dh * t.x + 1.0f - dh);
  s.y = center.y + d.y * (dv * t.y + 1.0f - dv);
  return true;
}
