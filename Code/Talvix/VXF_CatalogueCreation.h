#pragma once
// Catalogue rows of image creation, position and time tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_CREATION(TOOL)
