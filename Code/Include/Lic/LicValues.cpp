#include "LicValues.h"

// The image, the map and its size belong to an application of the block: left unset here.
LicValues::LicValues()
    : lineLength(40.0f), noiseCell(2.0f), mapMode(2), perpendicular(1), imageMode(1), reserved(0) {}
