#pragma once
// Catalogue rows of image warp tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_WARP(TOOL)
