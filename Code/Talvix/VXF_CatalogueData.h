#pragma once
// Catalogue rows of data, number and text tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_DATA(TOOL)
