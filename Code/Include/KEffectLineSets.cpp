/*
 * Draws one or more sets of soft bands and combines the sets per pixel. The bands are straight
 * lines or, for shapes, circles or squares around a centre, each optionally broken into dots.
 * Declare registers the first and last set's parameters under prefixes chosen for lines or shapes.
 * Init interpolates every set between those two and converts them to pixels. F evaluates each set
 * at each sub-sample and merges the results by the "Overlap" mode, and Done drops the sets.
 */
#include "KEffectLineSets.h"

#include <algorithm>
#include <cmath>

#include "KEffectMessages.h"
#include "KImage.h"
#include "KWorkBound.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// An id from two two-letter halves ("LF" + "Sp").
uint32_t IdOf(const char* head, const char* tail) {
  // Big-endian packing: the first character lands in the top byte.
  return uint32_t(uint8_t(head[0])) << 24 | uint32_t(uint8_t(head[1])) << 16 | uint32_t(uint8_t(tail[0])) << 8 |
         uint32_t(uint8_t(tail[1]));
}

// a * b / 65535 rounded, for two values 0..65535.
uint32_t Times(uint32_t a, uint32_t b) {
  // Adding p >> 16 before the last shift makes this divide by 65535 instead of 65536, so 65535 ×
  // 65535 gives 65535. The largest sum stays below 2^32, so 32-bit arithmetic does not overflow.
  const uint32_t p = a * b + 32768u;
  return (p + (p >> 16)) >> 16;
}

uint32_t Combine(uint32_t acc, uint32_t p, int overlap) {
  switch (overlap) {
    case KEffectLineSets::kMaximum: return std::max(acc, p);
    case KEffectLineSets::kAdd: return std::min(acc + p, 65535u);
    case KEffectLineSets::kMultiply: return Times(acc, p);
    // Screen, the default: one minus the product of the complements.
    default: return 65535u - Times(65535u - acc, 65535u - p);
  }
}

}  // namespace

void KEffectLineSets::Declare(bool forShapes) {
  shapes = forShapes;
  const char* const first = shapes ? "SF" : "LF";
  const char* const firstDots = shapes ? "Sf" : "Lf";
  const char* const last = shapes ? "SL" : "LL";
  const char* const lastDots = shapes ? "Sl" : "Ll";
  const char* const options = shapes ? "Sh" : "Li";
  const uint32_t softMax = KPFL_SoftMaximum, softBoth = KPFL_SoftMinimum | KPFL_SoftMaximum;
  KParameterList& p = parameters;
  for (int s = 0; s < 2; ++s) {
    const char* const head = s == 0 ? first : last;
    const char* const dots = s == 0 ? firstDots : lastDots;
    const int n = s + 1;
    KString label;
    p.AddChapter(s == 0 ? (shapes ? "First shapes" : "First lines") : (shapes ? "Last shapes" : "Last lines"));
    // The first set keeps the generic centre and angle ids and is the main viewer input; the last
    // set's ids come from its prefix.
    if (s == 0) {
      p.AddPoint(&center[0], KVector2(0.5f, 0.5f), "Center 1", KId("Cent"), KPFL_Viewer | KPFL_MainInput, KPOT_Frame);
      p.AddAngle(&angle[0], 0.0f, "Angle 1", KId("Angl"), KPFL_CentredAngle | KPFL_Viewer | KPFL_MainInput,
                 KAT_Radians);
    } else {
      p.AddPoint(&center[1], KVector2(0.5f, 0.5f), "Center 2", IdOf(head, "Ce"), KPFL_Viewer, KPOT_Frame);
      p.AddAngle(&angle[1], 90.0f, "Angle 2", IdOf(head, "An"), KPFL_CentredAngle | KPFL_Viewer, KAT_Radians);
    }
    p.AddSlider(&spacing[s], 0.1f, label.Numbered("Spacing", n, true), IdOf(head, "Sp"), softMax, 0.0, 0.5);
    p.AddSlider(&thickness[s], 0.1f, label.Numbered("Thickness", n, true), IdOf(head, "Th"), softMax, 0.0, 0.5);
    p.AddSlider(&thicknessIncrease[s], 0.0f, label.Numbered("Thickness Increase With Distance", n, true),
                IdOf(head, "TI"), softBoth, -0.1, 0.1);
    p.AddSlider(&softness[s], 0.05f, label.Numbered("Softness", n, true), IdOf(head, "So"), softMax, 0.0, 0.25);
    p.AddSlider(&softnessIncrease[s], 0.0f, label.Numbered("Softness Increase", n, true), IdOf(head, "SI"), softBoth,
                -0.1, 0.1);
    p.AddSlider(&dotSpacing[s], 0.1f, label.Numbered("Dot Spacing", n, true), IdOf(dots, "Sp"), softMax, 0.0, 0.5);
    p.AddSlider(&dotLength[s], 0.5f, label.Numbered("Dot Length", n, true), IdOf(dots, "Th"), softMax, 0.0, 0.5);
    p.AddSlider(&dotLengthIncrease[s], 0.0f, label.Numbered("Dot Length Increase With Distance", n, true),
                IdOf(dots, "TI"), s == 0 ? softBoth : softMax, -0.1, 0.1);
    p.AddSlider(&dotSoftness[s], 0.0f, s == 1 && shapes ? "Dot Softness" : label.Numbered("Dot Softness", n, true),
                IdOf(dots, "So"), softMax, 0.0, 0.25);
    p.AddSlider(&dotSoftnessIncrease[s], 0.0f, label.Numbered("Dot Softness Increase", n, true), IdOf(dots, "SI"),
                softBoth, s == 0 ? -0.1 : -1.0, s == 0 ? 0.1 : 1.0);
    p.AddColor(&color[s], KColor(1, 1, 1, 1), label.Numbered("Color", n, true), IdOf(head, "CR"), 0);
  }
  p.AddChapter("Options");
  if (shapes) p.AddButtons(&shapeType, 0, "Type", KId("ShTy"), 0, "Circles", "Squares", "[end]");
  // Shapes start with one set, lines with two.
  p.AddSliderInt(&setCount, shapes ? 1 : 2, "Number Of Line Sets", IdOf(options, "Nu"), softMax, 1, 15);
  p.AddButtons(&overlap, kScreen, "Overlap", IdOf(options, "Ov"), 0, "Maximum", "Add", "Multiply", "Screen", "[end]");
  p.AddStandard(&subSamples, 1, KPS_SuperSampling, 0);
}

