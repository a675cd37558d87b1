#pragma once
// Catalogue rows of image tools (beams, extrude, sort, noise and their kin): host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectAverage.h"
#include "KEffectCombine.h"
#include "KEffectDeflicker.h"
#include "KEffectEat.h"
#include "KEffectMapFilter.h"
#include "KEffectNoise.h"
#include "KEffectSmear.h"
#include "KEffectSort.h"

#define VX_CATALOGUE_IMAGE(TOOL)                                                                    \
  TOOL(VX_Average, VX_ThreadedOperator, KEffectAverage, "VessikLantry.VX_Average", kImageTime)       \
  TOOL(VX_Combine, VX_ThreadedOperator, KEffectCombine, "VessikLantry.VX_Combine", kImage)           \
  TOOL(VX_Deflicker, VX_ThreadedOperator, KEffectDeflicker, "VessikLantry.VX_Deflicker", kImage)     \
  TOOL(VX_Eat, VX_ThreadedOperator, KEffectEat, "VessikLantry.VX_Eat", kImage)                       \
  TOOL(VX_MapFilter, VX_ThreadedOperator, KEffectMapFilter, "VessikLantry.VX_MapFilter", kImage)     \
  TOOL(VX_Noise, VX_ThreadedOperator, KEffectNoise, "VessikLantry.VX_Noise", kImage)                 \
  TOOL(VX_Smear, VX_ThreadedOperator, KEffectSmear, "VessikLantry.VX_Smear", kImage)                 \
  TOOL(VX_Sort, VX_ThreadedOperator, KEffectSort, "VessikLantry.VX_Sort", kImage)
