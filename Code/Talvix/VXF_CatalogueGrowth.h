#pragma once
// Catalogue rows of image tools built on shapes and growth (pack, worm, grow and their kin): host-facing class, operator base, algorithm class,
// registration ID, kind of entry.

#include "EffectsShape/KEffectConnect.h"
#include "EffectsShape/KEffectWorm.h"
#include "KEffectAnalyzer.h"
#include "KEffectBlurSpace.h"
#include "KEffectFind.h"
#include "KEffectFlur.h"
#include "KEffectFragments.h"
#include "KEffectGrow.h"
#include "KEffectGrowColor.h"
#include "KEffectMicrowaves.h"
#include "KEffectPack.h"
#include "KEffectPainterly.h"
#include "KEffectRasterize.h"
#include "KEffectSpread.h"
#include "KEffectSwitcher.h"
#include "KEffectWirelessLink.h"

// Nineteen rows. All but VX_WirelessLinky use VX_ThreadedOperator with kImage; that one pairs
// VX_SourceOperator with kSource, the same pairing the source rows in the creation catalogue use.
// Each expansion follows the written order, so moving a row reorders whatever TOOL produces. End
// every line but the last with a backslash; a row may wrap across two lines that way.
#define VX_CATALOGUE_GROWTH(TOOL)                                                                          \
  TOOL(VX_Analyzer, VX_ThreadedOperator, KEffectAnalyzer, "VessikLantry.VX_Analyzer", kImage)              \
  TOOL(VX_BlurSpace, VX_ThreadedOperator, KEffectBlurSpace, "VessikLantry.VX_BlurSpace", kImage)           \
  TOOL(VX_Connect, VX_ThreadedOperator, KEffectConnect, "VessikLantry.VX_Connect", kImage)                  \
  TOOL(VX_Extend, VX_ThreadedOperator, KEffectExtend, "VessikLantry.VX_Extend", kImage)                     \
  TOOL(VX_Find, VX_ThreadedOperator, KEffectFind, "VessikLantry.VX_Find", kImage)                           \
  TOOL(VX_Flur, VX_ThreadedOperator, KEffectFlur, "VessikLantry.VX_Flur", kImage)                           \
  TOOL(VX_Fragments, VX_ThreadedOperator, KEffectFragments, "VessikLantry.VX_Fragments", kImage)           \
  TOOL(VX_Grow, VX_ThreadedOperator, KEffectGrow, "VessikLantry.VX_Grow", kImage)                           \
  TOOL(VX_GrowColor, VX_ThreadedOperator, KEffectGrowColor, "VessikLantry.VX_GrowColor", kImage)            \
  TOOL(VX_Microwaves, VX_ThreadedOperator, KEffectMicrowaves, "VessikLantry.VX_Microwaves", kImage)        \
  TOOL(VX_Pack, VX_ThreadedOperator, KEffectPack, "VessikLantry.VX_Pack", kImage)                           \
  TOOL(VX_Painterly, VX_ThreadedOperator, KEffectPainterly, "VessikLantry.VX_Painterly", kImage)           \
  TOOL(VX_Rasterize, VX_ThreadedOperator, KEffectRasterize, "VessikLantry.VX_Rasterize", kImage)           \
  TOOL(VX_Spiral, VX_ThreadedOperator, KEffectSpiral, "VessikLantry.VX_Spiral", kImage)                     \
  TOOL(VX_Spread, VX_ThreadedOperator, KEffectSpread, "VessikLantry.VX_Spread", kImage)                     \
  TOOL(VX_Switcher, VX_ThreadedOperator, KEffectSwitcher, "VessikLantry.VX_Switcher", kImage)               \
  TOOL(VX_WirelessLink, VX_ThreadedOperator, KEffectWirelessLink, "VessikLantry.VX_WirelessLink", kImage)   \
  TOOL(VX_WirelessLinky, VX_SourceOperator, KEffectWirelessLinky, "VessikLantry.VX_WirelessLinky", kSource) \
  TOOL(VX_Worm, VX_ThreadedOperator, KEffectWorm, "VessikLantry.VX_Worm", kImage)
