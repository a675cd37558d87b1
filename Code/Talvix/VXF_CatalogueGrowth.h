#pragma once
// Catalogue rows of image tools built on shapes and growth (pack, worm, grow and their kin): host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_GROWTH(TOOL)