bool KEffectLineSets::Init(KImage* source) {
  if (!KEffectPixel::Init(source)) return false;
  const int n = std::max(subSamples, 1);
  // Every set is evaluated at every sub-sample of every pixel.
  const char* tool = shapes ? "Shapes" : "Lines";
  // Both the set count and sets times sub-samples per pixel are bounded; Init fails when either
  // bound is exceeded.
  if (!KWorkBound::Check(setCount, kMaxSets, tool, "Number Of Line Sets", "sets", stepFailure) ||
      !KWorkBound::Check(KWorkBound::Product(std::max(setCount, 1), KWorkBound::Product(n, n)), kMaxSetSamples, tool,
                         "Number Of Line Sets", "set samples a pixel", stepFailure))
    return false;
  // Sub-samples sit evenly around the pixel centre: n = 3 gives offsets −1/3, 0 and 1/3, and n = 2
  // gives −0.25 and 0.25.
  subStep = 1.0f / float(n);
  subStart = -(float(n - 1) / 2.0f) * subStep;
  subCount = n * n;
  const float W = float(width), H = float(height), A = pixelAspect;
  const int count = std::max(setCount, 1);
  sets.assign(size_t(count), Set());
  for (int k = 0; k < count; ++k) {
    // Sets are spread evenly from first to last: with three sets, t is 0, 0.5 and 1.
    const float t = count > 1 ? float(k) / float(count - 1) : 0.0f, s = 1.0f - t;
    const auto mix = [s, t](const float* pair) { return s * pair[0] + t * pair[1]; };
    Set& e = sets[size_t(k)];
    // Centres are in pixels, with y divided by the pixel aspect just as ProcessPixel divides its
    // y.
    e.center = KVector2((s * center[0].x + t * center[1].x) * W, (s * center[0].y + t * center[1].y) * H / A);
    e.angle = mix(angle);
    const float sp = mix(spacing), T = mix(thickness);
    e.spacing = sp * W;
    // Thickness, softness and their increases are fractions of the spacing, which is itself a
    // fraction of the width.
    e.thickness = sp * T * W;
    e.thicknessIncrease = sp * mix(thicknessIncrease) * W;
    e.softness = sp * mix(softness) * W;
    e.softnessIncrease = sp * mix(softnessIncrease) * W;
    // At a thickness of half the spacing or more, with no shrinking, w reaches half the spacing,
    // the farthest any point lies from a band centre, so the band test is skipped as full
    // coverage. hasDots does the same for dots.
    e.hasGaps = T < 0.5f || e.thicknessIncrease < 0.0f;
    float ds = mix(dotSpacing);
    // For shapes, the dot spacing is given in degrees and becomes radians to match the angle
    // ProcessPixel measures; it is not scaled by the width.
    if (shapes) ds = float(double(ds) * kPi / 180.0);
    const float D = mix(dotLength);
    const float unit = shapes ? 1.0f : W;
    e.dotSpacing = ds * unit;
    e.dotLength = ds * D * unit;
    e.dotLengthIncrease = ds * mix(dotLengthIncrease) * unit;
    e.dotSoftness = ds * mix(dotSoftness) * unit;
    e.dotSoftnessIncrease = ds * mix(dotSoftnessIncrease) * unit;
    e.hasDots = D < 0.5f || e.dotLengthIncrease < 0.0f;
    const KColor c = s * color[0] + t * color[1];
    e.color.R = KChannel16(65535.0 * c.r);
    e.color.G = KChannel16(65535.0 * c.g);
    e.color.B = KChannel16(65535.0 * c.b);
    e.color.A = KChannel16(65535.0 * c.a);
    e.across = KVector2(std::cos(e.angle), -std::sin(e.angle));
    e.along = KVector2(std::sin(e.angle), std::cos(e.angle));
  }
  return true;
}

