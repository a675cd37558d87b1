#include "KEffectPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KEffectMessages.h"

namespace {

constexpr uint32_t kFill = KId("Fill"), kFill2 = KId("Cl10"), kRepeat = KId("Rept"), kCount = KId("RepC");

// For whole numbers (as trunc gives them) below 2^52.
inline bool Even(double n) {
  const double half = n * 0.5;
  return half == std::trunc(half);
}

// fmod(s, 1) without the division: exact for every double.
inline double Fraction(double s) { return s - std::trunc(s); }

}  // namespace

KEffectPattern::KEffectPattern() {
  parameters.AddChapter("Pattern");
  parameters.AddButtons(&type, kGrid, "Type", KId("Type"), 0, "Triangles", "Grid", "Honeycomb", "[end]");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddSlider(&size, 0.1f, "Size", KId("Size"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddAngle(&rotationX, 0.0f, "Rotation X", KId("AngX"), 0x80000000u, KAT_Radians);
  parameters.AddAngle(&rotationY, 0.0f, "Rotation Y", KId("AngY"), 0x80000000u, KAT_Radians);
  parameters.AddAngle(&rotation, 0.0f, "Rotation", KId("AngZ"), 0x3000004u, KAT_Radians);
  parameters.AddSlider(&aspect, 1.0f, "Aspect", KId("Aspt"), KPFL_SoftMaximum, 0.001, 5.0);
  parameters.AddSlider(&thickness, 0.1f, "Thickness", KId("Thic"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddScrew(&offset, 0.0f, "Offset", KId("Offs"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddColor(&lineColor, KColor(1, 1, 1, 1), "Color", KId("Colo"), 0);
  parameters.AddButtons(&repeat, 0, "Repeat", kRepeat, KPFL_Notify, "Ad infinitum", "Numbered", "[end]");
  parameters.AddSliderInt(&count, 2, "Count", kCount, KPFL_SoftMaximum, 1, 16);
  parameters.AddButtons(&fill, 0, "Fill", kFill, KPFL_Notify, "Solid", "Checkers", "[end]");
  parameters.AddColor(&fillColor1, KColor(0.2f, 0.4f, 0.6f, 1), "Color Fill 1", KId("Cl00"), 0);
  parameters.AddColor(&fillColor2, KColor(0.2f, 0.6f, 0.4f, 1), "Color Fill 2", kFill2, 0);
}

const char* KEffectPattern::Category() { return "Talvix\\Image Create"; }

const char* KEffectPattern::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pat";
    case KPN_Help: return "Creation of a wild collection of patterns (assuming you think grids are wild)";
    default: return "Pattern";
  }
}

KMessageList* KEffectPattern::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPosition::AffectInputs(id, value);
  if (id == kFill) KShowInput(messages, kFill2, value.number == 1);
  else if (id == kRepeat) KShowInput(messages, kCount, value.number == 1);
  return messages;
}

bool KEffectPattern::Init(KImage* source) {
  KEffectPosition::Init(source);
  outsideColor = KColor(0, 0, 0, 0);
  halfThickness = thickness / 2.0f;
  // NaN fails the comparison and becomes the finest size as well.
  if (!(size >= 1e-6f)) size = 1e-6f;
  transform.Identity();
  transform.Scale(1.0f / size, aspect / size, 1.0f).Rotate(rotationX, rotationY, rotation, 0);
  transform.Move(-center.x, -center.y, 0.0f);
  axis[0] = KVector2(0.0f, -1.0f);
  axis[1] = KVector2(0.8660254f, 0.5f);
  axis[2] = KVector2(-0.8660254f, 0.5f);
  across[0] = KVector2(0.8660254f, 0.0f);
  across[1] = KVector2(-0.4330127f, 0.75f);
  across[2] = KVector2(-0.4330127f, -0.75f);
  lineCode = lineColor;
  fillCode1 = fillColor1;
  fillCode2 = fillColor2;
  outsideCode = outsideColor;
  return true;
}

inline bool KEffectPattern::OnLine(double s) const {
  const double shifted = Shifted(s);
  return OnLineAt(shifted - std::trunc(shifted));
}

inline const KColor& KEffectPattern::Triangles(const KVector2& q) const {
  double s[3];
  for (int k = 0; k < 3; ++k) s[k] = double(q * axis[k]) - 1.0 / 3.0;
  if (repeat == 1)
    for (double v : s)
      if (-std::trunc(v) >= double(count)) return outsideColor;
  for (double v : s)
    if (OnLine(v)) return lineColor;
  if (fill == 0) return fillColor1;
  double P = 0.0;
  for (double v : s) {
    const double shifted = Shifted(v);
    P += std::fabs(std::trunc(shifted)) + (shifted < 0.0 ? 1.0 : 0.0);
  }
  return Even(P) ? fillColor2 : fillColor1;
}

// The whole parts of the shifted coordinates serve both the line test and the checkers.
inline const KColor& KEffectPattern::Grid(const KVector2& q) const {
  const double x = q.x, y = q.y;
  if (repeat == 1 && (std::fabs(std::trunc(x)) >= double(count) || std::fabs(std::trunc(y)) >= double(count)))
    return outsideColor;
  const double sx = Shifted(x), sy = Shifted(y);
  const double wx = std::trunc(sx), wy = std::trunc(sy);
  if (OnLineAt(sx - wx) || OnLineAt(sy - wy)) return lineColor;
  if (fill == 0) return fillColor1;
  const double P = wx + wy + (sx < 0.0 ? 1.0 : 0.0) + (sy < 0.0 ? 1.0 : 0.0);
  return Even(P) ? fillColor2 : fillColor1;
}

// Checkers change nothing here: every cell takes the first fill colour. Which of the lines of an
// axis are drawn (h) matters only on a line, so h is found there only.
inline const KColor& KEffectPattern::Honeycomb(const KVector2& q) const {
  double s[3];
  for (int k = 0; k < 3; ++k) s[k] = q * axis[k];
  if (repeat == 1)
    for (double v : s)
      if (std::fabs(std::trunc(v)) >= double(count)) return outsideColor;
  for (int k = 0; k < 3; ++k) {
    if (!OnLine(s[k])) continue;
    double h = 0.5 + std::fabs(double(q * across[k]));
    if (Even(std::trunc(std::fabs(s[k]) + 0.5))) h += 1.5;
    if (std::fmod(std::trunc(h), 3.0) == 0.0) return lineColor;
  }
  return fillColor1;
}

inline const KColor& KEffectPattern::ColourAt(const KVector2& pos) const {
  const KVector2 q = transform * pos;
  return type == kTriangles ? Triangles(q) : type == kHoneycomb ? Honeycomb(q) : Grid(q);
}

Dovado::FltPixel KEffectPattern::F(Dovado::FltPixel& in, KVector2& pos) {
  const KColor& c = ColourAt(pos);
  Dovado::FltPixel out = in;
  out.R = c.r;
  out.G = c.g;
  out.B = c.b;
  out.A = c.a;
  return out;
}

namespace {

// The integer codes of a colour, as converting it would give them: the colour is always one of
// the four, whose codes Init made.
inline const KColor32& CodeOf(const KEffectPattern& p, const KColor& c) {
  if (&c == &p.lineColor) return p.lineCode;
  if (&c == &p.fillColor1) return p.fillCode1;
  return &c == &p.fillColor2 ? p.fillCode2 : p.outsideCode;
}

inline void Store(const KColor32& code, Dovado::Pixel64& to) {
  to.R = uint16_t(code.r);
  to.G = uint16_t(code.g);
  to.B = uint16_t(code.b);
  to.A = uint16_t(code.a);
}

}  // namespace

Dovado::Pixel KEffectPattern::F(Dovado::Pixel& in, KVector2& pos) {
  const KColor32& code = CodeOf(*this, ColourAt(pos));
  Dovado::Pixel out = in;
  out.R = uint32_t(code.r);
  out.G = uint32_t(code.g);
  out.B = uint32_t(code.b);
  out.A = uint32_t(code.a);
  return out;
}

namespace {

#if defined(__SSE2__)
// Two lanes of doubles, each through the same steps as Grid and Honeycomb take one. Whole parts
// come from the 32-bit conversion, so each lane also says whether its values fit it; a lane that
// does not is left to ColourAt.
inline __m128d Select(__m128d mask, __m128d yes, __m128d no) {
  return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}

inline __m128d Magnitude(__m128d x) { return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll))); }

// |x| < 2^31 (false for NaN).
inline __m128d Fits(__m128d x) { return _mm_cmplt_pd(Magnitude(x), _mm_set1_pd(2147483648.0)); }

inline __m128d Whole(__m128d x) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(x)); }

