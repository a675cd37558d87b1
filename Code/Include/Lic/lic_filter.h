#pragma once
// The engine's filter kernels and their integrals; all read their parameters from vars.current.
struct KLicVariables;

using lic_filter_function = float (*)(KLicVariables& vars, float t);
using lic_integral_function = float (*)(KLicVariables& vars, float a, float b);

float filter_boxfilter(KLicVariables& vars, float t);
float filter_smoothboxfilter(KLicVariables& vars, float t);
float filter_trianglefilter(KLicVariables& vars, float t);
float filter_astroidfilter(KLicVariables& vars, float t);
float filter_hanningfilter(KLicVariables& vars, float t);
// Linear interpolation in otherWeights at t / L * 128 + 128.
float filter_otherfilter(KLicVariables& vars, float t);

float filter_boxfilter_integral(KLicVariables& vars, float a, float b);
float filter_smoothboxfilter_integral(KLicVariables& vars, float a, float b);
float filter_trianglefilter_integral(KLicVariables& vars, float a, float b);
float filter_astroidfilter_integral(KLicVariables& vars, float a, float b);
float filter_hanningfilter_integral(KLicVariables& vars, float a, float b);
// The "other" kernel integrated piece by piece between its weights.
float filter_otherfilter_integral(KLicVariables& vars, float a, float b);

// The kernel and integral of a filter type (0 box, 1 smooth box, 2 triangle, 3 astroid, 4 other,
// 5 Hanning; any other value the box).
void lic_filter_pair(int filterType, lic_filter_function* filter, lic_integral_function* integral);
