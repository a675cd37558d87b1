/*
 * The list expands through a five-parameter TOOL macro that the includer passes in, one call per
 * row in written order, with no separators between calls. Unlike the image catalogues, the
 * operator bases here are not all VX_ThreadedOperator. So besides the algorithm headers from
 * Effects3D, the file includes the headers of the two 3-D operator bases the second column names,
 * and the expansion can derive from them.
 */
#pragma once
// Catalogue rows of 3-D scene, duplicate and region tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "Effects3D/KEffectAlign3D.h"
#include "Effects3D/KEffectConnect3D.h"
#include "Effects3D/KEffectDataDuplicate3D.h"
#include "Effects3D/KEffectKill3D.h"
#include "Effects3D/KEffectMappedDuplicate3D.h"
#include "Effects3D/KEffectObjectify3D.h"
#include "Effects3D/KEffectPolyPlay3D.h"
#include "Effects3D/KEffectRegion3DCube.h"
#include "Effects3D/KEffectRetime3D.h"
#include "Effects3D/KEffectRegion3DImage.h"
#include "Effects3D/KEffectRegion3DMerge.h"
#include "Effects3D/KEffectRegion3DModify.h"
#include "Effects3D/KEffectRegion3DNoise.h"
#include "Effects3D/KEffectRegion3DPlane.h"
#include "Effects3D/KEffectRegion3DShape.h"
#include "Effects3D/KEffectRegion3DSphere.h"
#include "Effects3D/KEffectRegion3DTransform.h"
#include "Effects3D/KEffectTool3D.h"
#include "Effects3D/KEffectVertexPlay3D.h"
#include "VXF_DuplicateOperator3D.h"
#include "VXF_SceneGeometryOperator3D.h"

// Three groups, each with its own pairing of base and kind. Seven VX_SceneGeometryOperator3D rows
// carry kScene3D. Three VX_DuplicateOperator3D rows carry kDuplicate3D, VX_Retime3D among them.
// Nine Region3D rows on VX_ThreadedOperator carry kRegion and come last. No row here mixes the
// pairings. Rows may wrap across lines ending in a backslash, and the last row ends without one.
#define VX_CATALOGUE_SCENE3D(TOOL)                                                                                \
  TOOL(VX_Align3D, VX_SceneGeometryOperator3D, KEffectAlign3D, "VessikLantry.VX_Align3D", kScene3D)                \
  TOOL(VX_Connect3D, VX_SceneGeometryOperator3D, KEffectConnect3D, "VessikLantry.VX_Connect3D", kScene3D)          \
  TOOL(VX_DataDuplicate3D, VX_DuplicateOperator3D, KEffectDataDuplicate3D, "VessikLantry.VX_DataDuplicate3D",      \
       kDuplicate3D)                                                                                              \
  TOOL(VX_Kill3D, VX_SceneGeometryOperator3D, KEffectKill3D, "VessikLantry.VX_Kill3D", kScene3D)                   \
  TOOL(VX_MappedDuplicate3D, VX_DuplicateOperator3D, KEffectMappedDuplicate3D,                                  \
       "VessikLantry.VX_MappedDuplicate3D", kDuplicate3D)                                                         \
  TOOL(VX_Objectify3D, VX_SceneGeometryOperator3D, KEffectObjectify3D, "VessikLantry.VX_Objectify3D", kScene3D)    \
  TOOL(VX_PolyPlay3D, VX_SceneGeometryOperator3D, KEffectPolyPlay3D, "VessikLantry.VX_PolyPlay3D", kScene3D)       \
  TOOL(VX_Retime3D, VX_DuplicateOperator3D, KEffectRetime3D, "VessikLantry.VX_Retime3D", kDuplicate3D)           \
  TOOL(VX_Tool3D, VX_SceneGeometryOperator3D, KEffectTool3D, "VessikLantry.VX_Tool3D", kScene3D)                   \
  TOOL(VX_VertexPlay3D, VX_SceneGeometryOperator3D, KEffectVertexPlay3D, "VessikLantry.VX_VertexPlay3D", kScene3D) \
  TOOL(VX_Region3DCube, VX_ThreadedOperator, KEffectRegion3DCube, "VessikLantry.VX_Region3DCube", kRegion)           \
  TOOL(VX_Region3DImage, VX_ThreadedOperator, KEffectRegion3DImage, "VessikLantry.VX_Region3DImage", kRegion)        \
  TOOL(VX_Region3DMerge, VX_ThreadedOperator, KEffectRegion3DMerge, "VessikLantry.VX_Region3DMerge", kRegion)        \
  TOOL(VX_Region3DModify, VX_ThreadedOperator, KEffectRegion3DModify, "VessikLantry.VX_Region3DModify", kRegion)     \
  TOOL(VX_Region3DNoise, VX_ThreadedOperator, KEffectRegion3DNoise, "VessikLantry.VX_Region3DNoise", kRegion)        \
  TOOL(VX_Region3DPlane, VX_ThreadedOperator, KEffectRegion3DPlane, "VessikLantry.VX_Region3DPlane", kRegion)        \
  TOOL(VX_Region3DShape, VX_ThreadedOperator, KEffectRegion3DShape, "VessikLantry.VX_Region3DShape", kRegion)        \
  TOOL(VX_Region3DSphere, VX_ThreadedOperator, KEffectRegion3DSphere, "VessikLantry.VX_Region3DSphere", kRegion)     \
  TOOL(VX_Region3DTransform, VX_ThreadedOperator, KEffectRegion3DTransform, "VessikLantry.VX_Region3DTransform",    \
       kRegion)
