/*
 * A table kept as one macro that takes another macro's name: the includer defines a TOOL macro
 * with five parameters and passes it in, and the list expands to one TOOL call per row in the
 * order written. The headers above supply the algorithm classes the third column names.
 */
#pragma once
// Catalogue rows of the colour tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectBoundingBox.h"
#include "KEffectColorMap.h"
#include "KEffectDither.h"
#include "KEffectHueSaturation.h"
#include "KEffectInvert.h"
#include "KEffectMatchColor.h"
#include "KEffectRecolor.h"
#include "KEffectReplaceColor.h"
#include "KEffectSolid.h"
#include "KEffectThreshold.h"

// The rows have no separators, so TOOL must supply any its expansion needs. Every line but the
// last ends in a backslash, so a new last row needs one added to the line before it. All ten rows
// use VX_ThreadedOperator with kImage. The first column need not match the algorithm class:
// VX_Color runs KEffectSolid.
#define VX_CATALOGUE_COLOUR(TOOL)                                                                         \
  TOOL(VX_BooundingBox, VX_ThreadedOperator, KEffectBoundingBox, "VessikLantry.VX_BoundingBox", kImage) \
  TOOL(VX_Color, VX_ThreadedOperator, KEffectSolid, "VessikLantry.VX_Color", kImage)               \
  TOOL(VX_ColorMap, VX_ThreadedOperator, KEffectColorMap, "VessikLantry.VX_ColorMap", kImage)      \
  TOOL(VX_Dither, VX_ThreadedOperator, KEffectDither, "VessikLantry.VX_Dither", kImage)            \
  TOOL(VX_HueSaturation, VX_ThreadedOperator, KEffectHueSaturation, "VessikLantry.VX_HueSaturation", \
       kImage)                                                                                     \
  TOOL(VX_Invert, VX_ThreadedOperator, KEffectInvert, "VessikLantry.VX_Invert", kImage)             \
  TOOL(VX_MatchColor, VX_ThreadedOperator, KEffectMatchColor, "VessikLantry.VX_MatchColor", kImage) \
  TOOL(VX_Recolor, VX_ThreadedOperator, KEffectRecolor, "VessikLantry.VX_Recolor", kImage)       \
  TOOL(VX_ReplaceColor, VX_ThreadedOperator, KEffectReplaceColor, "VessikLantry.VX_ReplaceColor", kImage) \
  TOOL(VX_Threshold, VX_ThreadedOperator, KEffectThreshold, "VessikLantry.VX_Threshold", kImage)

