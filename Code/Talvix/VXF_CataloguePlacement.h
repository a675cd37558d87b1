#pragma once
// Catalogue rows of image placement tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_PLACEMENT(TOOL)
