// Stitch Create 3D: its input set and data through their registered entries, its operator through
// an entry that only this test program makes (no menu offers the tool).
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <memory>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "KOperatorStitchCreate3D.h"
#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// The tool test below creates the tool from this text. The plug-in's own "VessikLantry." operator
// ID, by contrast, is expected to stay unregistered.
Dovado::ID s_StitchID("TalvixTest.KOperatorStitchCreate3D", true);
Dovado::ScriptInfoT<KOperatorStitchCreate3D> s_StitchScriptInfo(1, s_StitchID.Text(), "", "");
Dovado::Registry s_StitchReg;
// Registration runs during static initialisation, before any test starts. The result is kept so
// that the first test can assert it, instead of the failure surfacing later as a tool that cannot
// be created.
const bool s_StitchEntered = KEnterCreate3DOperator(
    s_StitchReg, s_StitchID, s_StitchScriptInfo, typeid(KOperatorStitchCreate3D), "KOperatorStitchCreate3D",
    &KNewObject<KOperatorStitchCreate3D>, "Stitch Create 3D", "3StC", "Creates a stitched object");

// This is a depth-first, pre-order search. A surface node returns itself; otherwise the first
// surface found among its children, in child order, wins. A null node, or a tree with no surface,
// gives null.
Node3D* FirstSurface(Node3D* node) {
  if (!node) return nullptr;
  if (node->GetType() == Node3D::NODE_Surface) return node;
  for (int i = 0; i < node->GetNumChildren(); ++i)
    if (Node3D* found = FirstSurface(node->GetChild(i))) return found;
  return nullptr;
}

// Returns null when the output holds no scene, when the scene has no surface, or when that
// surface's data is not the stitch data type.
KDataStitchCreate3D* StitchData(const Held& out) {
  Scene3D* scene = AsScene(out);
  Node3D* node = scene ? FirstSurface(scene->GetRootNode()) : nullptr;
  return node ? dynamic_cast<KDataStitchCreate3D*>(node->GetData()) : nullptr;
}

// The surface's geometry as a mesh.
std::unique_ptr<K3Object> MeshOf(SurfaceData3D* surface) {
  // Every geometry the surface lists is converted with an identity matrix and added to one mesh.
  // The converted part is deleted at the end of its pass, and the geometry is recycled straight
  // after.
  auto mesh = std::make_unique<K3Object>();
  std::vector<Geometry3D*> list;
  TagList tags;
  surface->CreateGeometryTagList(list, tags);
  for (Geometry3D* g : list) {
    Matrix4f identity;
    std::unique_ptr<K3Object> part(GeometryToObject(g, identity));
    mesh->Add(part.get());
    g->Recycle();
  }
  return mesh;
}

// The fixture is one harness holding a single Stitch tool created by the test ID. Set writes a
// number into the named input.
struct Stitch {
  Harness h;
  Tool tool;
  Stitch() : tool(h.CreateTool("TalvixTest.KOperatorStitchCreate3D")) {}
  void Set(const char* name, double value) { tool.Input(name).Set(value); }
};

}  // namespace

