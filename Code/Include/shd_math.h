#pragma once
// Shading-language style helpers over doubles and the classic gradient noise in one, two and
// three dimensions. Vectors are arrays of doubles. The classic noise tables are built from the
// C library's rand at the first call of any pnoise; they are unguarded process-wide state, so the
// first call must not run on two threads at once.

double Abs(double x);
double dmax(double a, double b);
double dmin(double a, double b);
double clamp(double x, double a, double b);
double mod(double a, double b);
double fract(double x);
double step(double a, double x);
double bias(double b, double x);
double gain(double g, double x);
double gammacorrect(double g, double x);
double smoothstep(double a, double b, double x);
double smoothstepd(double a, double b, double x);
double pulse(double a, double b, double fuzz, double x);
double smoothpulse(double a, double b, double fuzz, double x);
double sintergral(double x, double e);
double tintergral(double x, double e);
double length(const double v[3]);
double distance(const double u[3], const double v[3]);
void normalize2(double v[2]);
void normalize3(double v[3]);
void mix(double out[3], const double a[3], const double b[3], double t);
void faceforward(double out[3], const double n[3], const double i[3]);
// Catmull-Rom spline through nknots knots at x in [0, 1]; 0 with fewer than four knots.
double spline(double x, int nknots, const double* knots);
// spline on each component of nknots knot triples.
void Cspline(double out[3], double x, int nknots, const double* knots);

double pnoise1(double x);
double pnoise2(const double v[2]);
double pnoise3(const double v[3]);
double pnoise(const double* v, int dim);

// Sum of octaves of 0.5 pnoise3 + 0.5; the point is scaled in place by 1, 2, 4, ... in turn, so
// octave i samples it at 2^(i(i+1)/2) times its original position.
double VLfBm(double point[3], double octaves, double gain);
