/*
 * Works out, for each pixel, how far along a linear, radial or spot-light gradient it lies, and
 * mixes the gradient's colour into the pixel by merging, adding or subtracting. Init turns the
 * settings into per-pixel constants, and everything after it only reads them. BlendAt and Ramp
 * give the start colour's weight f, the transparency m and whether the pixel is before, on or past
 * the ramp; MixCodes and MixColour turn that into 16-bit codes or float colours. F handles one
 * pixel at a time. FRun handles runs of up to kRun pixels, computing the light's cosines and ramps
 * four at a time where SSE2 is available.
 */
#include "KEffectGradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KArcCosine.h"
#include "KEffectMessages.h"

namespace {

// AffectInputs compares incoming ids against these: the Type buttons, the Combine buttons and the
// signedness slider share them with the constructor.
constexpr uint32_t kType = KId("cTyp"), kCombine = KId("cCom"), kSigned = KId("sCom");
// The four light sliders in constructor order (Z distance, cone angle, distance fade, angle fade);
// AffectInputs shows or hides all four together.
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
  // Picking Light shows the four light sliders and picking another type hides them; the signedness
  // slider shows only for Add and Subtract, the only combines that read gain and offset32.
  if (id == kType) {
    for (uint32_t light : kLightIds) KShowInput(messages, light, v == kLight);
  } else if (id == kCombine) {
    KShowInput(messages, kSigned, v == kAdd || v == kSubtract);
  }
  return messages;
}

bool KEffectGradient::Init(KImage* source) {
  if (!KEffectPosition::Init(source)) return false;
  // With "End relative to start position" the End point is an offset from Start, so from here on
  // end holds the absolute position.
  if (relative) end = end + start;
  startColor32 = startColor;
  endColor32 = endColor;
  // For Linear and Radial, span2 is the squared distance from start to end and span the distance;
  // Ramp compares v with span2.
  const KVector2 d = end - start;
  span2 = d * d;
  span = std::sqrt(span2);
  // The light hangs lightZ above end and points at start; this is its axis in the image plane.
  lightAxis = KVector2(start.x - end.x, start.y - end.y);
  lightZ2 = lightZ * lightZ;
  if (type == kLight) {
    // For Light, both hold the cone angle in radians, because Ramp compares the angle from the
    // axis with span2 and divides it by span: 30 degrees gives about 0.5236.
    span = span2 = float(double(coneAngle) * kPi / 180.0);
    // The 3D length of the axis (start - end, lightZ), floored so LightCosine never divides by
    // zero.
    axisLength = std::sqrt(std::max(lightAxis * lightAxis + lightZ2, 1e-5f));
    // A margin well above float rounding keeps every pixel near the edge on the exact test.
    outsideCosine = span2 < float(kPi) ? float(std::cos(double(span2))) - 1e-4f : -2.0f;
  }
  // Floored so a Start on End (span 0) gives no division by zero.
  spanDivisor = std::max(span, 1e-5f);
  // The start offset holds the start colour longer: with offset 0.5 the divisor is 0.5 and f = 2(1
  // - t), so f stays at 1 for the first half of the ramp.
  rampDivisor = std::max(1.0f - startOffset, 1e-5f);
  // The distance fade reaches zero at this radius: fade 0.5 gives 1, fade 0.25 gives 3; a fade of
  // zero keeps the radius at 0 and Ramp skips the fade.
  fadeRadius = fadeDistance > 1e-5f ? 1.0f / fadeDistance - 1.0f : 0.0f;
  const int32_t s[4] = {startColor32.r, startColor32.g, startColor32.b, startColor32.a};
  const int32_t e[4] = {endColor32.r, endColor32.g, endColor32.b, endColor32.a};
  for (int c = 0; c < 4; ++c) {
    startCodes[c] = float(s[c]);
    endCodes[c] = float(e[c]);
    // Codes keep negative channels for the ramp's blend; levels, used at the ends, are floored at
    // 0 as CodeLevel would floor them.
    startLevels[c] = float(std::max(s[c], 0));
    endLevels[c] = float(std::max(e[c], 0));
  }
  // Gain is 1 at signedness 0 and 1 and peaks at 2 at 0.5, where the offset puts mid-grey at no
  // change, so the shift still spans the full range both ways.
  gain = signedness > 0.5f ? 3.0f - 2.0f * signedness : 1.0f + 2.0f * signedness;
  // The code that Add and Subtract treat as zero: 0 at signedness 1 (only brightens when adding),
  // 65535 at 0 (only darkens), about half at 0.5.
  offset32 = KTruncClamp(65535.0 * (1.0 - double(signedness)), -65535, 65535);
  return true;
}

