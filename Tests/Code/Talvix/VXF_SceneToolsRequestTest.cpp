// The "Talvix\3D" scene tools through the host: their registry entries, and what they make of
// an imported cube, read back as OBJ text.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>
#include <Dovado/Scene3DTools.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "RegistryEntryText.h"
#include "VXF_DuplicateOperator3D.h"
#include "VXF_SceneGeometryOperator3D.h"

using namespace Dovado;
using namespace DovadoTesting;
using namespace RegistryText;

namespace {

// Expected registry values for one tool: the class name, display name, short name and help text.
struct SceneEntry {
  const char* className;
  const char* name;
  const char* shortName;
  const char* help;
};

// The seven scene tools, each expected to derive from VX_SceneGeometryOperator3D; the help texts
// are matched exactly as they are registered.
const SceneEntry kSceneEntries[] = {
    {"VX_Align3D", "Align 3D", "3Aln", "Align an object relative to "},
    {"VX_Connect3D", "Connect 3D", "3Con", "Connect vertices..."},
    {"VX_Kill3D", "Kill 3D", "3Kil", "Kills (part of) an object"},
    {"VX_Objectify3D", "Objectify 3D", "3Obj", "Manibulates objects as a whole"},
    {"VX_PolyPlay3D", "Poly Play 3D", "3PP", "Manipulate objects on a poly level."},
    {"VX_Tool3D", "Tool 3D", "3Tool", "Tools to manipulate an object"},
    {"VX_VertexPlay3D", "Vertex Play 3D", "3VP", "Manipulate objects on a vertex level."},
};

std::string Cube() { return std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/cube.obj"; }

// The OBJ lines that begin with the prefix ("v ", "f ").
std::vector<std::string> Lines(const std::string& obj, const char* prefix) {
  // rfind(prefix, 0) can only match at position 0, so it is a starts-with test.
  std::vector<std::string> lines;
  std::istringstream in(obj);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// The y of every "v" line.
std::vector<double> Ys(const std::string& obj) {
  std::vector<double> ys;
  for (const std::string& line : Lines(obj, "v ")) {
    // substr(2) skips the "v " prefix; a line without a y keeps the 0 it started with.
    std::istringstream in(line.substr(2));
    double x = 0, y = 0;
    in >> x >> y;
    ys.push_back(y);
  }
  return ys;
}

// The cube through one tool, set up by the caller, as OBJ text ("" without a scene).
struct CubeScene {
  // h is declared first, so it is constructed before import and tool, whose initialisers call
  // h.CreateTool.
  Harness h;
  Tool import;
  Tool tool;
  explicit CubeScene(const char* id) : import(h.CreateTool("Import3D")), tool(h.CreateTool(id)) {
    import.Input("File").Set(Cube().c_str());
    h.Connect(import, "Output", tool, "SceneInput");
  }
  // Renders the tool's "Output" at the given time; a test that changes an input asks for a new
  // time.
  std::string Obj(double time = 1.0) {
    Held out = h.Render(tool, "Output", time);
    if (!AsScene(out)) return "";
    CheckedSceneText(AsScene(out));
    return SceneToObj(AsScene(out));
  }
  std::string InputObj() {
    Held in = h.Render(import);
    return AsScene(in) ? SceneToObj(AsScene(in)) : "";
  }
};

}  // namespace

TEST(SceneToolsRequest, SceneToolsAreSceneEntries) {
  for (const SceneEntry& t : kSceneEntries) {
    const std::string id = std::string("VessikLantry.") + t.className;
    SCOPED_TRACE(id);
    const Registry* entry = ClassRegistry.Find(ID(id.c_str()));
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> pairs = Pairs(*entry);
    for (const std::string& pair :
         {TextPair(REG_ClassName, t.className), PtrPair(REG_ParentClassID, "parent VX_SceneGeometryOperator3D"),
          IntPair(REG_ClassKind, 3), TextPair(REG_Category, "Talvix\\3D"), TextPair(REG_ShortName, t.shortName),
          TextPair(REG_Name, t.name), TextPair(REG_Help, t.help), IntPair(REG_Flag03, 1), IntPair(REG_Flag17, 1),
          IntPair(REG_Flag19, 1)})
      EXPECT_TRUE(Has(pairs, pair)) << pair;
    for (const std::string& pair : pairs) {
      // No pair may mention "tile", and none may start with the hex tag of REG_OutputType, so
      // scene tools register no output type.
      EXPECT_EQ(pair.find("tile"), std::string::npos) << pair;
      EXPECT_EQ(pair.rfind(Hex(uint32_t(REG_OutputType)), 0), std::string::npos) << pair;
    }
    EXPECT_EQ(entry->GetParent(), &VX_SceneGeometryOperator3D::Reg);
  }
}

TEST(SceneToolsRequest, KillOverTheFullRangeLeavesNoPolygonAndAtRangeMaxZeroKeepsAll) {
  CubeScene scene("VessikLantry.VX_Kill3D");
  // With the default range every polygon is killed; "Range Max" at 0 keeps all six faces of the
  // cube.
  EXPECT_TRUE(Lines(scene.Obj(1.0), "f ").empty());
  scene.tool.Input("Range Max").Set(0.0);
  const std::string kept = scene.Obj(2.0);
  EXPECT_EQ(Lines(kept, "f ").size(), 6u);
  // Every corner its own vertex: 6 quads, 24 vertices.
  EXPECT_EQ(Lines(kept, "v ").size(), 24u);
}

TEST(SceneToolsRequest, ToolWithEverythingOffAndVertexPlayOffset) {
  CubeScene tool("VessikLantry.VX_Tool3D");
  const std::string in = tool.InputObj();
  const std::string copied = tool.Obj();
  // With its defaults, Tool 3D hands on the same vertex lines and as many faces.
  EXPECT_EQ(Lines(copied, "v "), Lines(in, "v "));
  EXPECT_EQ(Lines(copied, "f ").size(), Lines(in, "f ").size());

  CubeScene play("VessikLantry.VX_VertexPlay3D");
  play.tool.Input("Offset Y").Set(1.0);
  // The cube from the first graph is the reference: Vertex Play only adds the Y offset of 1.0 to
  // every y.
  const std::vector<double> before = Ys(in), after = Ys(play.Obj());
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i] + 1.0, 1e-5) << i;
}

