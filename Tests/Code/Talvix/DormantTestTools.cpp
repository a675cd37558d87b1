/*
 * Declares, defines and registers thirteen test-only tools from a single list, so that each tool
 * appears in exactly one place. The list is expanded three times: once to declare each tool class,
 * once to define its statics, and once to build a table of registration rows. Enter then hands
 * every row to the host and remembers the combined result.
 */
#include "DormantTestTools.h"

#include "EffectsShape/KEffectShapeAlign.h"
#include "EffectsShape/KEffectShapeDuplicate.h"
#include "EffectsShape/KEffectShapeLoader.h"
#include "EffectsShape/KEffectShapeReplicate.h"
#include "KEffectContrastize.h"
#include "KEffectDefocus.h"
#include "KEffectDrip.h"
#include "KEffectEdge.h"
#include "KEffectDropShadow.h"
#include "KEffectFFT.h"
#include "KEffectTaper.h"
#include "KEffectWeave.h"
#include "KEffectWeb.h"
#include "VXF_ThreadedOperator.h"
#include "VXF_ToolClass.h"

namespace {

// The columns are: the tool class name, the operator base, the algorithm class, the registered ID,
// and whether the tool works on images or shapes.
#define DORMANT_TEST_TOOLS(TOOL)                                                                   \
  TOOL(VXT_Weave, VX_ThreadedOperator, KEffectWeave, "TalvixTest.KEffectWeave", kImage)             \
  TOOL(VXT_Contrastize, VX_ThreadedOperator, KEffectContrastize, "TalvixTest.KEffectContrastize", kImage) \
  TOOL(VXT_Taper, VX_ThreadedOperator, KEffectTaper, "TalvixTest.KEffectTaper", kImage)             \
  TOOL(VXT_DropShadow, VX_ThreadedOperator, KEffectDropShadow, "TalvixTest.KEffectDropShadow", kImage) \
  TOOL(VXT_FFT, VX_ThreadedOperator, KEffectFFT, "TalvixTest.KEffectFFT", kImage)               \
  TOOL(VXT_Defocus, VX_ThreadedOperator, KEffectDefocus, "TalvixTest.KEffectDefocus", kImage)       \
  TOOL(VXT_Web, VX_ThreadedOperator, KEffectWeb, "TalvixTest.KEffectWeb", kImage)                   \
  TOOL(VXT_Drip, VX_ThreadedOperator, KEffectDrip, "TalvixTest.KEffectDrip", kImage)                \
  TOOL(VXT_Edge, VX_ThreadedOperator, KEffectEdge, "TalvixTest.KEffectEdge", kImage)                \
  TOOL(VXT_ShapeDuplicate, VX_ThreadedOperator, KEffectShapeDuplicate, "TalvixTest.KEffectShapeDuplicate", kShape) \
  TOOL(VXT_ShapeAlign, VX_ThreadedOperator, KEffectShapeAlign, "TalvixTest.KEffectShapeAlign", kShape)       \
  TOOL(VXT_ShapeReplicate, VX_ThreadedOperator, KEffectShapeReplicate, "TalvixTest.KEffectShapeReplicate", kShape) \
  TOOL(VXT_ShapeLoader, VX_ThreadedOperator, KEffectShapeLoader, "TalvixTest.KEffectShapeLoader", kShape)

// The declarations must be expanded before the statics and the table, because both of those refer
// to the declared classes.
DORMANT_TEST_TOOLS(VX_DECLARE_TOOL)
DORMANT_TEST_TOOLS(VX_DEFINE_TOOL_STATICS)

const VX_ToolRow kRows[] = {DORMANT_TEST_TOOLS(VX_TOOL_ROW)};

}  // namespace

bool DormantTestTools::Enter() {
  // A function-local static is initialised only on the first call. Later calls return the stored
  // result and never enter any row a second time.
  static const bool entered = [] {
    bool all = true;
    // The call comes before the && so that it runs for every row, even after an earlier row has
    // failed. Writing all && VX_EnterTool(row) would short-circuit and skip the remaining rows.
    for (const VX_ToolRow& row : kRows) all = VX_EnterTool(row) && all;
    return all;
  }();
  return entered;
}
