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
  lightAxis = KVector2(start.x - end.x, start.y - end.y);
  lightZ2 = lightZ * lightZ;
  if (type == kLight) {
    span = span2 = float(double(coneAngle) * kPi / 180.0);
    axisLength = std::sqrt(std::max(lightAxis * lightAxis + lightZ2, 1e-5f));
    // A margin well above float rounding keeps every pixel near the edge on the exact test.
    outsideCosine = span2 < float(kPi) ? float(std::cos(double(span2))) - 1e-4f : -2.0f;
  }
  spanDivisor = std::max(span, 1e-5f);
  rampDivisor = std::max(1.0f - startOffset, 1e-5f);
  fadeRadius = fadeDistance > 1e-5f ? 1.0f / fadeDistance - 1.0f : 0.0f;
  const int32_t s[4] = {startColor32.r, startColor32.g, startColor32.b, startColor32.a};
  const int32_t e[4] = {endColor32.r, endColor32.g, endColor32.b, endColor32.a};
  for (int c = 0; c < 4; ++c) {
    startCodes[c] = float(s[c]);
    endCodes[c] = float(e[c]);
    startLevels[c] = float(std::max(s[c], 0));
    endLevels[c] = float(std::max(e[c], 0));
  }
  gain = signedness > 0.5f ? 3.0f - 2.0f * signedness : 1.0f + 2.0f * signedness;
  offset32 = KTruncClamp(65535.0 * (1.0 - double(signedness)), -65535, 65535);
  return true;
}

namespace {

// Blend's work, inline: F runs it for every pixel. The ramp's divisions by a divisor of exactly 1
// are left out (they change no value).
inline void BlendAt(const KEffectGradient& g, const KVector2& p, float& f, float& m, bool& atStart, bool& atEnd) {
  atStart = atEnd = false;
  float v = 0.0f, D = 0.0f;
  switch (g.type) {
    case KEffectGradient::kRadial: {
      const KVector2 a = p - g.start;
      v = a * a;
      break;
    }
    case KEffectGradient::kLight: {
      const KVector2 a(p.x - g.end.x, p.y - g.end.y);
      D = std::sqrt(std::max(a * a + g.lightZ2, 1e-5f));
      const float c = std::min(std::max((a * g.lightAxis + g.lightZ2) / (D * g.axisLength), -1.0f), 1.0f);
      if (c < g.outsideCosine) {
        atEnd = true;
        f = 0.0f;
        m = g.endTransparency;
        return;
      }
      v = std::acos(c);
      break;
    }
    default:
      v = (p - g.start) * (g.end - g.start);
      break;
  }
  if (v > g.span2) {
    atEnd = true;
    f = 0.0f;
    m = g.endTransparency;
    return;
  }
  if (v < 0.0f) {
    atStart = true;
    f = 1.0f;
    m = g.startTransparency;
    return;
  }
  float d = v;
  if (g.type == KEffectGradient::kLinear) d = g.span == 0.0f ? 1e6f : v / g.span;
  else if (g.type == KEffectGradient::kRadial) d = std::sqrt(v);
  const float t = g.spanDivisor == 1.0f ? d : d / g.spanDivisor;
  f = g.rampDivisor == 1.0f ? 1.0f - t : (1.0f - t) / g.rampDivisor;
  // Start on End leaves no ramp: every pixel takes the end colour.
  if (g.type == KEffectGradient::kLinear) f = std::min(std::max(f, 0.0f), 1.0f);
  if (f > 1.0f) f = 1.0f;
  else if (g.midpoint != 0.5f) f = 2.0f * (1.0f - g.midpoint) * f + (2.0f * g.midpoint - 1.0f) * f * f;
  if (g.type == KEffectGradient::kLight) {
    if (g.fadeDistance > 1e-5f) f = D > g.fadeRadius ? 0.0f : f * (1.0f - D / g.fadeRadius);
    if (g.fadeAngle != 0.0f) f = f * (1.0f + g.fadeAngle * (g.lightZ / D - 1.0f));
  }
  m = f * g.startTransparency + (1.0f - f) * g.endTransparency;
}

// A value on the 0..65535 scale truncated into it; NaN gives 0.
inline uint32_t Code(float v) {
  v = v > 0.0f ? v : 0.0f;
  v = v < 65535.0f ? v : 65535.0f;
  return uint32_t(int32_t(v));
}

}  // namespace

void KEffectGradient::Blend(const KVector2& p, float& f, float& m, bool& atStart, bool& atEnd) const {
  BlendAt(*this, p, f, m, atStart, atEnd);
}

Dovado::Pixel KEffectGradient::F(Dovado::Pixel& in, KVector2& pos) {
  float f = 0.0f, m = 0.0f;
  bool atStart = false, atEnd = false;
  BlendAt(*this, pos, f, m, atStart, atEnd);
  float g[4];
  for (int c = 0; c < 4; ++c) {
    const float mixed = float(Code(f * startCodes[c] + (1.0f - f) * endCodes[c]));
    g[c] = atStart ? startLevels[c] : atEnd ? endLevels[c] : mixed;
  }
  const float x[4] = {float(in.R), float(in.G), float(in.B), float(in.A)};
  uint32_t r[4];
  const float o = 1.0f - m, scale = o * gain, level = float(offset32);
  if (combine == kAdd) {
    for (int c = 0; c < 4; ++c) r[c] = Code(x[c] + (g[c] - level) * scale);
  } else if (combine == kSubtract) {
    for (int c = 0; c < 4; ++c) r[c] = Code(x[c] - (g[c] - level) * scale);
  } else {
    for (int c = 0; c < 4; ++c) r[c] = Code(g[c] * o + x[c] * m);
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
  BlendAt(*this, pos, f, m, atStart, atEnd);
  const KColor g = atStart ? startColor : atEnd ? endColor : f * startColor + (1.0f - f) * endColor;
  const float gc[4] = {g.r, g.g, g.b, g.a};
  const float x[4] = {in.R, in.G, in.B, in.A};
  float r[4];
  const float o = 1.0f - m;
  const float offset = 1.0f - signedness;
  if (combine == kAdd) {
    for (int c = 0; c < 4; ++c) r[c] = x[c] + (gc[c] - offset) * o * gain;
  } else if (combine == kSubtract) {
    for (int c = 0; c < 4; ++c) r[c] = x[c] - (gc[c] - offset) * o * gain;
  } else {
    for (int c = 0; c < 4; ++c) r[c] = gc[c] * o + x[c] * m;
  }
  Dovado::FltPixel out = in;
  out.R = r[0];
  out.G = r[1];
  out.B = r[2];
  out.A = r[3];
  return out;
}
