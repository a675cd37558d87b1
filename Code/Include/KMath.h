#pragma once
// Small numeric helpers shared by the tools.

// The real roots of a·x² + b·x + c; false (roots untouched) when there are none or a is 0.
bool SolveQuadratic(float a, float b, float c, float& root1, float& root2);

// An eased ramp from 0 at lo to 1 at hi (descending when hi < lo).
// type 0 linear, 1 ease-in, 2 ease-out, 3 smoothstep; any other type linear.
float KTween(float v, float lo, float hi, int type);
