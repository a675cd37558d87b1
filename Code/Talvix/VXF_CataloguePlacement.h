/*
 * The list expands through a five-parameter TOOL macro that the includer supplies, once per row
 * and in written order. The rows have no separators of their own, so TOOL adds any it needs. The
 * headers above supply the algorithm classes.
 */
#pragma once
// Catalogue rows of image placement tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectCanvas.h"
#include "KEffectCleanEdges.h"
#include "KEffectCropMonsieur.h"
#include "KEffectDuplicate.h"
#include "KEffectMergeAndBone.h"
#include "KEffectPixelRegion.h"
#include "KEffectPlanes.h"
#include "KEffectPositioner.h"
#include "KEffectProject.h"
#include "KEffectPush.h"
#include "KEffectReassemble.h"
#include "KEffectRest.h"

// Twelve rows in alphabetical order, all VX_ThreadedOperator with kImage. Each ID string is the
// first column behind the same prefix. A trailing backslash after the last row would pull the next
// source line into the macro.
#define VX_CATALOGUE_PLACEMENT(TOOL)                                                                         \
  TOOL(VX_Canvas, VX_ThreadedOperator, KEffectCanvas, "VessikLantry.VX_Canvas", kImage)                     \
  TOOL(VX_CleanEdges, VX_ThreadedOperator, KEffectCleanEdges, "VessikLantry.VX_CleanEdges", kImage)         \
  TOOL(VX_CropMonsieur, VX_ThreadedOperator, KEffectCropMonsieur, "VessikLantry.VX_CropMonsieur", kImage)   \
  TOOL(VX_Duplicate, VX_ThreadedOperator, KEffectDuplicate, "VessikLantry.VX_Duplicate", kImage)            \
  TOOL(VX_MergeAndBone, VX_ThreadedOperator, KEffectMergeAndBone, "VessikLantry.VX_MergeAndBone", kImage)   \
  TOOL(VX_PixelRegion, VX_ThreadedOperator, KEffectPixelRegion, "VessikLantry.VX_PixelRegion", kImage)      \
  TOOL(VX_Planes, VX_ThreadedOperator, KEffectPlanes, "VessikLantry.VX_Planes", kImage)                     \
  TOOL(VX_Positioner, VX_ThreadedOperator, KEffectPositioner, "VessikLantry.VX_Positioner", kImage)         \
  TOOL(VX_Project, VX_ThreadedOperator, KEffectProject, "VessikLantry.VX_Project", kImage)                  \
  TOOL(VX_Push, VX_ThreadedOperator, KEffectPush, "VessikLantry.VX_Push", kImage)                           \
  TOOL(VX_Reassemble, VX_ThreadedOperator, KEffectReassemble, "VessikLantry.VX_Reassemble", kImage)         \
  TOOL(VX_Rest, VX_ThreadedOperator, KEffectRest, "VessikLantry.VX_Rest", kImage)
