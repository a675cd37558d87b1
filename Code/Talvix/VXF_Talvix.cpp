// The tool catalogue: the host-facing tool classes, their factories and their registry entries.
// A tool is one line of VX_CATALOGUE; the class, its statics, its factory and its table row are
// all made from that line. Only tools whose algorithm class is built are listed.
#include "VXF_Talvix.h"

#include <Dovado/Types.h>

#include "KRegistration.h"
#include "VXF_ThreadedOperator.h"
#include "VXF_ToolClass.h"

// Host-facing class, operator base, algorithm class, registration ID, kind of entry. Each group of
// tools keeps its rows in a header of its own.
#include "VXF_CatalogueColour.h"
#include "VXF_CataloguePlacement.h"
#include "VXF_CatalogueImage.h"
#include "VXF_CatalogueWarp.h"
#include "VXF_CatalogueVector.h"
#include "VXF_CatalogueCreation.h"
#include "VXF_CatalogueGrowth.h"
#include "VXF_CatalogueData.h"
#include "VXF_CatalogueShape.h"
#include "VXF_CatalogueScene3D.h"

#define VX_CATALOGUE(TOOL) \
  VX_CATALOGUE_COLOUR(TOOL) \
  VX_CATALOGUE_PLACEMENT(TOOL) \
  VX_CATALOGUE_IMAGE(TOOL) \
  VX_CATALOGUE_WARP(TOOL) \
  VX_CATALOGUE_VECTOR(TOOL) \
  VX_CATALOGUE_CREATION(TOOL) \
  VX_CATALOGUE_GROWTH(TOOL) \
  VX_CATALOGUE_DATA(TOOL) \
  VX_CATALOGUE_SHAPE(TOOL) \
  VX_CATALOGUE_SCENE3D(TOOL)

VX_CATALOGUE(VX_DECLARE_TOOL)

// ---- Registration ----

// Tile colours of the tools that hand on data, shapes and regions.
static Dovado::ResColor colorTileData(Dovado::Color(139, 187, 11, 255), Dovado::Color(0, 0, 0, 255));
static Dovado::ResColor colorTileShape(Dovado::Color(187, 11, 139, 255), Dovado::Color(0, 0, 0, 255));
static Dovado::ResColor colorTileRegion3D(Dovado::Color(11, 187, 139, 255), Dovado::Color(0, 0, 0, 255));

namespace {

const char kCompany[] = "Vessik Lantry";
const char kURL[] = "http://www.vessiklantry.com";

// The parameter types whose IDs data, shape and region tools name as their output type.
constexpr Dovado::ID kDataType{"VessikLantry.VX_DataParameter"};
constexpr Dovado::ID kShapeType{"VessikLantry.VX_ShapeParameter"};
constexpr Dovado::ID kRegionType{"VessikLantry.VX_Region3DParameter"};

// What a kind of entry adds to the head and tail every tool entry has. The first run is written in
// the order source flags, output type, time flag, tile colour (with Flag3E); the second run is the
// three host flags.
struct KindRuns {
  int64_t classKind;
  bool source;
  const Dovado::ID* outputType;
  bool timeDependent;
  const Dovado::ResColor* tileColor;
  bool hostFlags;
};

KindRuns RunsOf(VX_EntryKind kind) {
  switch (kind) {
    case VX_EntryKind::kImage: return {3, false, nullptr, false, nullptr, false};
    case VX_EntryKind::kImageTime: return {3, false, nullptr, true, nullptr, false};
    case VX_EntryKind::kSource: return {11, true, nullptr, false, nullptr, false};
    case VX_EntryKind::kNumber: return {5, false, &Dovado::CLSID_DataType_Number, false, nullptr, false};
    case VX_EntryKind::kNumberTime: return {5, false, &Dovado::CLSID_DataType_Number, true, nullptr, false};
    case VX_EntryKind::kText: return {5, false, &Dovado::CLSID_DataType_Text, false, nullptr, false};
    case VX_EntryKind::kTextTime: return {5, false, &Dovado::CLSID_DataType_Text, true, nullptr, false};
    case VX_EntryKind::kData: return {3, false, &kDataType, false, &colorTileData, true};
    case VX_EntryKind::kShape: return {3, false, &kShapeType, false, &colorTileShape, true};
    case VX_EntryKind::kShapeSource: return {11, true, nullptr, false, &colorTileShape, false};
    case VX_EntryKind::kRegion: return {3, false, &kRegionType, false, &colorTileRegion3D, true};
    case VX_EntryKind::kScene3D:
    case VX_EntryKind::kDuplicate3D: return {3, false, nullptr, false, nullptr, true};
  }
  return {3, false, nullptr, false, nullptr, false};
}

void AddFirstRun(KRegPairs& pairs, const KindRuns& runs) {
  if (runs.source) {
    pairs.Add(RegTag_Source1, 1);
    pairs.Add(RegTag_Source2, 1);
    pairs.Add(RegTag_Source3, 1);
  }
  if (runs.outputType) pairs.Add(RegTag_OutputType, Dovado::TagID(*runs.outputType));
  if (runs.timeDependent) pairs.Add(RegTag_TimeDependent, 1);
  if (runs.tileColor) {
    pairs.AddPtr(RegTag_TileColor, runs.tileColor);
    pairs.Add(RegTag_Flag3E, 0);
  }
}

void AddTail(KRegPairs& pairs, const VX_ToolRow& row) {
  pairs.AddText(RegTag_Category, row.category());
  pairs.AddText(RegTag_Company, kCompany);
  pairs.AddText(RegTag_URL, kURL);
  pairs.AddText(RegTag_ShortName, row.name(KPN_ShortName));
  pairs.AddText(RegTag_Name, row.name(KPN_DisplayName));
  pairs.AddText(RegTag_Help, row.name(KPN_Help));
}

void AddSecondRun(KRegPairs& pairs, const KindRuns& runs) {
  if (!runs.hostFlags) return;
  pairs.Add(RegTag_Flag03, 1);
  pairs.Add(RegTag_Flag17, 1);
  pairs.Add(RegTag_Flag19, 1);
}

}  // namespace

bool VX_EnterTool(const VX_ToolRow& row) noexcept {
  return KRegisterGuarded(row.classID->Text(), [&] {
    Dovado::SetTypeInfo(*row.type, *row.parentType);
    const KindRuns runs = RunsOf(row.kind);
    KRegPairs pairs;
    KAddHead(pairs, &Dovado::Operator::RegInit, &Dovado::Operator::RegCleanup, runs.classKind, row.parentClassID,
             row.scriptInfo, row.className);
    pairs.AddFunc(RegTag_Factory, row.factory);
    AddFirstRun(pairs, runs);
    AddTail(pairs, row);
    AddSecondRun(pairs, runs);
    pairs.Enter(*row.reg, *row.classID);
  });
}

VX_CATALOGUE(VX_DEFINE_TOOL_STATICS)

static const VX_ToolRow kCatalogue[] = {VX_CATALOGUE(VX_TOOL_ROW)};

static const bool s_CatalogueEntered = [] {
  for (const VX_ToolRow& row : kCatalogue) VX_EnterTool(row);
  return true;
}();
