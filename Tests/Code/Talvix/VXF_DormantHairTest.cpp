// The hair effect through the host's scene walk: this test program, never the plug-in, enters it as
// a scene tool under "TalvixTest.KEffectHair3D"; an imported cube grows a hair on every face.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>
#include <Dovado/Plugin.h>
#include <Dovado/Scene3DTools.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/KEffectHair3D.h"
#include "ToolSceneSupport.h"
#include "VXF_SceneGeometryOperator3D.h"
#include "VXF_ToolClass.h"

namespace {

// The row needs menu texts; the hair effect has none of its own.
struct TestHair3D : KEffectHair3D {
  static const char* Category() { return "TalvixTest"; }
  static const char* Name(KProcessNameType) { return "Hair"; }
};

}  // namespace

#define VX_HAIR_TEST_TOOLS(TOOL) \
  TOOL(VXT_Hair3D, VX_SceneGeometryOperator3D, TestHair3D, "TalvixTest.KEffectHair3D", kScene3D)

VX_HAIR_TEST_TOOLS(VX_DECLARE_TOOL)
VX_HAIR_TEST_TOOLS(VX_DEFINE_TOOL_STATICS)

static const VX_ToolRow kHairRows[] = {VX_HAIR_TEST_TOOLS(VX_TOOL_ROW)};

static const bool s_HairEntered = [] {
  bool ok = true;
  for (const VX_ToolRow& row : kHairRows) ok = VX_EnterTool(row) && ok;
  return ok;
}();

namespace {

using namespace Dovado;
using namespace DovadoTesting;

// A unit cube of six quads about the origin with face normals, written for the import tool.
std::string CubeFile() {
  const std::string path = testing::TempDir() + "talvix_hair_cube.obj";
  std::ofstream out(path);
  out << "o cube\n"
         "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
         "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
         "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
         "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
         "f 4//4 8//4 7//4 3//4\nf 1//5 5//5 8//5 4//5\nf 2//6 3//6 7//6 6//6\n";
  return path;
}

struct Vertex {
  double x = 0, y = 0, z = 0;
};

// The positions of the OBJ text's "v" lines.
std::vector<Vertex> Vertices(const std::string& obj) {
  std::vector<Vertex> out;
  std::istringstream in(obj);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("v ", 0) != 0) continue;
    std::istringstream v(line.substr(2));
    Vertex p;
    v >> p.x >> p.y >> p.z;
    out.push_back(p);
  }
  return out;
}

size_t Faces(const std::string& obj) {
  size_t n = 0;
  std::istringstream in(obj);
  for (std::string line; std::getline(in, line);) n += line.rfind("f ", 0) == 0;
  return n;
}

}  // namespace

TEST(VXF_DormantHair, ThePluginRegistersNoHairTool) {
  ASSERT_TRUE(s_HairEntered);
  std::string error;
  PluginModule* module = LoadPlugin(DovadoTesting::PluginPath("Talvix").c_str(), &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_FALSE(module->Entries.empty());
  for (const Registry* entry : module->Entries) {
    const std::string id = entry->GetID().Text();
    EXPECT_EQ(id.find("Hair"), std::string::npos) << id;
  }
  UnloadPlugin(module);
}

TEST(VXF_DormantHair, EveryFaceOfACubeGrowsAPointedHairThroughTheSceneWalk) {
  Harness h;
  Tool import = h.CreateTool("Import3D");
  Tool hair = h.CreateTool("TalvixTest.KEffectHair3D");
  import.Input("File").Set(CubeFile().c_str());
  h.Connect(import, "Output", hair, "SceneInput");
  hair.Input("Length").Set(0.25);

  Held out = h.Render(hair, "Output", 1.0);
  ASSERT_TRUE(AsScene(out));
  CheckedSceneText(AsScene(out));
  const std::string obj = SceneToObj(AsScene(out));
  // Six hairs of three sides and one segment: 6 vertices and 3 quads each; the cube is gone.
  const std::vector<Vertex> vertices = Vertices(obj);
  ASSERT_EQ(vertices.size(), 36u);
  EXPECT_EQ(Faces(obj), 18u);
  int roots = 0, tips = 0;
  for (const Vertex& p : vertices) {
    const double far = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double across = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) - far;
    if (std::fabs(far - 0.5) < 1e-5) {
      // Root corners lie on the face, 0.01 from its centre.
      ++roots;
      EXPECT_LE(across, 0.0142) << p.x << " " << p.y << " " << p.z;
    } else {
      // Tips meet in a point on the face's axis, 0.25 out.
      ++tips;
      EXPECT_NEAR(far, 0.75, 1e-5);
      EXPECT_NEAR(across, 0.0, 1e-5);
    }
  }
  EXPECT_EQ(roots, 18);
  EXPECT_EQ(tips, 18);

  // "Range Max" 0: nothing has grown.
  hair.Input("Range Max").Set(0.0);
  Held none = h.Render(hair, "Output", 2.0);
  ASSERT_TRUE(AsScene(none));
  EXPECT_TRUE(Vertices(SceneToObj(AsScene(none))).empty());

  // Counts typed far beyond their sliders fail the request with the tool's message.
  hair.Input("Subdivision Round").Set(100000.0);
  hair.Input("Subdivision Height").Set(100000.0);
  try {
    h.Render(hair, "Output", 3.0);
    ADD_FAILURE() << "the request should fail";
  } catch (const HarnessError& e) {
    EXPECT_NE(std::string(e.what()).find("Hair 3D"), std::string::npos) << e.what();
  }
}

TEST(VXF_DormantHair, SelectedColoursShowTheirCountAndColourInputs) {
  Harness h;
  Tool hair = h.CreateTool("TalvixTest.KEffectHair3D");
  hair.Input("Colors").Set(2.0);
  EXPECT_TRUE(hair.Input("Number of Colors")->IsVisible());
  EXPECT_TRUE(hair.Input("Color 3")->IsVisible());
  EXPECT_FALSE(hair.Input("Color 4")->IsVisible());
  hair.Input("Number of Colors").Set(5.0);
  EXPECT_TRUE(hair.Input("Color 5")->IsVisible());
  EXPECT_FALSE(hair.Input("Color 6")->IsVisible());
  hair.Input("Colors").Set(1.0);
  EXPECT_FALSE(hair.Input("Number of Colors")->IsVisible());
  EXPECT_FALSE(hair.Input("Color 1")->IsVisible());
}
