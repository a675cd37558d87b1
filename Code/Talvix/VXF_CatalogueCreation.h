#pragma once
// Catalogue rows of image creation, position and time tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectBlobs.h"
#include "KEffectContour.h"
#include "KEffectGradient.h"
#include "KEffectLines.h"
#include "KEffectPattern.h"
#include "KEffectShadeBySample.h"
#include "KEffectShapes.h"

#define VX_CATALOGUE_CREATION(TOOL)                                                                       \
  TOOL(VX_Blobs, VX_SourceOperator, KEffectBlobs, "VessikLantry.VX_Blobs", kSource)                     \
  TOOL(VX_Contour, VX_ThreadedOperator, KEffectContour, "VessikLantry.VX_Contour", kImage)              \
  TOOL(VX_Gradient, VX_ThreadedOperator, KEffectGradient, "VessikLantry.VX_Gradient", kImage)           \
  TOOL(VX_Lines, VX_SourceOperator, KEffectLines, "VessikLantry.VX_Lines", kSource)                     \
  TOOL(VX_Pattern, VX_SourceOperator, KEffectPattern, "VessikLantry.VX_Pattern", kSource)               \
  TOOL(VX_ShadeBySample, VX_ThreadedOperator, KEffectShadeBySample, "VessikLantry.VX_ShadeBySample", kImage) \
  TOOL(VX_Shapes, VX_SourceOperator, KEffectShapes, "VessikLantry.VX_Shapes", kSource)
