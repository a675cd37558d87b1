#pragma once
// The hashed noise functions behind the "Generate" tool's patterns: pure functions of a point, a
// phase t and for some a setting, in single precision, safe on any number of threads. The hash
// constants are part of each pattern's look.
#include "KVector.h"

namespace KGenerateNoise {

// -1 to 1, bilinear over hashed lattice corners.
float ValueNoiseA(KVector2 p);
// 0 to 1, another hash.
float ValueNoiseB(KVector2 p);
// Two hashed values -0.5 to 0.5 a corner, blended like ValueNoiseA.
KVector2 VectorNoise2(KVector2 p);
// A corner gradient turned by 0.7 t.
KVector2 HashRotate2(KVector2 i, float t);
// Two-dimensional simplex noise with gradients turning with t.
float SimplexFlow2(KVector2 p, float t);
float SimplexFlow3(KVector3 p, float t);
KVector3 RandomRotate3(KVector3 c, float t);
float FluidNoise(KVector2 p, float t);
// Standard three-dimensional simplex noise, -1 to 1.
float SimplexNoise3(KVector3 p);
// n octaves of value noise on a lattice of scale s repeating with period on both axes; 0 for
// n <= 0 or a scale of 0.
float PlasmaNoise(KVector2 p, float t, float s, int n, KVector2 period);
// Distance to the nearest moving cell point smoothed by w, and the cell colour: (d, r, g, b).
// A smoothing at or below 0 takes the plain nearest point.
KVector4 SmoothVoronoi(KVector2 p, float t, float w);
float WaterNoise(KVector2 p, float t, float no, float de);

}  // namespace KGenerateNoise
