/*
 * The rows are expanded through a TOOL macro that the includer defines with five parameters and
 * passes in, one call per row in the order written. The list holds no separators, so TOOL adds any
 * its expansion needs. The headers above bring in the algorithm classes named in the third column,
 * so the expansion compiles wherever this file is included. The order is the written one, not
 * alphabetical: the channel-creation row sits after the transforms, the number and text rows
 * follow, and the remaining creators close the list, so moving a row changes the order of whatever
 * TOOL generates.
 */
#pragma once
// Catalogue rows of data, number and text tools: host-facing class, operator base, algorithm class,
// registration ID, kind of entry.
#include "KEffectDataChannelsCopy.h"
#include "KEffectDataChannelsCreate.h"
#include "KEffectDataDelete.h"
#include "KEffectDataFromImageCreate.h"
#include "KEffectDataFromImageHistogramCreate.h"
#include "KEffectDataFromImagePackCreate.h"
#include "KEffectDataFromRegion3DCreate.h"
#include "KEffectDataGrow.h"
#include "KEffectDataInfo.h"
#include "KEffectDataLoaderCreate.h"
#include "KEffectDataMath.h"
#include "KEffectDataMerge.h"
#include "KEffectDataPatternCreate.h"
#include "KEffectDataRemap.h"
#include "KEffectDataSelect.h"
#include "KEffectDataSetConstant.h"
#include "KEffectDataSetManual.h"
#include "KEffectDataSetRamp.h"
#include "KEffectDataSetRandom.h"
#include "KEffectDataSort.h"
#include "KEffectDataTool.h"
#include "KEffectDataTransform.h"
#include "KEffectNumberBeat.h"
#include "KEffectNumberColorSwitchboard.h"
#include "KEffectNumberRandom.h"
#include "KEffectTextFormula.h"
#include "KEffectTextFromFile.h"
#include "KEffectTextJuggle.h"
#include "KEffectTextWrite.h"

// Twenty-nine rows, all on VX_ThreadedOperator, so only the kind column sets them apart. The data
// tools are kData. The three number tools are kNumber or kNumberTime. The four text tools are
// kText or kTextTime, with TextFromFile as the only kTextTime row. The first column, the algorithm
// class and the ID string are independent: VX_DataCopy runs KEffectDataChannelsCopy, and
// VX_DataFromImageCreate registers as "VessikLantry.VX_DataCFromImageCreate". Renaming the first
// column therefore leaves the registered ID alone, so search for a tool by its string. Wrapped
// rows continue after a trailing backslash, and the last row carries none.
#define VX_CATALOGUE_DATA(TOOL)                                                                                  \
  TOOL(VX_DataCopy, VX_ThreadedOperator, KEffectDataChannelsCopy, "VessikLantry.VX_DataCopy", kData) \
  TOOL(VX_DataDelete, VX_ThreadedOperator, KEffectDataDelete, "VessikLantry.VX_DataDelete", kData) \
  TOOL(VX_DataGrow, VX_ThreadedOperator, KEffectDataGrow, "VessikLantry.VX_DataGrow", kData) \
  TOOL(VX_DataInfo, VX_ThreadedOperator, KEffectDataInfo, "VessikLantry.VX_DataInfo", kData) \
  TOOL(VX_DataMath, VX_ThreadedOperator, KEffectDataMath, "VessikLantry.VX_DataMath", kData) \
  TOOL(VX_DataMerge, VX_ThreadedOperator, KEffectDataMerge, "VessikLantry.VX_DataMerge", kData) \
  TOOL(VX_DataRemap, VX_ThreadedOperator, KEffectDataRemap, "VessikLantry.VX_DataRemap", kData) \
  TOOL(VX_DataSelect, VX_ThreadedOperator, KEffectDataSelect, "VessikLantry.VX_DataSelect", kData) \
  TOOL(VX_DataSetConstant, VX_ThreadedOperator, KEffectDataSetConstant, "VessikLantry.VX_DataSetConstant", kData) \
  TOOL(VX_DataSetManual, VX_ThreadedOperator, KEffectDataSetManual, "VessikLantry.VX_DataSetManual", kData) \
  TOOL(VX_DataSetRamp, VX_ThreadedOperator, KEffectDataSetRamp, "VessikLantry.VX_DataSetRamp", kData) \
  TOOL(VX_DataSetRandom, VX_ThreadedOperator, KEffectDataSetRandom, "VessikLantry.VX_DataSetRandom", kData) \
  TOOL(VX_DataSort, VX_ThreadedOperator, KEffectDataSort, "VessikLantry.VX_DataSort", kData) \
  TOOL(VX_DataTool, VX_ThreadedOperator, KEffectDataTool, "VessikLantry.VX_DataTool", kData) \
  TOOL(VX_DataTransform, VX_ThreadedOperator, KEffectDataTransform, "VessikLantry.VX_DataTransform", kData) \
  TOOL(VX_DataChannelsCreate, VX_ThreadedOperator, KEffectDataChannelsCreate, "VessikLantry.VX_DataChannelsCreate", \
       kData) \
  TOOL(VX_NumberBeat, VX_ThreadedOperator, KEffectNumberBeat, "VessikLantry.VX_NumberBeat", kNumberTime) \
  TOOL(VX_NumberColorSwitchboard, VX_ThreadedOperator, KEffectNumberColorSwitchboard,                   \
       "VessikLantry.VX_NumberColorSwitchboard", kNumber)                                               \
  TOOL(VX_NumberRandom, VX_ThreadedOperator, KEffectNumberRandom, "VessikLantry.VX_NumberRandom", kNumberTime) \
  TOOL(VX_TextFormula, VX_ThreadedOperator, KEffectTextFormula, "VessikLantry.VX_TextFormula", kText)   \
  TOOL(VX_TextFromFile, VX_ThreadedOperator, KEffectTextFromFile, "VessikLantry.VX_TextFromFile", kTextTime) \
  TOOL(VX_TextJuggle, VX_ThreadedOperator, KEffectTextJuggle, "VessikLantry.VX_TextJuggle", kText)      \
  TOOL(VX_TextWrite, VX_ThreadedOperator, KEffectTextWrite, "VessikLantry.VX_TextWrite", kText) \
  TOOL(VX_DataLoaderCreate, VX_ThreadedOperator, KEffectDataLoaderCreate, "VessikLantry.VX_DataLoaderCreate", kData) \
  TOOL(VX_DataFromImageCreate, VX_ThreadedOperator, KEffectDataFromImageCreate,                         \
       "VessikLantry.VX_DataCFromImageCreate", kData)                                                    \
  TOOL(VX_DataFromRegion3DCreate, VX_ThreadedOperator, KEffectDataFromRegion3DCreate,                   \
       "VessikLantry.VX_DataCFromRegion3DCreate", kData)                                                 \
  TOOL(VX_DataPatternCreate, VX_ThreadedOperator, KEffectDataPatternCreate, "VessikLantry.VX_DataPatternCreate", kData) \
  TOOL(VX_DataFromImageHistogramCreate, VX_ThreadedOperator, KEffectDataFromImageHistogramCreate,       \
       "VessikLantry.VX_DataCFromImageHistogramkCreate", kData)                                          \
  TOOL(VX_DataFromImagePackCreate, VX_ThreadedOperator, KEffectDataFromImagePackCreate,                 \
       "VessikLantry.VX_DataCFromImagePackCreate", kData)