namespace {

// The three ways a pixel lies on the gradient: on the ramp, before it (the start colour) or past it
// (the end colour).
enum Where : uint8_t { kOnRamp = 0, kAtStart = 1, kAtEnd = 2 };

// The light's cosine c at p and the distance D from the light.
inline float LightCosine(const KEffectGradient& g, const KVector2& p, float& D) {
  // Cosine between the light's rays to p and to start: 3D vectors (p - end, -lightZ) and (start -
  // end, -lightZ), whose dot product is a·axis + lightZ². D is the ray's length to p.
  const KVector2 a(p.x - g.end.x, p.y - g.end.y);
  D = std::sqrt(std::max(a * a + g.lightZ2, 1e-5f));
  return std::min(std::max((a * g.lightAxis + g.lightZ2) / (D * g.axisLength), -1.0f), 1.0f);
}

// From the value v along the gradient (and the light's distance D): f of the start colour and the
// transparency m. The ramp's divisions by a divisor of exactly 1 are left out (they change no value).
inline Where Ramp(const KEffectGradient& g, float v, float D, float& f, float& m) {
  // v is measured so that span2 marks the ramp's end for every type: the projection for Linear,
  // the squared radius for Radial, the angle for Light.
  if (v > g.span2) {
    f = 0.0f;
    m = g.endTransparency;
    return kAtEnd;
  }
  // Only a Linear projection can be negative, for pixels behind start.
  if (v < 0.0f) {
    f = 1.0f;
    m = g.startTransparency;
    return kAtStart;
  }
  float d = v;
  // The projection over span is the distance along the line; a second division by spanDivisor
  // gives the fraction. With start (0,0) and end (2,0), p (1,0) has v 2, d 1, t 0.5 and f 0.5.
  if (g.type == KEffectGradient::kLinear) d = g.span == 0.0f ? 1e6f : v / g.span;
  else if (g.type == KEffectGradient::kRadial) d = std::sqrt(v);
  const float t = g.spanDivisor == 1.0f ? d : d / g.spanDivisor;
  f = g.rampDivisor == 1.0f ? 1.0f - t : (1.0f - t) / g.rampDivisor;
  // Start on End leaves no ramp: every pixel takes the end colour. Only the lower end is held
  // here: from 1 on the start colour is held below, without the midpoint's curve, whose float
  // rounding would take the ramp's own start (f exactly 1) a code below the start colour.
  if (g.type == KEffectGradient::kLinear) f = std::max(f, 0.0f);
  if (f >= 1.0f) f = 1.0f;
  else if (g.midpoint != 0.5f) f = 2.0f * (1.0f - g.midpoint) * f + (2.0f * g.midpoint - 1.0f) * f * f;
  if (g.type == KEffectGradient::kLight) {
    // The distance fade is linear down to zero at fadeRadius; past it the light gives the end
    // colour's weight.
    if (g.fadeDistance > 1e-5f) f = D > g.fadeRadius ? 0.0f : f * (1.0f - D / g.fadeRadius);
    // lightZ / D is 1 straight under the light and falls toward 0 further away, so fadeAngle
    // darkens pixels seen at a slant.
    if (g.fadeAngle != 0.0f) f = f * (1.0f + g.fadeAngle * (g.lightZ / D - 1.0f));
  }
  // Transparency follows the same weight, after the curve and fades.
  m = f * g.startTransparency + (1.0f - f) * g.endTransparency;
  return kOnRamp;
}

// A pixel outside the cone takes the end colour with the end transparency, just as one past the
// ramp does.
inline Where OutsideTheCone(const KEffectGradient& g, float& f, float& m) {
  f = 0.0f;
  m = g.endTransparency;
  return kAtEnd;
}

// Blend's work, inline: F runs it for every pixel.
inline Where BlendAt(const KEffectGradient& g, const KVector2& p, float& f, float& m) {
  float v = 0.0f, D = 0.0f;
  switch (g.type) {
    case KEffectGradient::kRadial: {
      const KVector2 a = p - g.start;
      v = a * a;
      break;
    }
    case KEffectGradient::kLight: {
      const float c = LightCosine(g, p, D);
      if (c < g.outsideCosine) return OutsideTheCone(g, f, m);
      v = std::acos(c);
      break;
    }
    default:
      // Projection of p - start on the start-to-end direction: 0 at start and span2 at end.
      v = (p - g.start) * (g.end - g.start);
      break;
  }
  return Ramp(g, v, D, f, m);
}

// The most pixels a run works through at once.
constexpr int kRun = 256;

#if defined(__SSE2__)
// Takes yes in lanes where the comparison mask is all ones and no where it is all zeros.
inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The light's cosines c and distances D of four positions, each step as LightCosine takes it:
// max(x, k) as k > x ? k : x and min(x, k) as k < x ? k : x keep the order of std::max and
// std::min.
inline void LightCosines(const KEffectGradient& g, const KVector2* p, float* c, float* D) {
  // Each load takes two positions as x, y, x, y; the shuffles below gather the four x values and
  // then the four y values.
  const __m128 p01 = _mm_loadu_ps(&p[0].x), p23 = _mm_loadu_ps(&p[2].x);
  const __m128 ax = _mm_sub_ps(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_ps(g.end.x));
  const __m128 ay = _mm_sub_ps(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)), _mm_set1_ps(g.end.y));
  const __m128 z2 = _mm_set1_ps(g.lightZ2);
  const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, ax), _mm_mul_ps(ay, ay)), z2);
  const __m128 d = _mm_sqrt_ps(_mm_max_ps(_mm_set1_ps(1e-5f), squared));
  const __m128 along = _mm_add_ps(
      _mm_add_ps(_mm_mul_ps(ax, _mm_set1_ps(g.lightAxis.x)), _mm_mul_ps(ay, _mm_set1_ps(g.lightAxis.y))), z2);
  const __m128 cosine = _mm_div_ps(along, _mm_mul_ps(d, _mm_set1_ps(g.axisLength)));
  _mm_storeu_ps(D, d);
  _mm_storeu_ps(c, _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(-1.0f), cosine)));
}

