// Typed counts and growing chains that would ask for unbounded work or memory end with a failure
// that names the tool, the input and the bound; a value just inside a bound still comes out.
// Each case builds its tools through the host, renders the last one and reads the document's
// last error.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "KData.h"
#include "KDataChannel.h"
#include "KDataParameter.h"
#include "ShapeSceneSupport.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// What a case renders: a tool and the name of its output.
struct Target {
  Tool tool;
  const char* output;
};

struct Case {
  const char* name;
  std::function<Target(Harness&)> build;
  // The text the failure holds; null when the render must give a result.
  const char* failure;
};

std::string Example(const char* file) { return std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/" + file; }

// A group of one list per square, `count` squares of four points each.
KShapeParameter* Squares(int count) {
  std::vector<float> centres;
  for (int i = 0; i < count; ++i) centres.push_back(float(i) * 0.01f);
  return ShapeScenes::SquaresAt(centres, 0.004f);
}

// A tool with its numbers set in order.
Tool Make(Harness& h, const char* id, const std::vector<std::pair<const char*, double>>& numbers) {
  Tool tool = h.CreateTool(id);
  for (const auto& n : numbers) tool.Input(n.first).Set(n.second);
  return tool;
}

Target ShapeCreate(Harness& h, int squares, const std::vector<std::pair<const char*, double>>& numbers) {
  Tool tool = Make(h, "VessikLantry.VX_ShapeCreate3D", numbers);
  KShapeParameter* shape = Squares(squares);
  tool.Input("Shape").Set(shape);
  shape->Recycle();
  return {tool, "Output"};
}

// The cube example through the tool's scene input.
Target OnCube(Harness& h, const char* id, const char* output,
              const std::vector<std::pair<const char*, double>>& numbers) {
  Tool import = h.CreateTool("Import3D");
  import.Input("File").Set(Example("cube.obj").c_str());
  Tool tool = Make(h, id, numbers);
  h.Connect(import, "Output", tool, "SceneInput");
  return {tool, output};
}

// A data set of one text channel of `count` elements: text channels keep no values a element,
// so a set near the element bound costs nothing to hold.
Target DataToolOn(Harness& h, int count) {
  Tool tool = h.CreateTool("VessikLantry.VX_DataTool");
  auto* data = new KData(0);
  data->AddChannel(new KDataChannel("label", KPT_Text, count));
  auto* parameter = new KDataParameter(data, false);
  tool.Input("Data").Set(parameter);
  parameter->Recycle();
  return {tool, "Output"};
}

// `levels` tools of one kind after `first`, each fed through every one of `inputs` by the tool
// before it. A connection renders what it connects, so they are made from the last tool back:
// each of those renders finds an unconnected tool and ends at once.
Tool Stack(Harness& h, Tool first, const char* id, int levels, const std::vector<const char*>& inputs) {
  std::vector<Tool> tools{first};
  for (int level = 0; level < levels; ++level) tools.push_back(h.CreateTool(id));
  for (size_t level = tools.size() - 1; level > 0; --level)
    for (const char* input : inputs) h.Connect(tools[level - 1], "Output", tools[level], input);
  return tools.back();
}

Target RegionMerges(Harness& h, int levels) {
  Tool sphere = h.CreateTool("VessikLantry.VX_Region3DSphere");
  return {Stack(h, sphere, "VessikLantry.VX_Region3DMerge", levels, {"Region 1", "Region 2"}), "Output"};
}

Target RegionTransforms(Harness& h, int levels) {
  Tool sphere = h.CreateTool("VessikLantry.VX_Region3DSphere");
  return {Stack(h, sphere, "VessikLantry.VX_Region3DTransform", levels, {"Region"}), "Output"};
}

// One Merge 3D fed four times by a scene of 1 + 4 x 22,500 = 90,001 nodes: 22,500 copies of the
// imported cube's three nodes, each under a transform node, under one root. With the merge's own
// root, two inputs make 180,003 nodes; the third would make 270,004.
Target SceneMergeFanIn(Harness& h) {
  Tool import = h.CreateTool("Import3D");
  import.Input("File").Set(Example("cube.obj").c_str());
  Tool copies = Make(h, "VessikLantry.VX_MappedDuplicate3D",
                     {{"Duplicates X", 150}, {"Duplicates Y", 150}, {"Duplicates Z", 1}});
  h.Connect(import, "Output", copies, "SceneInput");
  Tool merge = h.CreateTool("Merge3D");
  for (const char* input : {"Scene1", "Scene2", "Scene3", "Scene4"}) h.Connect(copies, "Data3D", merge, input);
  return {merge, "Output"};
}

const double k2p31 = 2147483648.0;

const Case kCases[] = {
    // Tube Create 3D: (path samples + 1) x profile points.
    {"TubeWithinBounds", [](Harness& h) { return Target{h.CreateTool("VessikLantry.VX_TubeCreate3D"), "Output"}; },
     nullptr},
    {"TubeSegments",
     [](Harness& h) { return Target{Make(h, "VessikLantry.VX_TubeCreate3D", {{"Segments", 100000}}), "Output"}; },
     "Tube Create 3D: \"Segments\" asks for more than 65536 path samples"},
    {"TubeProfileSegments",
     [](Harness& h) {
       // 33 path points of 200,000 profile points each.
       return Target{Make(h, "VessikLantry.VX_TubeCreate3D", {{"Profile Segments", 200000}}), "Output"};
     },
     "Tube Create 3D: \"Profile Segments\" asks for more than 4194304 vertices"},
    {"TubeStarProfile",
     [](Harness& h) {
       // A star has two points a segment: 33 x 2 x 70,000 = 4,620,000.
       return Target{Make(h, "VessikLantry.VX_TubeCreate3D", {{"Profile", 1}, {"Profile Segments", 70000}}),
                     "Output"};
     },
     "Tube Create 3D: \"Profile Segments\" asks for more than 4194304 vertices"},
    // Shape Create 3D: steps and 4 x steps x shape points.
    {"ShapeCreateWithinBounds", [](Harness& h) { return ShapeCreate(h, 2, {{"Extrude Steps", 3}}); }, nullptr},
    {"ShapeCreateExtrudeSteps", [](Harness& h) { return ShapeCreate(h, 1, {{"Extrude Steps", 1e6}}); },
     "Shape Create 3D: \"Extrude Steps\" asks for more than 65536 steps"},
    {"ShapeCreateBevelSteps",
     [](Harness& h) { return ShapeCreate(h, 1, {{"Edge Type", 1}, {"Bevel Steps", 2147483647.0}}); },
     "Shape Create 3D: \"Bevel Steps\" asks for more than 65536 steps"},
    {"ShapeCreateWallVertices",
     [](Harness& h) {
       // 20 squares of 4 points: 4 x 20,000 x 80 = 6,400,000 wall vertices.
       return ShapeCreate(h, 20, {{"Extrude Steps", 20000}});
     },
     "Shape Create 3D: \"Extrude Steps\" asks for more than 4194304 vertices"},
    // Channels Create: the enabled channels x "Count".
    {"ChannelsCreateCount",
     [](Harness& h) {
       return Target{Make(h, "VessikLantry.VX_DataChannelsCreate",
                          {{"Count From Input", 0}, {"Channel Integer Enable 0", 1}, {"Count", 1e9}}),
                     "Output"};
     },
     "dChannels Create: \"Count\" asks for more than 134217728 elements"},
    // Text Formula: 20,000 keys of a 1,000 character text expand to 20,000,000 characters.
    {"TextFormulaExpansion",
     [](Harness& h) {
       Tool tool = h.CreateTool("VessikLantry.VX_TextFormula");
       tool.Input("t1").Set(std::string(1000, 'x').c_str());
       std::string formula;
       for (int i = 0; i < 20000; ++i) formula += "t1";
       tool.Input("Text").Set(formula.c_str());
       return Target{tool, "Output"};
     },
     "Formula: \"Text\" asks for more than 16777216 characters"},
    // Shape Primitive Create: one shape a data element.
    {"PrimitivesFromData",
     [](Harness& h) {
       Tool pattern = Make(h, "VessikLantry.VX_DataPatternCreate",
                           {{"Grid Number X", 65537}, {"Grid Number Y", 1}, {"Grid Number Z", 1}});
       Tool tool = h.CreateTool("VessikLantry.VX_ShapePrimitiveCreate");
       h.Connect(pattern, "Output", tool, "Data");
       return Target{tool, "Output"};
     },
     "\"Data\" asks for more than 65536 shapes"},
    // Data Pattern Create: a grid whose count overflows 64 bits as a plain product.
    {"PatternGridYZ",
     [](Harness& h) {
       return Target{Make(h, "VessikLantry.VX_DataPatternCreate",
                          {{"Grid Number Y", 2147483647.0}, {"Grid Number Z", 2147483647.0}}),
                     "Output"};
     },
     "dPattern Create: \"Grid Number Y\" asks for more than 10000000 items"},
    // Mapped Duplicate 3D: duplicates whose product overflows an int.
    {"MappedDuplicatesYZ",
     [](Harness& h) {
       return OnCube(h, "VessikLantry.VX_MappedDuplicate3D", "Data3D",
                     {{"Duplicates Y", k2p31}, {"Duplicates Z", k2p31}});
     },
     "Mapped Duplicate 3D: \"Duplicates Y\" asks for more than 1048576 duplicates"},
    {"MappedDuplicatesWithinBounds",
     [](Harness& h) { return OnCube(h, "VessikLantry.VX_MappedDuplicate3D", "Data3D", {{"Duplicates X", 2}}); },
     nullptr},
    // Connect 3D: templates past the primitive bound fail instead of coming out empty.
    {"ConnectSubdivisionHeight",
     [](Harness& h) {
       return OnCube(h, "VessikLantry.VX_Connect3D", "Output",
                     {{"Type", 1}, {"Shape", 2}, {"Subdivision Height", 2147483647.0}});
     },
     "Connect 3D: \"Subdivision Height\" asks for more than 4194304 polygons"},
    {"ConnectVertexSubdivision",
     [](Harness& h) { return OnCube(h, "VessikLantry.VX_Connect3D", "Output", {{"Vertex Subdivision", 1e6}}); },
     "Connect 3D: \"Vertex Subdivision\" asks for more than 4194304 polygons"},
    {"ConnectCurvesWithinBounds",
     [](Harness& h) {
       return OnCube(h, "VessikLantry.VX_Connect3D", "Output", {{"Type", 1}, {"Shape", 2}, {"Subdivision Height", 4}});
     },
     nullptr},
    // Region trees: a sphere and seven merges of the tool before, each fed twice, hold 255
    // regions; an eighth makes 511.
    {"RegionMergeFanInWithinBounds", [](Harness& h) { return RegionMerges(h, 7); }, nullptr},
    {"RegionMergeFanIn", [](Harness& h) { return RegionMerges(h, 8); },
     "rMerge: \"Output\" asks for more than 256 regions"},
    // A sphere and 256 transforms make 257 regions.
    {"RegionTransformChain", [](Harness& h) { return RegionTransforms(h, 256); },
     "rTransform: \"Output\" asks for more than 256 regions"},
    // Data sets: a copy of a set just past the element bound.
    {"DataElementsWithinBounds", [](Harness& h) { return DataToolOn(h, 134217728); }, nullptr},
    {"DataElements", [](Harness& h) { return DataToolOn(h, 134217729); },
     "dTool: \"Output\" asks for more than 134217728 elements"},
    // Merge 3D fed four times by the tool before it.
    {"SceneMergeFanIn", SceneMergeFanIn, "Merge 3D: \"Scene3\" asks for more than 262144 nodes"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ValueSizeBounds : public ::testing::TestWithParam<Case> {};

TEST_P(ValueSizeBounds, EndsWithAResultOrAMessageNamingToolAndInput) {
  const Case& c = GetParam();
  Harness h;
  const Target target = c.build(h);
  if (!c.failure) {
    Held out;
    ASSERT_NO_THROW(out = h.Render(target.tool, target.output)) << h.Doc().GetLastError();
    EXPECT_TRUE(out) << h.Doc().GetLastError();
    return;
  }
  EXPECT_THROW(h.Render(target.tool, target.output), std::exception);
  EXPECT_NE(h.Doc().GetLastError().find(c.failure), std::string::npos) << h.Doc().GetLastError();
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueSizeBounds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A merge fed by the tool before it through every input, 40 levels deep, passes its bound after
// a few levels. Each tool still runs at most once a render (the host remembers a failure as it
// does a result, and the merge counts before it copies), and the render ends with the bound's
// message.
struct FanInCase {
  const char* name;
  std::function<Tool(Harness&)> source;
  const char* id;
  std::vector<const char*> inputs;
  const char* failure;
};

const FanInCase kFanIns[] = {
    {"RegionMerge", [](Harness& h) { return h.CreateTool("VessikLantry.VX_Region3DSphere"); },
     "VessikLantry.VX_Region3DMerge", {"Region 1", "Region 2"}, "rMerge: \"Output\" asks for more than 256 regions"},
    // One channel becomes 8^k; the sixth level would hold 262,144.
    {"DataMerge", [](Harness& h) { return DataToolOn(h, 1).tool; }, "VessikLantry.VX_DataMerge",
     {"#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8"}, "dMerge: \"Output\" asks for more than 100000 channels"},
    // Lists double a level, each with its styles, long before the points reach their bound.
    {"ShapeMerge", [](Harness& h) { return h.CreateTool("VessikLantry.VX_ShapePrimitiveCreate"); },
     "VessikLantry.VX_ShapeMerge", {"Shape1", "Shape2"}, "sMerge: \"Output\" asks for more than 4096 lists"},
};

void PrintTo(const FanInCase& c, std::ostream* os) { *os << c.name; }

class FanInBounds : public ::testing::TestWithParam<FanInCase> {};

TEST_P(FanInBounds, EachToolRunsOnceAndTheRenderEndsWithTheBound) {
  const FanInCase& c = GetParam();
  Harness h;
  const Tool last = Stack(h, c.source(h), c.id, 40, c.inputs);
  Journal::Clear();
  EXPECT_THROW(h.Render(last, "Output"), std::exception);
  EXPECT_EQ(h.Doc().GetLastError(), c.failure);
  std::map<const void*, int> runs;
  for (const JournalEntry& e : Journal::Entries(JournalEntry::Process)) ++runs[e.Object];
  EXPECT_LE(runs.size(), 41u);
  for (const auto& tool : runs) EXPECT_EQ(tool.second, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FanInBounds, ::testing::ValuesIn(kFanIns),
                         [](const ::testing::TestParamInfo<FanInCase>& info) { return std::string(info.param.name); });

// Shape Render flattens curves with as many samples as the format is wide: a closed shape of
// 65,537 cubics at 1,024 samples each passes the scan tables' bound, and the render fails instead
// of coming out empty.
TEST(ValueSizeBoundsRender, ShapeRenderPastTheFlatteningBoundFails) {
  Harness h(1024, 4);
  auto* shape = new KShape();
  shape->MoveTo(KVector2(0, 0));
  for (int i = 0; i < 65537; ++i)
    shape->BezierTo(KVector2(0.1f, 0.001f), KVector2(0.1f, 0.002f), KVector2(0, 0.003f), i == 65536);
  auto* parameter = new KShapeParameter(new KShapeGroup(shape, false), false);
  Tool render = h.CreateTool("VessikLantry.VX_ShapeRender");
  render.Input("Shape").Set(parameter);
  parameter->Recycle();
  EXPECT_THROW(h.Render(render, "Output"), std::exception);
  EXPECT_NE(h.Doc().GetLastError().find("sRender: \"Shape\" asks for more than 67108864 flattened points"),
            std::string::npos)
      << h.Doc().GetLastError();
}

}  // namespace
