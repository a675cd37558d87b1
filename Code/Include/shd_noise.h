#pragma once
// Lattice noises over a fixed byte permutation: value, gradient, their blend, value convolution
// and sparse convolution noise. Each table is built at its noise's first call from the random
// source seeded with 665; the builds are unguarded process-wide state.

double vnoise(double x, double y, double z);
double gnoise(double x, double y, double z);
double gvnoise(double x, double y, double z);
double vcnoise(double x, double y, double z);
double scnoise(double x, double y, double z);
// Radial Catmull-Rom filter at squared distance d >= 0, read from a 401-entry table.
double catrom2(double d);

// Read access for checks of the lattice tables.
const unsigned char* shd_noise_perm();
// The value table, built by the first vnoise or vcnoise (null before).
const double* shd_noise_valueTab();