// Ramp of the light for four pixels (cosines c, arc cosines v, distances D), each step as Ramp
// takes it, the branches as selections.
inline void LightRamps(const KEffectGradient& g, const float* c, const float* v, const float* D, float* f, float* m,
                       Where* where) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 cv = _mm_loadu_ps(c), vv = _mm_loadu_ps(v), dv = _mm_loadu_ps(D);
  // A lane is past the ramp if it is outside the cone or beyond the cone angle, as in BlendAt and
  // Ramp; being past the end wins over being at the start.
  const __m128 atEnd = _mm_or_ps(_mm_cmplt_ps(cv, _mm_set1_ps(g.outsideCosine)), _mm_cmpgt_ps(vv, _mm_set1_ps(g.span2)));
  // An arc cosine is never negative, so this lane only mirrors Ramp's test.
  const __m128 atStart = _mm_andnot_ps(atEnd, _mm_cmplt_ps(vv, zero));
  const __m128 t = g.spanDivisor == 1.0f ? vv : _mm_div_ps(vv, _mm_set1_ps(g.spanDivisor));
  __m128 fv = _mm_sub_ps(one, t);
  if (g.rampDivisor != 1.0f) fv = _mm_div_ps(fv, _mm_set1_ps(g.rampDivisor));
  __m128 curved = fv;
  if (g.midpoint != 0.5f) {
    const __m128 a = _mm_set1_ps(2.0f * (1.0f - g.midpoint)), b = _mm_set1_ps(2.0f * g.midpoint - 1.0f);
    curved = _mm_add_ps(_mm_mul_ps(a, fv), _mm_mul_ps(_mm_mul_ps(b, fv), fv));
  }
  // Weights of 1 or more stay at exactly 1 and are not curved, as in Ramp.
  fv = Select(_mm_cmpge_ps(fv, one), one, curved);
  if (g.fadeDistance > 1e-5f) {
    const __m128 radius = _mm_set1_ps(g.fadeRadius);
    fv = Select(_mm_cmpgt_ps(dv, radius), zero, _mm_mul_ps(fv, _mm_sub_ps(one, _mm_div_ps(dv, radius))));
  }
  if (g.fadeAngle != 0.0f) {
    const __m128 lean = _mm_sub_ps(_mm_div_ps(_mm_set1_ps(g.lightZ), dv), one);
    fv = _mm_mul_ps(fv, _mm_add_ps(one, _mm_mul_ps(_mm_set1_ps(g.fadeAngle), lean)));
  }
  const __m128 startT = _mm_set1_ps(g.startTransparency), endT = _mm_set1_ps(g.endTransparency);
  const __m128 mv = _mm_add_ps(_mm_mul_ps(fv, startT), _mm_mul_ps(_mm_sub_ps(one, fv), endT));
  // Lanes at an end are overwritten with the fixed weights and transparencies after the whole ramp
  // has been computed for all four.
  _mm_storeu_ps(f, Select(atEnd, zero, Select(atStart, one, fv)));
  _mm_storeu_ps(m, Select(atEnd, endT, Select(atStart, startT, mv)));
  const int ends = _mm_movemask_ps(atEnd), starts = _mm_movemask_ps(atStart);
  // Turns the two masks' sign bits into the per-pixel Where, with end taking priority.
  for (int k = 0; k < 4; ++k) where[k] = ends >> k & 1 ? kAtEnd : starts >> k & 1 ? kAtStart : kOnRamp;
}
#endif