TEST(StitchCreate3D, TheInputSetAndDataAreRegisteredTheOperatorIsNot) {
  ASSERT_TRUE(s_StitchEntered);
  const Registry* inputs = ClassRegistry.Find(ID("VessikLantry.VX_InputsStitchCreate3D", true));
  const Registry* data = ClassRegistry.Find(ID("VessikLantry.VX_DataStitchCreate3D", true));
  ASSERT_NE(inputs, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(inputs->GetParentID(), SurfaceInputs3D::ClassID);
  EXPECT_EQ(data->GetParentID(), SurfaceData3D::ClassID);
  EXPECT_EQ(ClassRegistry.Find(ID("VessikLantry.VX_StitchCreate3D", true)), nullptr);
}

// Type 0 shows the two map inputs and hides Overlap, and type 2 does the reverse. With the lock
// on, as it starts, the first size input is called "Size" and Height is hidden. Unlocking renames
// it "Width" and shows Height.
TEST(StitchCreate3D, TypeShowsTheMappedInputsAndTheLockRenamesTheSize) {
  Stitch s;
  s.Set("Type", 0);
  EXPECT_TRUE(s.tool.Input("Fold Map")->IsVisible());
  EXPECT_TRUE(s.tool.Input("Map Channel")->IsVisible());
  EXPECT_FALSE(s.tool.Input("Overlap")->IsVisible());
  s.Set("Type", 2);
  EXPECT_FALSE(s.tool.Input("Fold Map")->IsVisible());
  EXPECT_FALSE(s.tool.Input("Map Channel")->IsVisible());
  EXPECT_TRUE(s.tool.Input("Overlap")->IsVisible());

  Input* width = s.tool.Input("Size").Get();
  Input* height = s.tool.Input("Height").Get();
  ASSERT_NE(width, nullptr);
  ASSERT_NE(height, nullptr);
  EXPECT_FALSE(height->IsVisible());
  s.Set("Lock Width/Height", 0.0);
  EXPECT_STREQ(width->GetName(), "Width");
  EXPECT_TRUE(height->IsVisible());
  s.Set("Lock Width/Height", 1.0);
  EXPECT_STREQ(width->GetName(), "Size");
  EXPECT_FALSE(height->IsVisible());
}

TEST(StitchCreate3D, TheSceneHoldsTheFoldMeshSizedByTheMaterial) {
  Stitch s;
  const Held out = s.h.Render(s.tool);
  ASSERT_NE(AsScene(out), nullptr);
  CheckedSceneText(AsScene(out));
  KDataStitchCreate3D* data = StitchData(out);
  ASSERT_NE(data, nullptr);
  // The standard material has no texture: its size record is (1, 1, 1, 1).
  EXPECT_EQ(data->block.width, 1.0f);
  EXPECT_EQ(data->block.height, 1.0f);

  // The same block through the fold generator gives the same mesh.
  K3ObjectFoldData block = data->block;
  // The fold is built from a copy of the render's block, so both meshes come from the same numbers
  // and must agree on polygon and vertex counts.
  K3ObjectFold fold(block);
  const std::unique_ptr<K3Object> mesh = MeshOf(data);
  EXPECT_EQ(mesh->GetPolyCount(), fold.GetPolyCount());
  EXPECT_EQ(mesh->GetVertexCount(), fold.GetVertexCount());
  EXPECT_EQ(mesh->GetPolyCount(), 100);

  // Every request makes a data object of its own.
  const Held again = s.h.Render(s.tool, "Output", 2.0);
  ASSERT_NE(StitchData(again), nullptr);
  EXPECT_NE(StitchData(again), data);
}

TEST(StitchCreate3D, BoundingBoxOfTheFoldBlock) {
  // The data object is created on the heap and released with Recycle at the end of the test.
  KDataStitchCreate3D* made = new KDataStitchCreate3D(nullptr);
  KDataStitchCreate3D& data = *made;
  EXPECT_EQ(data.block.width, 0.0f);
  data.block.width = 2.0f;
  data.block.height = 1.0f;
  data.block.cellsAcross = data.block.cellsUp = 10;
  AABB box;
  data.BuildBoundingBox(box);
  // With width 2, height 1 and 10 cells each way, x and y span 1.2 times the half width (1.0) and
  // the half height (0.5).
  const float lo[3] = {-1.2f, -0.6f, -0.2f}, hi[3] = {1.2f, 0.6f, 0.2f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(box.Min[i], lo[i], 1e-6f);
    EXPECT_NEAR(box.Max[i], hi[i], 1e-6f);
  }
  made->Recycle();
}

TEST(StitchCreate3D, SizeFromTheMaterialRecordKeepsTheHeightWhenTheFirstValueIsZero) {
  K3ObjectFoldData block;
  block.height = 0.7f;
  const float image[4] = {640, 480, 1, 1};
  // The record {640, 480, 1, 1} gives width 1 and height 480 / 640 = 0.75. When the first value is
  // 0, the height keeps its earlier 0.75 instead of dividing by zero, and the width becomes 2.
  KOperatorStitchCreate3D::SizeFromRecord(block, image);
  EXPECT_EQ(block.width, 1.0f);
  EXPECT_FLOAT_EQ(block.height, 0.75f);
  const float zero[4] = {0, 480, 2, 1};
  KOperatorStitchCreate3D::SizeFromRecord(block, zero);
  EXPECT_EQ(block.width, 2.0f);
  EXPECT_FLOAT_EQ(block.height, 0.75f);
}
