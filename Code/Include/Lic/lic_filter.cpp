/*
 * Provides the weighting kernels of the engine over the walk distance t, each with half-width L =
 * vars.current.filterLength, and for each kernel its integral between two distances. EulerWalk
 * samples a kernel at single points, while CabralWalk asks for the integral over each segment.
 * lic_filter_pair picks the matching pair once per Compute_image. Every call reads L and the
 * ripple and weight values from vars.current, which Modulate may have changed for the pixel.
 */
#include "lic_filter.h"

#include <cmath>

#include "KLIC.h"

namespace {

float Length(const KLicVariables& vars) { return vars.current.filterLength; }

float ClampTo(float u, float L) { return u < -L ? -L : (u > L ? L : u); }

// The integral of an even kernel from its cumulative form H on |u| (the two ends folded onto the
// positive side): apart when a and b lie on one side of 0, added when they straddle it.
template <class H>
float FoldedIntegral(float a, float b, float L, H cumulative) {
  // Example with the box's cumulative u and L 10: a = -2 and b = 3 straddle 0 and give 3 + 2 = 5,
  // while a = 2 and b = 3 give 1; ends beyond L count as L.
  const float a1 = std::fabs(a) < L ? std::fabs(a) : L;
  const float b1 = std::fabs(b) < L ? std::fabs(b) : L;
  if (a * b > 0.0f) return std::fabs(cumulative(b1) - cumulative(a1));
  return cumulative(b1) + cumulative(a1);
}

}  // namespace

float filter_boxfilter(KLicVariables& vars, float t) { return std::fabs(t) > Length(vars) ? 0.0f : 1.0f; }

float filter_smoothboxfilter(KLicVariables& vars, float t) {
  const float L = Length(vars);
  const float a = std::fabs(t);
  if (a > L) return 0.0f;
  // Flat at 1 up to 0.6 L, then a straight ramp to 0 at L: at 0.8 L the weight is 0.5.
  if (a <= 0.6f * L) return 1.0f;
  return 1.0f - (a / L - 0.6f) / 0.4f;
}

float filter_trianglefilter(KLicVariables& vars, float t) {
  const float L = Length(vars);
  return std::fabs(t) > L ? 0.0f : 1.0f - std::fabs(t) / L;
}

float filter_astroidfilter(KLicVariables& vars, float t) {
  const float L = Length(vars);
  // 1 at the centre and 0 at L; at L / 3 it is 1 - sin(pi / 6) = 0.5.
  return std::fabs(t) > L ? 0.0f : 1.0f - std::sin(std::fabs(t) / L * float(M_PI) / 2.0f);
}

namespace {

// The integral divides by c - d, so equal constants, which happen when rippleFrequency is 0.5, are
// moved 0.01 apart.
void HanningConstants(const KLicVariables& vars, float& c, float& d) {
  const float L = Length(vars);
  c = float(M_PI) / (2.0f * L);
  d = vars.current.rippleFrequency * float(M_PI) / L;
  if (c == d) c += 0.01f;
}

}  // namespace

float filter_hanningfilter(KLicVariables& vars, float t) {
  float c, d;
  HanningConstants(vars, c, d);
  // Two raised cosines, each 0..2, over 4 keep the weight in 0..1, and it is 1 at t = 0 with phase
  // 0. Unlike the other kernels it is not cut off at L.
  return (1.0f + std::cos(c * t)) * (1.0f + std::cos(d * t + vars.current.ripplePhase)) / 4.0f;
}

float filter_otherfilter(KLicVariables& vars, float t) {
  const float L = Length(vars);
  if (std::fabs(t) > L) return 0.0f;
  // Maps -L..L onto table positions 0..256: t = L / 2 gives k = 192 and reads otherWeights[192].
  const float k = t / L * 128.0f + 128.0f;
  const int i = int(std::floor(k));
  if (i < 0 || i >= 256) return 0.0f;
  const float f = k - float(i);
  // The entry past the table counts as 0, as the kernel's far end does.
  const double next = i + 1 < 256 ? vars.current.otherWeights[i + 1] : 0.0;
  return float(vars.current.otherWeights[i] * (1.0 - f) + next * f);
}