// Blend for a run of positions (count at most kRun). The light goes in steps over the whole run:
// its cosines, the arc cosines, then the ramps, so that the work of neighbouring pixels overlaps
// rather than wait on one long chain a pixel, and all but the arc cosines four at a time.
void BlendRun(const KEffectGradient& g, const KVector2* positions, int count, float* f, float* m, Where* where) {
  // Linear and radial need no arc cosine, so they go pixel by pixel.
  if (g.type != KEffectGradient::kLight) {
    for (int i = 0; i < count; ++i) where[i] = BlendAt(g, positions[i], f[i], m[i]);
    return;
  }
  // Scratch space for one run: count must not exceed kRun, which RunCodes and RunColours make sure
  // of.
  float c[kRun], D[kRun], v[kRun];
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) LightCosines(g, positions + i, c + i, D + i);
#endif
  for (; i < count; ++i) c[i] = LightCosine(g, positions[i], D[i]);
  // Outside the cone the arc cosine is not needed.
  i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    // "Not less than" is also true for NaN, so a group is skipped only if all four pixels are
    // surely outside the cone.
    if (_mm_movemask_ps(_mm_cmpnlt_ps(_mm_loadu_ps(c + i), _mm_set1_ps(g.outsideCosine))) != 0) {
      KArcCosines(c + i, v + i);
    } else {
      _mm_storeu_ps(v + i, _mm_setzero_ps());
    }
  }
#endif
  // Pixels left over when count is not a multiple of four take the same steps one at a time.
  for (; i < count; ++i) v[i] = c[i] < g.outsideCosine ? 0.0f : std::acos(c[i]);
  i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    if (_mm_movemask_ps(_mm_cmpnlt_ps(_mm_loadu_ps(c + i), _mm_set1_ps(g.outsideCosine))) != 0) {
      LightRamps(g, c + i, v + i, D + i, f + i, m + i, where + i);
    } else {
      // The whole group lies outside the cone, so the ramp is not computed for it.
      for (int k = 0; k < 4; ++k) where[i + k] = OutsideTheCone(g, f[i + k], m[i + k]);
    }
  }
#endif
  for (; i < count; ++i) {
    if (c[i] < g.outsideCosine) where[i] = OutsideTheCone(g, f[i], m[i]);
    else where[i] = Ramp(g, v[i], D[i], f[i], m[i]);
  }
}

}  // namespace

