#include "KEffectPattern.h"

#include <algorithm>
#include <cmath>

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

void KEffectPattern::FRun(const Dovado::Pixel64*, Dovado::Pixel64* to, const KVector2* positions, int count) {
  for (int i = 0; i < count; ++i) Store(CodeOf(*this, ColourAt(positions[i])), to[i]);
}

void KEffectPattern::FRun(const KColor*, KColor* to, const KVector2* positions, int count) {
  for (int i = 0; i < count; ++i) to[i] = ColourAt(positions[i]);
}
