#pragma once
// Catalogue rows of 3-D scene, duplicate and region tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#define VX_CATALOGUE_SCENE3D(TOOL)