// The same result as the per-pixel path, given as two flags; both are false on the ramp.
void KEffectGradient::Blend(const KVector2& p, float& f, float& m, bool& atStart, bool& atEnd) const {
  const Where where = BlendAt(*this, p, f, m);
  atStart = where == kAtStart;
  atEnd = where == kAtEnd;
}

namespace {

// Code as a float (a whole number from 0 to 65535).
inline float CodeLevel(float v) {
  // Clamps to 0..65535 and truncates: -3 gives 0, 12.7 gives 12, 70000 gives 65535, and NaN fails
  // both tests and gives 0.
  v = v > 0.0f ? v : 0.0f;
  v = v < 65535.0f ? v : 65535.0f;
  return float(int32_t(v));
}

// The integer codes of one pixel x (four channels as floats) under the gradient at (f, m), as
// floats (whole numbers from 0 to 65535).
template <int Combine>
inline void MixCodes(const KEffectGradient& g, float f, float m, Where where, const float x[4], float r[4]) {
  float mixed[4];
  // Blended from the unfloored codes and only then clamped; the ends skip this and use the floored
  // levels.
  for (int c = 0; c < 4; ++c) mixed[c] = CodeLevel(f * g.startCodes[c] + (1.0f - f) * g.endCodes[c]);
  const float* level = where == kAtStart ? g.startLevels : where == kAtEnd ? g.endLevels : mixed;
  // Merge uses o = 1 - m as the gradient's share; Add and Subtract shift by (level - offset) times
  // o times gain. At signedness 1 and m 0, adding a level of 1000 raises each channel by 1000.
  const float o = 1.0f - m, scale = o * g.gain, offset = float(g.offset32);
  for (int c = 0; c < 4; ++c) {
    if (Combine == KEffectGradient::kAdd) r[c] = CodeLevel(x[c] + (level[c] - offset) * scale);
    else if (Combine == KEffectGradient::kSubtract) r[c] = CodeLevel(x[c] - (level[c] - offset) * scale);
    else r[c] = CodeLevel(level[c] * o + x[c] * m);
  }
}

// Chooses the combine template once per call, so the channel loop has no branch on combine.
inline void MixCodes(const KEffectGradient& g, float f, float m, Where where, const float x[4], float r[4]) {
  if (g.combine == KEffectGradient::kAdd) MixCodes<KEffectGradient::kAdd>(g, f, m, where, x, r);
  else if (g.combine == KEffectGradient::kSubtract) MixCodes<KEffectGradient::kSubtract>(g, f, m, where, x, r);
  else MixCodes<KEffectGradient::kMerge>(g, f, m, where, x, r);
}

// The float form of one pixel x under the gradient at (f, m).
inline void MixColour(const KEffectGradient& g, float f, float m, Where where, const float x[4], float r[4]) {
  // The float path blends the colours directly and applies no clamp to the result.
  const KColor k = where == kAtStart ? g.startColor
                   : where == kAtEnd ? g.endColor
                                     : f * g.startColor + (1.0f - f) * g.endColor;
  const float gc[4] = {k.r, k.g, k.b, k.a};
  const float o = 1.0f - m;
  // On the 0..1 scale, the counterpart of offset32.
  const float offset = 1.0f - g.signedness;
  if (g.combine == KEffectGradient::kAdd) {
    for (int c = 0; c < 4; ++c) r[c] = x[c] + (gc[c] - offset) * o * g.gain;
  } else if (g.combine == KEffectGradient::kSubtract) {
    for (int c = 0; c < 4; ++c) r[c] = x[c] - (gc[c] - offset) * o * g.gain;
  } else {
    for (int c = 0; c < 4; ++c) r[c] = gc[c] * o + x[c] * m;
  }
}

}  // namespace

