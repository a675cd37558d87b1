#include "KEffectRemap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

KEffectRemap::KEffectRemap() {
  // The page bears the label "Shuffle".
  parameters.AddChapter("Shuffle");
  parameters.AddButtons(&input, kProbe, "Type Input", KId("Inpu"), KPFL_Notify, "Probe", "Spherical", "[end]");
  parameters.AddButtons(&output, kSpherical, "Type Output", KId("Outp"), KPFL_Notify, "Probe", "Spherical", "[end]");
  parameters.AddButtons(&rotationOrder, 0, "Rotation Order", KId("RotO"), 0, "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX",
                        "[end]");
  parameters.AddAngle(&angleX, 0.0f, "Angle X", KId("AngX"), 0, KAT_Radians);
  parameters.AddAngle(&angleY, 0.0f, "Angle Y", KId("AngY"), 0, KAT_Radians);
  parameters.AddAngle(&angleZ, 0.0f, "Angle Z", KId("AngZ"), 0, KAT_Radians);
}

const char* KEffectRemap::Category() { return "Talvix\\Image Warp"; }

const char* KEffectRemap::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "RMp";
    default: return "Remap";
  }
}

KMessageList* KEffectRemap::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Inpu") && id != KId("Outp")) return KEffectWarp::AffectInputs(id, value);
  (id == KId("Inpu") ? shownInput : shownOutput) = value.number;
  auto* messages = new KMessageList;
  const float rotating = shownInput == kSpherical && shownOutput == kProbe ? 1.0f : 0.0f;
  for (const uint32_t shown : {KId("RotO"), KId("AngX"), KId("AngY"), KId("AngZ")})
    messages->AddLast(new KMessage(KMT_Visible, shown, rotating));
  return messages;
}

bool KEffectRemap::Init(KImage* source) {
  KEffectWarp::Init(source);
  rotation.Identity();
  rotation.Rotate(angleX, angleY, angleZ, rotationOrder);
  return true;
}

// The destination is a probe: the direction the ball reflects at p, turned, as longitude and
// latitude. Outside the ball there is nothing.
bool KEffectRemap::ProbeFromSpherical(const KVector2& p, KVector2& q) const {
  // Angles from atan2: an arc cosine loses digits near 0 and pi, where the round trip between
  // the layouts would show it.
  const float r = p.Length();
  const float theta = r > 0.0f ? std::atan2(p.y, p.x) : 0.0f;
  if (r > 1.0f) return false;
  const float phi = 2.0f * std::asin(r);
  const KVector3 v(std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi));
  const KVector3 w = rotation * v;
  const float longitude = std::atan2(w.z, w.x);
  float x = longitude / -kPi + 0.5f;
  if (x > 1.0f) x -= 2.0f * std::ceil((x - 1.0f) / 2.0f);
  // A turned unit vector may reach a hair beyond 1.
  q.Set(x, 2.0f * std::asin(std::min(std::max(w.y, -1.0f), 1.0f)) / kPi);
  return true;
}

// The destination is a latitude-longitude image: the probe position that reflects the direction
// of p.
void KEffectRemap::SphericalFromProbe(const KVector2& p, KVector2& q) const {
  const float psi = std::sin(p.y * kPi / 2.0f);
  float a = p.x - 0.5f;
  if (a < 1.0f) a += 2.0f * std::ceil((1.0f - a) / 2.0f);
  const float l = -kPi * a;
  const float c = std::sqrt(std::max(1.0f - psi * psi, 0.0f));
  const float beta = std::acos(std::min(std::max(std::sin(l) * c, -1.0f), 1.0f));
  const float gamma = std::atan2(psi, std::cos(l) * c);
  const float radius = std::sin(beta / 2.0f);
  q.Set(radius * std::cos(gamma), radius * std::sin(gamma));
}

bool KEffectRemap::F(KVector2& s, const KVector2& x) {
  s = x;
  if (input == output) return true;
  const KVector2 p(2.0f * (x.x - 0.5f), 2.0f * (frameAspect * x.y - 0.5f));
  KVector2 q;
  if (input == kSpherical) {
    if (!ProbeFromSpherical(p, q)) return false;
  } else {
    SphericalFromProbe(p, q);
  }
  s.Set(q.x * 0.5f + 0.5f, (q.y * 0.5f + 0.5f) / frameAspect);
  return true;
}