struct Lines {
  __m128d offset, half, far;
  explicit Lines(const KEffectPattern& p)
      : offset(_mm_set1_pd(double(p.offset))),
        half(_mm_set1_pd(double(p.halfThickness))),
        far(_mm_set1_pd(1.0 - double(p.halfThickness))) {}
  // Shifted: s moved away from the centre by the offset.
  __m128d Shifted(__m128d s) const {
    return Select(_mm_cmpgt_pd(s, _mm_setzero_pd()), _mm_sub_pd(s, offset), _mm_add_pd(s, offset));
  }
  // OnLineAt.
  __m128d On(__m128d fraction) const {
    const __m128d fr = Magnitude(fraction);
    return _mm_or_pd(_mm_cmpge_pd(half, fr), _mm_cmpge_pd(fr, far));
  }
};

inline __m128d Pair(float first, float second) { return _mm_set_pd(double(second), double(first)); }

// Grid for two points; bit k of the answer set where lane k is left to ColourAt.
int GridPair(const KEffectPattern& p, const Lines& lines, const KVector2& q0, const KVector2& q1,
             const KColor** colours) {
  const __m128d sx = lines.Shifted(Pair(q0.x, q1.x)), sy = lines.Shifted(Pair(q0.y, q1.y));
  __m128d fits = _mm_and_pd(Fits(sx), Fits(sy));
  const __m128d wx = Whole(sx), wy = Whole(sy);
  const int line = _mm_movemask_pd(_mm_or_pd(lines.On(_mm_sub_pd(sx, wx)), lines.On(_mm_sub_pd(sy, wy))));
  int even = 0;
  if (p.fill != 0) {
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d P = _mm_add_pd(_mm_add_pd(_mm_add_pd(wx, wy), _mm_and_pd(_mm_cmplt_pd(sx, zero), one)),
                                 _mm_and_pd(_mm_cmplt_pd(sy, zero), one));
    const __m128d half = _mm_mul_pd(P, _mm_set1_pd(0.5));
    fits = _mm_and_pd(fits, Fits(half));
    even = _mm_movemask_pd(_mm_cmpeq_pd(half, Whole(half)));
  }
  for (int k = 0; k < 2; ++k) {
    if (line >> k & 1) colours[k] = &p.lineColor;
    else if (p.fill == 0) colours[k] = &p.fillColor1;
    else colours[k] = even >> k & 1 ? &p.fillColor2 : &p.fillColor1;
  }
  return ~_mm_movemask_pd(fits) & 3;
}