// Each channel ends up a whole number from 0 to 65535, so the casts below do not wrap.
Dovado::Pixel KEffectGradient::F(Dovado::Pixel& in, KVector2& pos) {
  float f = 0.0f, m = 0.0f;
  const Where where = BlendAt(*this, pos, f, m);
  const float x[4] = {float(in.R), float(in.G), float(in.B), float(in.A)};
  float r[4];
  MixCodes(*this, f, m, where, x, r);
  // The copy keeps any pixel fields other than the four channels.
  Dovado::Pixel out = in;
  out.R = uint32_t(r[0]);
  out.G = uint32_t(r[1]);
  out.B = uint32_t(r[2]);
  out.A = uint32_t(r[3]);
  return out;
}

Dovado::FltPixel KEffectGradient::F(Dovado::FltPixel& in, KVector2& pos) {
  float f = 0.0f, m = 0.0f;
  const Where where = BlendAt(*this, pos, f, m);
  const float x[4] = {in.R, in.G, in.B, in.A};
  float r[4];
  MixColour(*this, f, m, where, x, r);
  Dovado::FltPixel out = in;
  out.R = r[0];
  out.G = r[1];
  out.B = r[2];
  out.A = r[3];
  return out;
}

namespace {

#if defined(__SSE2__)
// The four channels of a pixel side by side, each through the same steps as MixCodes.
inline __m128 CodeLevels(__m128 v) {
  // With a NaN input, max returns its second operand (0), matching CodeLevel.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
  return _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
}

template <int Combine>
inline void MixCodesAt(const KEffectGradient& g, float f, float m, Where where, const Dovado::Pixel64& from,
                       Dovado::Pixel64& to) {
  __m128 level;
  if (where == kAtStart) {
    level = _mm_loadu_ps(g.startLevels);
  } else if (where == kAtEnd) {
    level = _mm_loadu_ps(g.endLevels);
  } else {
    level = CodeLevels(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(f), _mm_loadu_ps(g.startCodes)),
                                  _mm_mul_ps(_mm_set1_ps(1.0f - f), _mm_loadu_ps(g.endCodes))));
  }
  uint64_t channels;
  // A Pixel64 is read as four 16-bit channels in one 64-bit word, which is then widened to four
  // 32-bit integers and turned into floats.
  std::memcpy(&channels, &from, sizeof channels);
  const __m128 x = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_cvtsi64_si128(int64_t(channels)), _mm_setzero_si128()));
  const float o = 1.0f - m;
  __m128 r;
  if (Combine == KEffectGradient::kMerge) {
    r = _mm_add_ps(_mm_mul_ps(level, _mm_set1_ps(o)), _mm_mul_ps(x, _mm_set1_ps(m)));
  } else {
    const __m128 shift = _mm_mul_ps(_mm_sub_ps(level, _mm_set1_ps(float(g.offset32))), _mm_set1_ps(o * g.gain));
    r = Combine == KEffectGradient::kAdd ? _mm_add_ps(x, shift) : _mm_sub_ps(x, shift);
  }
  // 0..65535 into 16 bits: moved down by 32768 for the signed packing, and back.
  const __m128i bias = _mm_set1_epi32(32768);
  // SSE2 packs 32-bit values to 16 bits only with signed saturation. Shifting down by 32768,
  // packing, and flipping the top bit restores 0..65535: 65535 becomes 32767 (0x7FFF), and the
  // flip gives 0xFFFF; 0 becomes 0x8000, and the flip gives 0.
  const __m128i codes = _mm_sub_epi32(_mm_cvttps_epi32(CodeLevels(r)), bias);
  const __m128i packed = _mm_xor_si128(_mm_packs_epi32(codes, codes), _mm_set1_epi16(int16_t(-32768)));
  channels = uint64_t(_mm_cvtsi128_si64(packed));
  std::memcpy(static_cast<void*>(&to), &channels, sizeof channels);
}
#else
template <int Combine>
inline void MixCodesAt(const KEffectGradient& g, float f, float m, Where where, const Dovado::Pixel64& from,
                       Dovado::Pixel64& to) {
  const float x[4] = {float(from.R), float(from.G), float(from.B), float(from.A)};
  float r[4];
  MixCodes<Combine>(g, f, m, where, x, r);
  // MixCodes has already clamped to 0..65535, so these 16-bit casts keep the value.
  to.R = uint16_t(int32_t(r[0]));
  to.G = uint16_t(int32_t(r[1]));
  to.B = uint16_t(int32_t(r[2]));
  to.A = uint16_t(int32_t(r[3]));
}
#endif

