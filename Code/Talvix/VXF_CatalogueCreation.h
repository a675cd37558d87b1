#pragma once
// Catalogue rows of image creation, position and time tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectBlobs.h"
#include "KEffectContour.h"
#include "KEffectGenerate.h"
#include "KEffectGradient.h"
#include "KEffectLineAndFill.h"
#include "KEffectLines.h"
#include "KEffectPattern.h"
#include "KEffectSeamless.h"
#include "KEffectSeamlessLoop.h"
#include "KEffectShadeBySample.h"
#include "KEffectShapes.h"
#include "KEffectSmartFieldStrobe.h"
#include "KEffectTimeMapper.h"
#include "KEffectUV.h"

// In this list the operator base and the kind go together. The four VX_SourceOperator rows carry
// kSource, and the VX_ThreadedOperator rows carry kImage or kImageTime, the latter for
// SeamlessLoop, SmartFieldStrobe and TimeMapper. A row may wrap, as SmartFieldStrobe's does, as
// long as the break ends in a backslash. TOOL has to supply any separator, because the rows have
// none.
#define VX_CATALOGUE_CREATION(TOOL)                                                                            \
  TOOL(VX_Blobs, VX_SourceOperator, KEffectBlobs, "VessikLantry.VX_Blobs", kSource)                          \
  TOOL(VX_Contour, VX_ThreadedOperator, KEffectContour, "VessikLantry.VX_Contour", kImage)                   \
  TOOL(VX_Generate, VX_ThreadedOperator, KEffectGenerate, "VessikLantry.VX_Generate", kImage)                \
  TOOL(VX_Gradient, VX_ThreadedOperator, KEffectGradient, "VessikLantry.VX_Gradient", kImage)                \
  TOOL(VX_LineAndFill, VX_ThreadedOperator, KEffectLineAndFill, "VessikLantry.VX_LineAndFill", kImage)       \
  TOOL(VX_Lines, VX_SourceOperator, KEffectLines, "VessikLantry.VX_Lines", kSource)                          \
  TOOL(VX_Pattern, VX_SourceOperator, KEffectPattern, "VessikLantry.VX_Pattern", kSource)                    \
  TOOL(VX_Seamless, VX_ThreadedOperator, KEffectSeamless, "VessikLantry.VX_Seamless", kImage)                \
  TOOL(VX_SeamlessLoop, VX_ThreadedOperator, KEffectSeamlessLoop, "VessikLantry.VX_SeamlessLoop", kImageTime) \
  TOOL(VX_ShadeBySample, VX_ThreadedOperator, KEffectShadeBySample, "VessikLantry.VX_ShadeBySample", kImage) \
  TOOL(VX_Shapes, VX_SourceOperator, KEffectShapes, "VessikLantry.VX_Shapes", kSource)                       \
  TOOL(VX_SmartFieldStrobe, VX_ThreadedOperator, KEffectSmartFieldStrobe, "VessikLantry.VX_SmartFieldStrobe", \
       kImageTime)                                                                                             \
  TOOL(VX_TimeMapper, VX_ThreadedOperator, KEffectTimeMapper, "VessikLantry.VX_TimeMapper", kImageTime)      \
  TOOL(VX_UV, VX_ThreadedOperator, KEffectUV, "VessikLantry.VX_UV", kImage)