float filter_boxfilter_integral(KLicVariables& vars, float a, float b) {
  const float L = Length(vars);
  return ClampTo(b, L) - ClampTo(a, L);
}

float filter_smoothboxfilter_integral(KLicVariables& vars, float a, float b) {
  const float L = Length(vars);
  // The cumulative rises at rate 1 up to 0.6 L and at half rate after that: with L 10, u 10 gives
  // 6 + 2 = 8.
  return FoldedIntegral(a, b, L, [L](float u) { return u <= 0.6f * L ? u : 0.6f * L + (u - 0.6f * L) / 2.0f; });
}

float filter_trianglefilter_integral(KLicVariables& vars, float a, float b) {
  const float L = Length(vars);
  // t - t|t| / 2L is the kernel's antiderivative inside -L..L; it splits at 0 by itself.
  auto F = [L](float u) { return u - u * std::fabs(u) / (2.0f * L); };
  // Example: L 10 from 0 to 10 gives F(10) = 10 - 5 = 5, the triangle's half area.
  return F(ClampTo(b, L)) - F(ClampTo(a, L));
}

float filter_astroidfilter_integral(KLicVariables& vars, float a, float b) {
  const float L = Length(vars);
  return FoldedIntegral(a, b, L, [L](float u) {
    // At u = L this is L - 2L / pi: with L 10, about 3.63 per side.
    return u + (2.0f * L / float(M_PI)) * (std::cos(float(M_PI) * u / (2.0f * L)) - 1.0f);
  });
}

float filter_hanningfilter_integral(KLicVariables& vars, float a, float b) {
  float c, d;
  HanningConstants(vars, c, d);
  const float p = vars.current.ripplePhase;
  // The expanded antiderivative of (1 + cos ct)(1 + cos(dt + p)), divided by 4 at the end.
  const float v = (b - a) + (std::sin(c * b) - std::sin(c * a)) / c + (std::sin(d * b + p) - std::sin(d * a + p)) / d +
                  (std::sin((c - d) * b - p) - std::sin((c - d) * a - p)) / (2.0f * (c - d)) +
                  (std::sin((c + d) * b + p) - std::sin((c + d) * a + p)) / (2.0f * (c + d));
  return v / 4.0f;
}

float filter_otherfilter_integral(KLicVariables& vars, float a, float b) {
  const float L = Length(vars);
  const float lo = ClampTo(a, L), hi = ClampTo(b, L);
  if (!(hi > lo)) return 0.0f;
  // Trapezoids no wider than one weight apart, exact for the piecewise linear kernel.
  const float spacing = L / 128.0f;
  // Example: L 128 gives spacing 1, and lo -3 with hi 2 gives 6 pieces of 5/6 each.
  const int pieces = int(std::ceil((hi - lo) / spacing)) + 1;
  const float h = (hi - lo) / float(pieces);
  double sum = 0.0;
  for (int i = 0; i < pieces; i++) {
    const float t0 = lo + h * float(i);
    sum += 0.5 * (double(filter_otherfilter(vars, t0)) + filter_otherfilter(vars, t0 + h)) * h;
  }
  return float(sum);
}

void lic_filter_pair(int filterType, lic_filter_function* filter, lic_integral_function* integral) {
  switch (filterType) {
    case 1: *filter = filter_smoothboxfilter; *integral = filter_smoothboxfilter_integral; return;
    case 2: *filter = filter_trianglefilter; *integral = filter_trianglefilter_integral; return;
    case 3: *filter = filter_astroidfilter; *integral = filter_astroidfilter_integral; return;
    case 4: *filter = filter_otherfilter; *integral = filter_otherfilter_integral; return;
    case 5: *filter = filter_hanningfilter; *integral = filter_hanningfilter_integral; return;
    default: *filter = filter_boxfilter; *integral = filter_boxfilter_integral; return;
  }
}