// Honeycomb for two points: for each lane, bit k set where the point lies on a line of axis k.
int HoneycombPair(const KEffectPattern& p, const Lines& lines, const KVector2& q0, const KVector2& q1, int on[2]) {
  __m128d fits = _mm_castsi128_pd(_mm_set1_epi32(-1));
  on[0] = on[1] = 0;
  for (int k = 0; k < 3; ++k) {
    const __m128d shifted = lines.Shifted(Pair(q0 * p.axis[k], q1 * p.axis[k]));
    fits = _mm_and_pd(fits, Fits(shifted));
    const int axis = _mm_movemask_pd(lines.On(_mm_sub_pd(shifted, Whole(shifted))));
    on[0] |= (axis & 1) << k;
    on[1] |= (axis >> 1 & 1) << k;
  }
  return ~_mm_movemask_pd(fits) & 3;
}

// Whether the line of axis k that q lies on is drawn, as Honeycomb finds it, with the whole parts
// in 64-bit integers: 1 drawn, 0 not, -1 for values too large for them.
int DrawnLine(const KEffectPattern& p, const KVector2& q, int k) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  const double s = q * p.axis[k];
  const double cell = std::fabs(s) + 0.5;
  double h = 0.5 + std::fabs(double(q * p.across[k]));
  if (!(cell < kLimit && h < kLimit)) return -1;
  if (int64_t(cell) % 2 == 0) h += 1.5;
  return int64_t(h) % 3 == 0 ? 1 : 0;
}
#endif


}  // namespace

void KEffectPattern::ColoursAt(const KVector2* positions, int count, const KColor** colours) const {
  int i = 0;
#if defined(__SSE2__)
  // Counted repeats need the cell numbers: those go through ColourAt.
  if (repeat != 1 && (type == kGrid || type == kHoneycomb)) {
    const Lines lines(*this);
    for (; i + 2 <= count; i += 2) {
      const KVector2 q0 = transform * positions[i], q1 = transform * positions[i + 1];
      if (type == kGrid) {
        const int exact = GridPair(*this, lines, q0, q1, colours + i);
        for (int k = 0; k < 2; ++k)
          if (exact >> k & 1) colours[i + k] = &ColourAt(positions[i + k]);
        continue;
      }
      int on[2];
      const int exact = HoneycombPair(*this, lines, q0, q1, on);
      for (int k = 0; k < 2; ++k) {
        const KVector2& q = k == 0 ? q0 : q1;
        int drawn = exact >> k & 1 ? -1 : 0;
        for (int axis = 0; axis < 3 && drawn == 0; ++axis)
          if (on[k] >> axis & 1) drawn = DrawnLine(*this, q, axis);
        colours[i + k] = drawn < 0 ? &ColourAt(positions[i + k]) : drawn ? &lineColor : &fillColor1;
      }
    }
  }
#endif
  for (; i < count; ++i) colours[i] = &ColourAt(positions[i]);
}

// The colours of a run go through ColoursAt in parts of this many.
constexpr int kRunPart = 256;

void KEffectPattern::FRun(const Dovado::Pixel64*, Dovado::Pixel64* to, const KVector2* positions, int count) {
  const KColor* colours[kRunPart];
  for (int start = 0; start < count; start += kRunPart) {
    const int n = std::min(kRunPart, count - start);
    ColoursAt(positions + start, n, colours);
    for (int i = 0; i < n; ++i) Store(CodeOf(*this, *colours[i]), to[start + i]);
  }
}

void KEffectPattern::FRun(const KColor*, KColor* to, const KVector2* positions, int count) {
  const KColor* colours[kRunPart];
  for (int start = 0; start < count; start += kRunPart) {
    const int n = std::min(kRunPart, count - start);
    ColoursAt(positions + start, n, colours);
    for (int i = 0; i < n; ++i) to[start + i] = *colours[i];
  }
}