template <int Combine>
void RunCodes(const KEffectGradient& g, const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions,
              int count) {
  float f[kRun], m[kRun];
  Where where[kRun];
  // Runs longer than kRun go in chunks that fit the scratch arrays: 600 pixels go as 256, 256 and
  // 88.
  for (int start = 0; start < count; start += kRun) {
    const int n = std::min(kRun, count - start);
    BlendRun(g, positions + start, n, f, m, where);
    for (int i = 0; i < n; ++i) MixCodesAt<Combine>(g, f[i], m[i], where[i], from[start + i], to[start + i]);
  }
}

}  // namespace

void KEffectGradient::FRun(const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions, int count) {
  // Combine is chosen once per run, not once per pixel.
  if (combine == kAdd) RunCodes<kAdd>(*this, from, to, positions, count);
  else if (combine == kSubtract) RunCodes<kSubtract>(*this, from, to, positions, count);
  else RunCodes<kMerge>(*this, from, to, positions, count);
}

namespace {

#if defined(__SSE2__)
// The SSE2 loads below read r, g, b and a as four floats next to each other, starting at r.
static_assert(sizeof(KColor) == 4 * sizeof(float), "a colour is its four channels");

// MixColour with the four channels side by side.
template <int Combine>
inline void MixColourAt(const KEffectGradient& g, float f, float m, Where where, const KColor& from, KColor& to) {
  __m128 level;
  if (where == kAtStart) {
    level = _mm_loadu_ps(&g.startColor.r);
  } else if (where == kAtEnd) {
    level = _mm_loadu_ps(&g.endColor.r);
  } else {
    level = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(f), _mm_loadu_ps(&g.startColor.r)),
                       _mm_mul_ps(_mm_set1_ps(1.0f - f), _mm_loadu_ps(&g.endColor.r)));
  }
  const __m128 x = _mm_loadu_ps(&from.r);
  const __m128 o = _mm_set1_ps(1.0f - m);
  __m128 r;
  if (Combine == KEffectGradient::kMerge) {
    r = _mm_add_ps(_mm_mul_ps(level, o), _mm_mul_ps(x, _mm_set1_ps(m)));
  } else {
    // The multiplications happen in the same order as in MixColour, so both paths give the same
    // rounding.
    const __m128 shift =
        _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(level, _mm_set1_ps(1.0f - g.signedness)), o), _mm_set1_ps(g.gain));
    r = Combine == KEffectGradient::kAdd ? _mm_add_ps(x, shift) : _mm_sub_ps(x, shift);
  }
  _mm_storeu_ps(&to.r, r);
}
#else
template <int Combine>
inline void MixColourAt(const KEffectGradient& g, float f, float m, Where where, const KColor& from, KColor& to) {
  const float x[4] = {from.r, from.g, from.b, from.a};
  float r[4];
  MixColour(g, f, m, where, x, r);
  // Without SSE2, the scalar MixColour does the work; it chooses the combine from g.combine
  // itself.
  to = KColor(r[0], r[1], r[2], r[3]);
}
#endif

template <int Combine>
void RunColours(const KEffectGradient& g, const KColor* from, KColor* to, const KVector2* positions, int count) {
  float f[kRun], m[kRun];
  Where where[kRun];
  for (int start = 0; start < count; start += kRun) {
    const int n = std::min(kRun, count - start);
    BlendRun(g, positions + start, n, f, m, where);
    for (int i = 0; i < n; ++i) MixColourAt<Combine>(g, f[i], m[i], where[i], from[start + i], to[start + i]);
  }
}

}  // namespace

void KEffectGradient::FRun(const KColor* from, KColor* to, const KVector2* positions, int count) {
  // The float counterpart of the 16-bit FRun, with the same chunking and dispatch.
  if (combine == kAdd) RunColours<kAdd>(*this, from, to, positions, count);
  else if (combine == kSubtract) RunColours<kSubtract>(*this, from, to, positions, count);
  else RunColours<kMerge>(*this, from, to, positions, count);
}
