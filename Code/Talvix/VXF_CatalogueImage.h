/*
 * A caller passes in a TOOL macro of five parameters, and the list expands to one call of it per
 * row, in written order. TOOL must add any separator, because the rows carry none. The seventeen
 * headers above match the seventeen algorithm classes in the third column.
 */
#pragma once
// Catalogue rows of image tools (beams, extrude, sort, noise and their kin): host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectAverage.h"
#include "KEffectBeams.h"
#include "KEffectBevel.h"
#include "KEffectBorder.h"
#include "KEffectChannelShifter.h"
#include "KEffectCombine.h"
#include "KEffectCutAndBleed.h"
#include "KEffectDeflicker.h"
#include "KEffectEat.h"
#include "KEffectExtrude.h"
#include "KEffectMapFilter.h"
#include "KEffectMatteCleaner.h"
#include "KEffectNoise.h"
#include "KEffectPlastic.h"
#include "KEffectRelight.h"
#include "KEffectSmear.h"
#include "KEffectSort.h"

// Seventeen rows in alphabetical order, all on VX_ThreadedOperator. VX_Average is the only row
// whose kind is kImageTime; the rest are kImage. To add a tool, include its header and insert a
// row ending in a backslash. Leave the final row without one, because a trailing backslash would
// pull the next source line into the macro.
#define VX_CATALOGUE_IMAGE(TOOL)                                                                              \
  TOOL(VX_Average, VX_ThreadedOperator, KEffectAverage, "VessikLantry.VX_Average", kImageTime)                 \
  TOOL(VX_Beams, VX_ThreadedOperator, KEffectBeams, "VessikLantry.VX_Beams", kImage)                           \
  TOOL(VX_Bevel, VX_ThreadedOperator, KEffectBevel, "VessikLantry.VX_Bevel", kImage)                           \
  TOOL(VX_Border, VX_ThreadedOperator, KEffectBorder, "VessikLantry.VX_Border", kImage)                        \
  TOOL(VX_ChannelShifter, VX_ThreadedOperator, KEffectChannelShifter, "VessikLantry.VX_ChannelShifter", kImage) \
  TOOL(VX_Combine, VX_ThreadedOperator, KEffectCombine, "VessikLantry.VX_Combine", kImage)                     \
  TOOL(VX_CutAndBleed, VX_ThreadedOperator, KEffectCutAndBleed, "VessikLantry.VX_CutAndBleed", kImage)         \
  TOOL(VX_Deflicker, VX_ThreadedOperator, KEffectDeflicker, "VessikLantry.VX_Deflicker", kImage)               \
  TOOL(VX_Eat, VX_ThreadedOperator, KEffectEat, "VessikLantry.VX_Eat", kImage)                                 \
  TOOL(VX_Extrude, VX_ThreadedOperator, KEffectExtrude, "VessikLantry.VX_Extrude", kImage)                     \
  TOOL(VX_MapFilter, VX_ThreadedOperator, KEffectMapFilter, "VessikLantry.VX_MapFilter", kImage)               \
  TOOL(VX_MatteCleaner, VX_ThreadedOperator, KEffectMatteCleaner, "VessikLantry.VX_MatteCleaner", kImage)      \
  TOOL(VX_Noise, VX_ThreadedOperator, KEffectNoise, "VessikLantry.VX_Noise", kImage)                           \
  TOOL(VX_Plastic, VX_ThreadedOperator, KEffectPlastic, "VessikLantry.VX_Plastic", kImage)                     \
  TOOL(VX_Relight, VX_ThreadedOperator, KEffectRelight, "VessikLantry.VX_Relight", kImage)                     \
  TOOL(VX_Smear, VX_ThreadedOperator, KEffectSmear, "VessikLantry.VX_Smear", kImage)                           \
  TOOL(VX_Sort, VX_ThreadedOperator, KEffectSort, "VessikLantry.VX_Sort", kImage)
