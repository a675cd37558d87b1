#pragma once
// Random source of the shading library's lattice tables: a 32-bit Mersenne Twister with the
// multiplicative seeding of its first published form. Unguarded process-wide state.
#include <cstdint>

void sgenrand(uint32_t seed);
uint32_t genrand();
