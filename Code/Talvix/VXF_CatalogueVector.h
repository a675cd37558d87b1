/*
 * The list expands through the includer's five-parameter TOOL macro, one call per row in written
 * order. The headers above supply the five algorithm classes.
 */
#pragma once
// Catalogue rows of image vector tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectVectorBlur.h"
#include "KEffectVectorField.h"
#include "KEffectVectorMotion.h"
#include "KEffectVectorTime.h"
#include "KEffectVectorVisualization.h"

// All five rows use VX_ThreadedOperator, and VX_VectorTime alone is kImageTime. TOOL must add any
// separator, because the rows have none.
#define VX_CATALOGUE_VECTOR(TOOL)                                                                             \
  TOOL(VX_VectorBlur, VX_ThreadedOperator, KEffectVectorBlur, "VessikLantry.VX_VectorBlur", kImage)           \
  TOOL(VX_VectorField, VX_ThreadedOperator, KEffectVectorField, "VessikLantry.VX_VectorField", kImage)        \
  TOOL(VX_VectorMotion, VX_ThreadedOperator, KEffectVectorMotion, "VessikLantry.VX_VectorMotion", kImage)     \
  TOOL(VX_VectorTime, VX_ThreadedOperator, KEffectVectorTime, "VessikLantry.VX_VectorTime", kImageTime)       \
  TOOL(VX_VectorVisualization, VX_ThreadedOperator, KEffectVectorVisualization,                               \
       "VessikLantry.VX_VectorVisualization", kImage)
