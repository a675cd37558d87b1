#pragma once
// Catalogue rows of image tools (beams, extrude, sort, noise and their kin): host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_IMAGE(TOOL)
