#pragma once
// Arc cosines of four floats at once, each bit for bit the value std::acos gives. Values from 0.5
// up to (not including) 1 go side by side through the steps the C library's float arc cosine takes
// for them (KArcCosineTest compares every float of that range); any other value goes to std::acos.
void KArcCosines(const float* x, float* result);
