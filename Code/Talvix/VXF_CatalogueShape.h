#pragma once
// Catalogue rows of shape and shape creation tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_SHAPE(TOOL)
