/*
 * Maps each output point to a source point, bending a straight strip of the source onto a circular
 * arc. Init chooses the shape: centre-and-radius mode uses start as the centre with the typed
 * angles. Three-points mode finds the circle through start, midpoint and end, or falls back to a
 * straight band when they lie on one line. Init fills the state F reads: the centre, inner radius,
 * mid angle, angular width, orientation and the source frame. F maps a point to strip coordinates,
 * where x runs 0 to 1 along the arc and y runs across the band, then carries them into the source
 * frame.
 */
#include "KEffectBend.h"

#include <cmath>

#include "KWarpMath.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;

}  // namespace

KEffectBend::KEffectBend() {
  const uint32_t relative = KPFL_Viewer | KPFL_RelativePoint;
  const uint32_t angle = KPFL_Viewer | KPFL_CentredAngle;
  parameters.AddChapter("Bend");
  parameters.AddButtons(&type, kThreePoints, "Type", KId("BeTy"), KPFL_Notify, "Three points", "Center and radius",
                        "[end]");
  parameters.AddPoint(&start, KVector2(0.0f, 0.5f), "Start", KId("BeSt"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddAngle(&startAngle, 180.0f, "Start Angle", KId("BeAS"), angle, KAT_Radians);
  parameters.AddAngle(&endAngle, 0.0f, "End Angle", KId("BeAE"), angle, KAT_Radians);
  parameters.AddPoint(&midpoint, KVector2(0.5f, 0.5f), "Midpoint", KId("BeMi"), relative, KPOT_Aspect);
  parameters.AddPoint(&end, KVector2(1.0f, 0.5f), "End", KId("BeEn"), relative, KPOT_Aspect);
  parameters.AddSlider(&radius, 0.5f, "Radius", KId("BeRa"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&scaleHorizontal, 1.0f, "Scale Horizontal", KId("BeSH"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&scaleVertical, 1.0f, "Scale Vertical", KId("BeSV"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddPoint(&sourceStart, KVector2(0.0f, 0.5f), "Source Start", KId("SoSt"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddPoint(&sourceEnd, KVector2(1.0f, 0.5f), "Source End", KId("SoEn"), relative, KPOT_Aspect);
}

const char* KEffectBend::Category() { return "Talvix\\Image Warp"; }

const char* KEffectBend::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Bnd";
    default: return "Bend";
  }
}

// Three points shows the midpoint and end inputs; centre and radius shows the two angle inputs.
KMessageList* KEffectBend::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("BeTy")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float points = value.number == kThreePoints ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("BeMi"), points));
  messages->AddLast(new KMessage(KMT_Visible, KId("BeEn"), points));
  messages->AddLast(new KMessage(KMT_Visible, KId("BeAS"), value.number >= 1 ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("BeAE"), value.number >= 1 ? 1.0f : 0.0f));
  return messages;
}

KVector2 KEffectBend::CircleCentre(const KVector2& s0, const KVector2& m, const KVector2& e) {
  // The centre lies on the bisector of s0-m, (s0 + m) / 2 - t b, and on that of e-m; a is half
  // the way between the two midpoints, so a = t b + s c for some s.
  const KVector2 a = (s0 - e) / 2.0f;
  const KVector2 b = (s0 - m).Ortho(false);
  const KVector2 c = (e - m).Ortho(false);
  float t = 0.0f;
  if (c.y == 0.0f) {
    // e and m on one vertical: c has no y, so a.y = t b.y alone.
    if (b.y != 0.0f) t = a.y / b.y;
  } else {
    // Solving a = t b + s c: the y row gives s = (a.y - t b.y) / c.y, and putting it into the x
    // row leaves t (b.x - b.y c.x / c.y) = a.x - a.y c.x / c.y.
    const float denominator = b.x - b.y * c.x / c.y;
    if (denominator != 0.0f) t = (a.x - a.y * c.x / c.y) / denominator;
  }
  // When no t can be solved, t stays 0 and the result is the midpoint of s0 and m.
  return (s0 + m) / 2.0f - b * t;
}

bool KEffectBend::Collinear(const KVector2& s0, const KVector2& m, const KVector2& e) const {
  if (s0 == e || s0 == m || m == e) return true;
  const KVector2 d1 = s0 - m, d2 = s0 - e;
  // Compares the x-per-y slopes of s0-m and s0-e. Both lines horizontal also counts as one line;
  // the default points (0, 0.5), (0.5, 0.5) and (1, 0.5) take that path and give a straight band.
  if (d1.y != 0.0f && d2.y != 0.0f) return std::fabs(d1.x / d1.y - d2.x / d2.y) < 1e-5f;
  return d1.y == 0.0f && d2.y == 0.0f;
}

void KEffectBend::InitStraight(const KVector2& s0, KVector2 e) {
  const float h = scaleHorizontal, v = scaleVertical;
  // Nudging e keeps the length below nonzero, because u divides by it.
  if (s0 == e) e.x = s0.x + 1e-6f;
  const KVector2 along = e - s0;
  const KVector2 across = along.Ortho(true);
  const float length = along.Length();
  p0 = ((s0 + e) - along * h - across * (v / frameAspect)) / 2.0f;
  // u has length 1 / (length × h), so u · (x - p0) runs from 0 at p0 to 1 after along × h.
  u = (along / length) / (length * h);
  n = across / v;
  orientation = false;
  z.Set(0.5f, 0.5f);
}

bool KEffectBend::Init(KImage* source) {
  KEffectWarp::Init(source);
  straight = false;
  float r = radius;
  // The user's angles, with the negation of angle inputs undone.
  float as = -startAngle, ae = -endAngle;
  if (type == kCenterRadius) {
    z = start;
    orientation = ae > as;
  } else if (Collinear(start, midpoint, end)) {
    straight = true;
    InitStraight(start, end);
  } else {
    z = CircleCentre(start, midpoint, end);
    r = (z - midpoint).Length();
    orientation = KVector2::Orientation(start, midpoint, end);
    as = z.Angle(start);
    ae = z.Angle(end);
    if (orientation) {
      // Unwraps the end angle so ae - as runs in the arc's direction. Example: as 3, ae 1 and a
      // true orientation give ae ≈ 7.28.
      if (ae < as) ae += kTwoPi;
    } else if (ae > as) {
      ae -= kTwoPi;
    }
  }
  const float band = scaleVertical / frameAspect;
  // The band is scaleVertical / frameAspect thick and centred on r, so rmin is its inner edge.
  rmin = r - band / 2.0f;
  w = (ae - as) * scaleHorizontal;
  am = (as + ae) / 2.0f;
  frameStart = sourceStart;
  frameLength = (sourceEnd - sourceStart).Length();
  frameAngle = sourceStart.Angle(sourceEnd);
  return true;
}

// "Scale Vertical" 0 (and "Scale Horizontal" 0 on an arc) give positions that are not finite;
// the runner counts them as no source.
bool KEffectBend::F(KVector2& s, const KVector2& x) {
  KVector2 q;
  if (straight) {
    const KVector2 d = x - p0;
    // Projections of x - p0 on u and n give the position along the band and across it.
    q.Set(u * d, n * d);
  } else {
    // remainder brings the angle into -π to π around the mid angle, so delta / w puts the arc's
    // middle at q.x = 0.5.
    const float delta = std::remainder(z.Angle(x) - am, kTwoPi);
    q.Set(0.5f + delta / w, ((x - z).Length() - rmin) / scaleVertical);
  }
  // Mirrors q.y across the band height 1 / frameAspect.
  if (orientation) q.y = 1.0f / frameAspect - q.y;
  // Moves q.y so the band's middle falls on the source line, then rotates by the line's angle,
  // scales by its length and offsets by its start. q = (0, 0.5 / frameAspect) maps to frameStart.
  s = frameStart + KRotated(KVector2(q.x, q.y - 0.5f / frameAspect), frameAngle) * frameLength;
  return true;
}
