#include "VXNoise.h"

VXNoise::VXNoise() : cellWidth(2.0f), cellHeight(2.0f), low(-2.5f), high(2.5f), samples(25.0f) {}