void KEffectLineSets::Done(KImage** destination) {
  sets.clear();
  KEffectPixel::Done(destination);
}

// The coverage of a distance r across bands of the given spacing. A spacing of 0 packs the bands
// without gaps: full coverage.
uint32_t KEffectLineSets::Band(float r, float spacing, float width, float widthIncrease, float soft,
                               float softIncrease) {
  if (!(spacing > 0.0f)) return 65535u;
  // j is the band index that the increases scale with, and dist is the distance to the nearest
  // band centre. With spacing 10, width 2 and softness 1, r = 21 is full, r = 22.5 gives about
  // half of 65535, and r = 25 gives 0.
  const double q = double(r) / double(spacing);
  const double j = std::fabs(std::trunc(q));
  const double e = std::fabs(q - std::trunc(q)) * spacing;
  const double dist = std::min(e, double(spacing) - e);
  const double w = width + j * widthIncrease;
  const double sw = soft + j * softIncrease;
  if (dist < w) return 65535u;
  // A softness of 0 or less gives a hard edge.
  if (dist > w + sw || !(sw > 0.0)) return 0u;
  return KChannel16((1.0 - (dist - w) / sw) * 65535.0);
}

int KEffectLineSets::ProcessPixel(float x, float y, int k, Dovado::Pixel128& out) const {
  const Set& e = sets[size_t(k)];
  const KVector2 d = KVector2(x, y / pixelAspect) - e.center;
  float r = 0.0f, dot = 0.0f;
  if (shapes) {
    // Shapes measure in the set's rotated frame: the distance (Euclidean for circles, the larger
    // axis for squares) runs across the bands, and the angle runs along the dots. Lines use the
    // two projections.
    const KVector2 q(d * e.across, d * e.along);
    r = shapeType == 1 ? std::max(std::fabs(q.x), std::fabs(q.y)) : q.Length();
    dot = q.Angle();
  } else {
    r = d * e.along;
    dot = d * e.across;
  }
  // Returns the coverage, 0..65535, and the set's colour scaled by it.
  uint32_t c = 65535u;
  if (e.hasGaps) c = Band(r, e.spacing, e.thickness, e.thicknessIncrease, e.softness, e.softnessIncrease);
  if (c != 0 && e.hasDots)
    c = Times(c, Band(dot, e.dotSpacing, e.dotLength, e.dotLengthIncrease, e.dotSoftness, e.dotSoftnessIncrease));
  out.R = Times(c, e.color.R);
  out.G = Times(c, e.color.G);
  out.B = Times(c, e.color.B);
  out.A = Times(c, e.color.A);
  return int(c);
}

int KEffectLineSets::ProcessPixelSuperSample(int x, int y, int k, Dovado::Pixel128& out) const {
  const int n = std::max(subSamples, 1);
  if (n == 1) return ProcessPixel(float(x), float(y), k, out);
  uint64_t sum[4] = {0, 0, 0, 0};
  int coverage = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      Dovado::Pixel128 p;
      const int c = ProcessPixel(float(x) + subStart + float(i) * subStep, float(y) + subStart + float(j) * subStep, k, p);
      coverage += c;
      if (c == 0) continue;
      sum[0] += p.R;
      sum[1] += p.G;
      sum[2] += p.B;
      sum[3] += p.A;
    }
  // Dividing by all sub-samples, not just the covered ones, counts uncovered samples as zero.
  out.R = uint32_t(sum[0] / uint64_t(subCount));
  out.G = uint32_t(sum[1] / uint64_t(subCount));
  out.B = uint32_t(sum[2] / uint64_t(subCount));
  out.A = uint32_t(sum[3] / uint64_t(subCount));
  // F only tests the summed coverage against zero.
  return coverage;
}

Dovado::Pixel KEffectLineSets::F(int x, int y, KImage*) {
  Dovado::Pixel128 acc;
  ProcessPixelSuperSample(x, y, 0, acc);
  for (int k = 1; k < int(sets.size()); ++k) {
    Dovado::Pixel128 p;
    // A set that covers nothing here is skipped so it cannot change the result; under Multiply it
    // would otherwise clear it.
    if (ProcessPixelSuperSample(x, y, k, p) == 0) continue;
    acc.R = Combine(acc.R, p.R, overlap);
    acc.G = Combine(acc.G, p.G, overlap);
    acc.B = Combine(acc.B, p.B, overlap);
    acc.A = Combine(acc.A, p.A, overlap);
  }
  Dovado::Pixel out;
  out.R = acc.R;
  out.G = acc.G;
  out.B = acc.B;
  out.A = acc.A;
  return out;
}
