#include "KEffectGradient.h"

#include <algorithm>
#include <cmath>

#include "KEffectMessages.h"

namespace {

constexpr uint32_t kType = KId("cTyp"), kCombine = KId("cCom"), kSigned = KId("sCom");
constexpr uint32_t kLightIds[] = {KId("sLiD"), KId("sLiC"), KId("sLiF"), KId("sLiA")};
constexpr double kPi = 3.14159265358979323846;

}  // namespace

KEffectGradient::KEffectGradient() {
  parameters.AddChapter("Gradient");
  parameters.AddButtons(&type, kLinear, "Type", kType, KPFL_Notify, "Linear", "Radial", "Light", "[end]");
  parameters.AddButtons(&combine, kMerge, "Combine", kCombine, KPFL_Notify, "Merge", "Add", "Subtract", "[end]");
  parameters.AddSlider(&signedness, 1.0f,
                       "Negative                   signed                   full", kSigned, 0, 0.0, 1.0);
  parameters.AddPoint(&start, KVector2(0.25f, 0.5f), "Start", KId("oSta"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddPoint(&end, KVector2(0.75f, 0.5f), "End", KId("oEnd"), KPFL_Viewer | KPFL_RelativePoint,
                      KPOT_Aspect);
  parameters.AddSlider(&startOffset, 0.0f, "Start offset", KId("sStO"), 0, 0.0, 1.0);
  parameters.AddSlider(&midpoint, 0.5f, "Midpoint", KId("GrMi"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&relative, false, "End relative to start position", KId("cRel"), 0, 1);
  parameters.AddSlider(&lightZ, 0.5f, "Light Z distance", kLightIds[0], 0, 0.0, 1.0);
  parameters.AddSlider(&coneAngle, 30.0f, "Light cone angle", kLightIds[1], 0, 0.0, 180.0);
  parameters.AddSlider(&fadeDistance, 0.0f, "Light fade with distance", kLightIds[2], 0, 0.0, 1.0);
  parameters.AddSlider(&fadeAngle, 0.0f, "Light fade with angle", kLightIds[3], 0, 0.0, 1.0);
  parameters.AddChapter("Colors");
  parameters.AddColor(&startColor, KColor(1, 1, 1, 1), "Start Color", KId("CSRd"), 0);
  parameters.AddSlider(&startTransparency, 0.0f, "Start Transparency", KId("sStT"), 0, 0.0, 1.0);
  parameters.AddColor(&endColor, KColor(0, 0, 0, 0), "End Color", KId("CERd"), 0);
  parameters.AddSlider(&endTransparency, 0.0f, "End Transparency", KId("sEnT"), 0, 0.0, 1.0);
}

const char* KEffectGradient::Category() { return "Talvix\\Image Position"; }

const char* KEffectGradient::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Gra";
    case KPN_Help:
      return "Creation of gradients: linear, radial and spotlight shapes can be created an combined with the "
             "background image";
    default: return "Gradient";
  }
}

KMessageList* KEffectGradient::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPosition::AffectInputs(id, value);
  const int v = value.number;
  if (id == kType) {
    for (uint32_t light : kLightIds) KShowInput(messages, light, v == kLight);
  } else if (id == kCombine) {
    KShowInput(messages, kSigned, v == kAdd || v == kSubtract);
  }
  return messages;
}

bool KEffectGradient::Init(KImage* source) {
  if (!KEffectPosition::Init(source)) return false;
  if (relative) end = end + start;
  startColor32 = startColor;
  endColor32 = endColor;
  const KVector2 d = end - start;
  span2 = d * d;
  span = std::sqrt(span2);
  if (type == kLight) {
    span = span2 = float(double(coneAngle) * kPi / 180.0);
    const KVector2 b(start.x - end.x, start.y - end.y);
    axisLength = std::sqrt(std::max(b * b + lightZ * lightZ, 1e-5f));
    // A margin well above float rounding keeps every pixel near the edge on the exact test.
    outsideCosine = span2 < float(kPi) ? float(std::cos(double(span2))) - 1e-4f : -2.0f;
  }
  gain = signedness > 0.5f ? 3.0f - 2.0f * signedness : 1.0f + 2.0f * signedness;
  offset32 = KTruncClamp(65535.0 * (1.0 - double(signedness)), -65535, 65535);
  return true;
}

