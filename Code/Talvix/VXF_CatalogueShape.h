#pragma once
// Catalogue rows of shape and shape creation tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "EffectsShape/KEffectShapeBoolean.h"
#include "EffectsShape/KEffectShapeChartCreate.h"
#include "EffectsShape/KEffectShapeKill.h"
#include "EffectsShape/KEffectShapeMerge.h"
#include "EffectsShape/KEffectShapeOffset.h"
#include "EffectsShape/KEffectShapePrimitiveCreate.h"
#include "EffectsShape/KEffectShapeRender.h"
#include "EffectsShape/KEffectShapeResample.h"
#include "EffectsShape/KEffectShapeShading.h"
#include "EffectsShape/KEffectShapeSmooth.h"
#include "EffectsShape/KEffectShapeSpiralCreate.h"
#include "EffectsShape/KEffectShapeTools.h"
#include "EffectsShape/KEffectShapeTraceCreate.h"
#include "EffectsShape/KEffectShapeTransform.h"
#include "EffectsShape/KEffectShapeTriangulate.h"
#include "EffectsShape/KEffectShapeWriteOn.h"
#include "EffectsShape/KEffectShapeZigZag.h"

// Seventeen rows; the four whose names end in Create come last. VX_ShapeRender is the only row on
// VX_SourceOperator, with kShapeSource. The rest pair VX_ThreadedOperator with kShape, the Create
// rows included. The first column is not always the ID's tail: VX_ShapeSpiral registers as
// "VessikLantry.VX_ShapeSpiralCreate". Renaming the first column leaves the registered ID as it
// is, and changing the string changes the ID without touching the class. Wrapped rows continue
// after a trailing backslash.
#define VX_CATALOGUE_SHAPE(TOOL)                                                                                     \
  TOOL(VX_ShapeBoolean, VX_ThreadedOperator, KEffectShapeBoolean, "VessikLantry.VX_ShapeBoolean", kShape)            \
  TOOL(VX_ShapeKill, VX_ThreadedOperator, KEffectShapeKill, "VessikLantry.VX_ShapeKill", kShape)                     \
  TOOL(VX_ShapeMerge, VX_ThreadedOperator, KEffectShapeMerge, "VessikLantry.VX_ShapeMerge", kShape)                  \
  TOOL(VX_ShapeOffset, VX_ThreadedOperator, KEffectShapeOffset, "VessikLantry.VX_ShapeOffset", kShape)               \
  TOOL(VX_ShapeRender, VX_SourceOperator, KEffectShapeRender, "VessikLantry.VX_ShapeRender", kShapeSource)           \
  TOOL(VX_ShapeResample, VX_ThreadedOperator, KEffectShapeResample, "VessikLantry.VX_ShapeResample", kShape)         \
  TOOL(VX_ShapeShading, VX_ThreadedOperator, KEffectShapeShading, "VessikLantry.VX_ShapeShading", kShape)            \
  TOOL(VX_ShapeSmooth, VX_ThreadedOperator, KEffectShapeSmooth, "VessikLantry.VX_ShapeSmooth", kShape)               \
  TOOL(VX_ShapeTools, VX_ThreadedOperator, KEffectShapeTools, "VessikLantry.VX_ShapeTools", kShape)                  \
  TOOL(VX_ShapeTransform, VX_ThreadedOperator, KEffectShapeTransform, "VessikLantry.VX_ShapeTransform", kShape)      \
  TOOL(VX_ShapeTriangulate, VX_ThreadedOperator, KEffectShapeTriangulate, "VessikLantry.VX_ShapeTriangulate",       \
       kShape)                                                                                                       \
  TOOL(VX_ShapeWriteOn, VX_ThreadedOperator, KEffectShapeWriteOn, "VessikLantry.VX_ShapeWriteOn", kShape)            \
  TOOL(VX_ShapeZigZag, VX_ThreadedOperator, KEffectShapeZigZag, "VessikLantry.VX_ShapeZigZag", kShape)               \
  TOOL(VX_ShapeChartCreate, VX_ThreadedOperator, KEffectShapeChartCreate, "VessikLantry.VX_ShapeChartCreate",       \
       kShape)                                                                                                       \
  TOOL(VX_ShapePrimitiveCreate, VX_ThreadedOperator, KEffectShapePrimitiveCreate,                                  \
       "VessikLantry.VX_ShapePrimitiveCreate", kShape)                                                               \
  TOOL(VX_ShapeSpiral, VX_ThreadedOperator, KEffectShapeSpiralCreate, "VessikLantry.VX_ShapeSpiralCreate", kShape)  \
  TOOL(VX_ShapeTraceCreate, VX_ThreadedOperator, KEffectShapeTraceCreate, "VessikLantry.VX_ShapeTraceCreate",       \
       kShape)