TEST(SceneToolsRequest, AlignDefaultsPutTheLowestYOnTheCentre) {
  CubeScene align("VessikLantry.VX_Align3D");
  const std::vector<double> ys = Ys(align.Obj());
  ASSERT_FALSE(ys.empty());
  // Align's defaults move the cube so its lowest y is 0; its top at 1 shows the unit height is
  // kept.
  EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), 0.0, 1e-5);
  EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), 1.0, 1e-5);
}

TEST(SceneToolsRequest, ObjectifyWithOpacityZeroBlackensEveryColour) {
  CubeScene objectify("VessikLantry.VX_Objectify3D");
  objectify.tool.Input("Object Opacity").Set(0.0);
  const std::vector<std::string> vertices = Lines(objectify.Obj(), "v ");
  ASSERT_EQ(vertices.size(), 24u);
  for (const std::string& line : vertices) {
    std::istringstream in(line.substr(2));
    // r, g and b start at -1, so a vertex line without colours sums to -3 and fails.
    double x, y, z, r = -1, g = -1, b = -1;
    in >> x >> y >> z >> r >> g >> b;
    EXPECT_EQ(r + g + b, 0.0) << line;
  }
}

TEST(SceneToolsRequest, PolyPlayMovesPolygonsAlongTheirNormalsAndShowsItsColours) {
  CubeScene play("VessikLantry.VX_PolyPlay3D");
  const std::string in = play.InputObj();
  play.tool.Input("Normal Offset Z").Set(1.0);
  const std::vector<std::string> moved = Lines(play.Obj(), "v ");
  // Six quads on corners of their own, each one unit further out from the centre.
  ASSERT_EQ(moved.size(), 24u);
  for (const std::string& line : moved) {
    std::istringstream vin(line.substr(2));
    double x, y, z;
    vin >> x >> y >> z;
    const double far = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    // Each vertex ends up with its largest coordinate at 1.5, the cube's half-width of 0.5 plus
    // the unit offset along the face normal.
    EXPECT_NEAR(far, 1.5, 1e-5) << line;
  }
  // With "Colors" at 2, "Number of Colors" shows; three colour inputs show at first, five once the
  // number is 5, and none with "Colors" at 0.
  play.tool.Input("Colors").Set(2.0);
  EXPECT_TRUE(play.tool.Input("Number of Colors")->IsVisible());
  EXPECT_TRUE(play.tool.Input("Color 3")->IsVisible());
  EXPECT_FALSE(play.tool.Input("Color 4")->IsVisible());
  play.tool.Input("Number of Colors").Set(5.0);
  EXPECT_TRUE(play.tool.Input("Color 5")->IsVisible());
  play.tool.Input("Colors").Set(0.0);
  EXPECT_FALSE(play.tool.Input("Color 1")->IsVisible());
}

