#pragma once
// Catalogue rows of image warp tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectBend.h"
#include "KEffectDirectionalScale.h"
#include "KEffectKaleidoscope.h"
#include "KEffectLensDistortion.h"
#include "KEffectMirror.h"
#include "KEffectOffset.h"
#include "KEffectRadial.h"
#include "KEffectRelativeTransform.h"
#include "KEffectRemap.h"
#include "KEffectSegmentTransform.h"
#include "KEffectShear.h"
#include "KEffectShuffle.h"
#include "KEffectSpherize.h"
#include "KEffectStretch.h"
#include "KEffectTransform.h"

// Fifteen rows in alphabetical order, all VX_ThreadedOperator with kImage, with each ID being the
// first column behind the same prefix. Three rows wrap their kind onto a second line, and the
// backslash at the break keeps the row inside the macro. The final row must end without a
// backslash so the macro stops there.
#define VX_CATALOGUE_WARP(TOOL)                                                                                  \
  TOOL(VX_Bend, VX_ThreadedOperator, KEffectBend, "VessikLantry.VX_Bend", kImage)                                \
  TOOL(VX_DirectionalScale, VX_ThreadedOperator, KEffectDirectionalScale, "VessikLantry.VX_DirectionalScale",    \
       kImage)                                                                                                   \
  TOOL(VX_Kaleidoscope, VX_ThreadedOperator, KEffectKaleidoscope, "VessikLantry.VX_Kaleidoscope", kImage)        \
  TOOL(VX_LensDistortion, VX_ThreadedOperator, KEffectLensDistortion, "VessikLantry.VX_LensDistortion", kImage)  \
  TOOL(VX_Mirror, VX_ThreadedOperator, KEffectMirror, "VessikLantry.VX_Mirror", kImage)                          \
  TOOL(VX_Offset, VX_ThreadedOperator, KEffectOffset, "VessikLantry.VX_Offset", kImage)                          \
  TOOL(VX_Radial, VX_ThreadedOperator, KEffectRadial, "VessikLantry.VX_Radial", kImage)                          \
  TOOL(VX_RelativeTransform, VX_ThreadedOperator, KEffectRelativeTransform, "VessikLantry.VX_RelativeTransform", \
       kImage)                                                                                                   \
  TOOL(VX_Remap, VX_ThreadedOperator, KEffectRemap, "VessikLantry.VX_Remap", kImage)                             \
  TOOL(VX_SegmentTransform, VX_ThreadedOperator, KEffectSegmentTransform, "VessikLantry.VX_SegmentTransform",    \
       kImage)                                                                                                   \
  TOOL(VX_Shear, VX_ThreadedOperator, KEffectShear, "VessikLantry.VX_Shear", kImage)                             \
  TOOL(VX_Shuffle, VX_ThreadedOperator, KEffectShuffle, "VessikLantry.VX_Shuffle", kImage)                       \
  TOOL(VX_Spherize, VX_ThreadedOperator, KEffectSpherize, "VessikLantry.VX_Spherize", kImage)                    \
  TOOL(VX_Stretch, VX_ThreadedOperator, KEffectStretch, "VessikLantry.VX_Stretch", kImage)                       \
  TOOL(VX_Transform, VX_ThreadedOperator, KEffectTransform, "VessikLantry.VX_Transform", kImage)