void KEffectGradient::Blend(const KVector2& p, float& f, float& m, bool& atStart, bool& atEnd) const {
  atStart = atEnd = false;
  float v = 0.0f, D = 0.0f;
  switch (type) {
    case kRadial: {
      const KVector2 a = p - start;
      v = a * a;
      break;
    }
    case kLight: {
      const KVector2 a(p.x - end.x, p.y - end.y), b(start.x - end.x, start.y - end.y);
      const float z2 = lightZ * lightZ;
      D = std::sqrt(std::max(a * a + z2, 1e-5f));
      const float c = std::min(std::max((a * b + z2) / (D * axisLength), -1.0f), 1.0f);
      if (c < outsideCosine) {
        atEnd = true;
        f = 0.0f;
        m = endTransparency;
        return;
      }
      v = std::acos(c);
      break;
    }
    default:
      v = (p - start) * (end - start);
      break;
  }
  if (v > span2) {
    atEnd = true;
    f = 0.0f;
    m = endTransparency;
    return;
  }
  if (v < 0.0f) {
    atStart = true;
    f = 1.0f;
    m = startTransparency;
    return;
  }
  float d = v;
  if (type == kLinear) d = span == 0.0f ? 1e6f : v / span;
  else if (type == kRadial) d = std::sqrt(v);
  const float t = d / std::max(span, 1e-5f);
  f = (1.0f - t) / std::max(1.0f - startOffset, 1e-5f);
  // Start on End leaves no ramp: every pixel takes the end colour.
  if (type == kLinear) f = std::min(std::max(f, 0.0f), 1.0f);
  if (f > 1.0f) f = 1.0f;
  else if (midpoint != 0.5f) f = 2.0f * (1.0f - midpoint) * f + (2.0f * midpoint - 1.0f) * f * f;
  if (type == kLight) {
    if (fadeDistance > 1e-5f) {
      const float R = 1.0f / fadeDistance - 1.0f;
      f = D > R ? 0.0f : f * (1.0f - D / R);
    }
    if (fadeAngle != 0.0f) f = f * (1.0f + fadeAngle * (lightZ / D - 1.0f));
  }
  m = f * startTransparency + (1.0f - f) * endTransparency;
}

namespace {

// A value on the 0..65535 scale truncated into it; NaN gives 0.
inline uint32_t Code(float v) {
  if (!(v > 0.0f)) return 0u;
  if (v >= 65535.0f) return 65535u;
  return uint32_t(v);
}

}  // namespace

Dovado::Pixel KEffectGradient::F(Dovado::Pixel& in, KVector2& pos) {
  float f = 0.0f, m = 0.0f;
  bool atStart = false, atEnd = false;
  Blend(pos, f, m, atStart, atEnd);
  const int32_t s[4] = {startColor32.r, startColor32.g, startColor32.b, startColor32.a};
  const int32_t e[4] = {endColor32.r, endColor32.g, endColor32.b, endColor32.a};
  const uint32_t x[4] = {in.R, in.G, in.B, in.A};
  uint32_t r[4];
  const float o = 1.0f - m, scale = o * gain;
  for (int c = 0; c < 4; ++c) {
    float g;
    if (atStart) g = float(std::max(s[c], 0));
    else if (atEnd) g = float(std::max(e[c], 0));
    else g = float(Code(f * float(s[c]) + (1.0f - f) * float(e[c])));
    if (combine == kAdd) r[c] = Code(float(x[c]) + (g - float(offset32)) * scale);
    else if (combine == kSubtract) r[c] = Code(float(x[c]) - (g - float(offset32)) * scale);
    else r[c] = Code(g * o + float(x[c]) * m);
  }
  Dovado::Pixel out = in;
  out.R = r[0];
  out.G = r[1];
  out.B = r[2];
  out.A = r[3];
  return out;
}

Dovado::FltPixel KEffectGradient::F(Dovado::FltPixel& in, KVector2& pos) {
  float f = 0.0f, m = 0.0f;
  bool atStart = false, atEnd = false;
  Blend(pos, f, m, atStart, atEnd);
  const KColor g = atStart ? startColor : atEnd ? endColor : f * startColor + (1.0f - f) * endColor;
  const float gc[4] = {g.r, g.g, g.b, g.a};
  const float* const from[4] = {&in.R, &in.G, &in.B, &in.A};
  Dovado::FltPixel out = in;
  float* const to[4] = {&out.R, &out.G, &out.B, &out.A};
  const float o = 1.0f - m;
  const float offset = 1.0f - signedness;
  for (int c = 0; c < 4; ++c) {
    if (combine == kAdd) *to[c] = *from[c] + (gc[c] - offset) * o * gain;
    else if (combine == kSubtract) *to[c] = *from[c] - (gc[c] - offset) * o * gain;
    else *to[c] = gc[c] * o + *from[c] * m;
  }
  return out;
}