// The three duplicators carry the same registry fields as the scene tools, with
// VX_DuplicateOperator3D as their parent.
TEST(SceneToolsRequest, DuplicatorsAreDuplicateEntries) {
  const SceneEntry entries[] = {
      {"VX_DataDuplicate3D", "Data Duplicate 3D", "3DDup", "Create dulpicates, fully controlled by data channels."},
      {"VX_Retime3D", "Retime 3D", "3Ret", "A 3D retiming tool"},
      {"VX_MappedDuplicate3D", "Mapped Duplicate 3D", "3MDup", "Create dulpicates, fully controlled by image maps."},
  };
  for (const SceneEntry& t : entries) {
    const std::string id = std::string("VessikLantry.") + t.className;
    SCOPED_TRACE(id);
    const Registry* entry = ClassRegistry.Find(ID(id.c_str()));
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> pairs = Pairs(*entry);
    for (const std::string& pair :
         {TextPair(REG_ClassName, t.className), PtrPair(REG_ParentClassID, "parent VX_DuplicateOperator3D"),
          IntPair(REG_ClassKind, 3), TextPair(REG_Category, "Talvix\\3D"), TextPair(REG_ShortName, t.shortName),
          TextPair(REG_Name, t.name), TextPair(REG_Help, t.help), IntPair(REG_Flag03, 1), IntPair(REG_Flag17, 1),
          IntPair(REG_Flag19, 1)})
      EXPECT_TRUE(Has(pairs, pair)) << pair;
    EXPECT_EQ(entry->GetParent(), &VX_DuplicateOperator3D::Reg);
  }
}

TEST(SceneToolsRequest, InputChangesThroughTheHost) {
  Harness h;
  Tool retime = h.CreateTool("VessikLantry.VX_Retime3D");
  // Retime Type 1 shows the time source and hides speed and delay; Type 0 does the reverse.
  retime.Input("Type").Set(1.0);
  EXPECT_TRUE(retime.Input("Time Source")->IsVisible());
  EXPECT_FALSE(retime.Input("Time Speed")->IsVisible());
  EXPECT_FALSE(retime.Input("Time Delay")->IsVisible());
  retime.Input("Type").Set(0.0);
  EXPECT_FALSE(retime.Input("Time Source")->IsVisible());
  EXPECT_TRUE(retime.Input("Time Speed")->IsVisible());

  Tool mapped = h.CreateTool("VessikLantry.VX_MappedDuplicate3D");
  // On Mapped Duplicate, the XY lock hides the Z offset channel input, and the XYZ scale lock
  // hides the per-axis Y and Z inputs.
  mapped.Input("Offset Channel XY Lock").Set(0.0);
  EXPECT_TRUE(mapped.Input("Offset Channel XY For Y")->IsVisible());
  mapped.Input("Offset Channel XY Lock").Set(1.0);
  EXPECT_FALSE(mapped.Input("Offset Channel XY For Z")->IsVisible());
  mapped.Input("Scale Lock XYZ").Set(1.0);
  EXPECT_FALSE(mapped.Input("Scale Base Y")->IsVisible());
  EXPECT_FALSE(mapped.Input("Scale White Z")->IsVisible());

  Tool connect = h.CreateTool("VessikLantry.VX_Connect3D");
  connect.Input("Type").Set(1.0);
  EXPECT_TRUE(connect.Input("Order")->IsVisible());
  EXPECT_TRUE(connect.Input("Object Step")->IsVisible());
  // Connect's Order 1 shows the closest measure and hides the object step; "Number of Colors" at 2
  // shows Color 2 and hides Color 3.
  connect.Input("Order").Set(1.0);
  EXPECT_TRUE(connect.Input("Clossest Measure")->IsVisible());
  EXPECT_FALSE(connect.Input("Object Step")->IsVisible());
  connect.Input("Selective").Set(1.0);
  EXPECT_TRUE(connect.Input("Selective Color Channel")->IsVisible());
  connect.Input("Colors").Set(2.0);
  connect.Input("Number of Colors").Set(2.0);
  EXPECT_TRUE(connect.Input("Color 2")->IsVisible());
  EXPECT_FALSE(connect.Input("Color 3")->IsVisible());
}

TEST(SceneToolsRequest, DuplicatorsHaveTheSceneAndDataInputsAndSceneToolsTheirMaterials) {
  Harness h;
  Tool data = h.CreateTool("VessikLantry.VX_DataDuplicate3D");
  // Duplicators take a scene and a data input; Connect 3D has material inputs for its connections
  // and its vertices.
  EXPECT_NE(data.Input("SceneInput").Get(), nullptr);
  EXPECT_NE(data.Input("Data").Get(), nullptr);
  Tool connect = h.CreateTool("VessikLantry.VX_Connect3D");
  EXPECT_NE(connect.Input("ConnectionMaterialInput").Get(), nullptr);
  EXPECT_NE(connect.Input("VertexMaterialInput").Get(), nullptr);
}
