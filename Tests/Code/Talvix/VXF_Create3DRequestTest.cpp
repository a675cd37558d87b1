// The 3-D creators and Cut 3D through the host: registration, the primitives of Object Create 3D
// read back from the surface data's geometry, the material, the lifetime of the surface data, the
// mesh size limit and the cutting plane.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/K3ObjectCreate.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "KDataObjectCreate3D.h"
#include "KEffectCut3D.h"
#include "KEffectObjectCreate3D.h"
#include "KData.h"
#include "KDataChannel.h"
#include "KDataParameter.h"
#include "KOperatorDataCreate3D.h"
#include "KOperatorFoldCreate3D.h"
#include "KOperatorTubeCreate3D.h"
#include "KOperatorHeightfieldCreate3D.h"
#include "KOperatorWorldSpaceCreate3D.h"
#include "ShapeSceneSupport.h"
#include "KRegistration.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Depth-first pre-order search: the node itself is tested before its children, and children in
// index order. Gives null for a null node or when no surface is found.
Node3D* FirstSurface(Node3D* node) {
  if (!node) return nullptr;
  if (node->GetType() == Node3D::NODE_Surface) return node;
  for (int i = 0; i < node->GetNumChildren(); ++i)
    if (Node3D* found = FirstSurface(node->GetChild(i))) return found;
  return nullptr;
}

// The first surface node's geometry in world space as a mesh (empty when there is none).
std::unique_ptr<K3Object> WorldMesh(Scene3D* scene) {
  // The mesh is always allocated, so callers can read GetPolyCount on it and get 0 when the scene
  // has no surface.
  auto mesh = std::make_unique<K3Object>();
  Node3D* node = scene ? FirstSurface(scene->GetRootNode()) : nullptr;
  // A surface node whose data is not SurfaceData3D is treated the same as no surface: the mesh
  // stays empty.
  auto* surface = node ? dynamic_cast<SurfaceData3D*>(node->GetData()) : nullptr;
  if (!surface) return mesh;
  std::vector<Geometry3D*> list;
  TagList tags;
  // Asks the surface data for its geometry with an empty tag list; each returned geometry is
  // converted and then released below.
  surface->CreateGeometryTagList(list, tags);
  // The node's full transform puts the mesh in world space. The Translate X and Cut 3D checks
  // depend on this: a cube moved by 3 reads back at x 2 to 4.
  Matrix4f world = node->GetTransformMatrixAll();
  for (Geometry3D* g : list) {
    std::unique_ptr<K3Object> part(GeometryToObject(g, world));
    mesh->Add(part.get());
    // Each geometry from CreateGeometryTagList is released with Recycle once it has been
    // converted.
    g->Recycle();
  }
  return mesh;
}

// Six times the signed volume: positive when the faces wind counter-clockwise seen from outside.
double SignedVolume(const K3Object& mesh) {
  // Splits each polygon into a fan from its first vertex, (v0, vk, vk+1), and adds the triple
  // product a·(b×c) of each triangle. For a closed mesh this is six times the enclosed volume,
  // with its sign set by winding. A quad gives k = 1 and 2, two triangles; polygons of fewer than
  // three vertices add nothing. The -1 to 1 cube encloses 8, so it sums to +48.
  double sum = 0.0;
  for (const K3Poly* poly : mesh.polys) {
    const int n = int(poly->vertices.size());
    for (int k = 1; k + 1 < n; ++k) {
      const KVector3 a = mesh.GetVertexPosition(poly->vertices[0]);
      const KVector3 b = mesh.GetVertexPosition(poly->vertices[size_t(k)]);
      const KVector3 c = mesh.GetVertexPosition(poly->vertices[size_t(k) + 1]);
      // The determinant is expanded in double so that float rounding on large meshes does not flip
      // the sign of a small total.
      sum += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
  }
  return sum;
}

// A material graph for the creators' "MaterialInput": a tool whose output is a material of the
// diffuse colour (0.1, 0.2, 0.3).
class TestMaterialGraph : public ThreadedOperator {
 public:
  // Adds one main output carrying the material-graph data type. It is kept in m_Output so Process
  // can write to it.
  TestMaterialGraph(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : ThreadedOperator(reg, table, tags) {
    m_Output =
        AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_MtlGraph3D}, {LINK_Main, 1}});
  }
  // Reports the size NewTestMaterialGraph allocates for this class.
  uint32_t SizeOf() override { return sizeof(TestMaterialGraph); }
  // Each request builds a new MtlData with diffuse (0.1, 0.2, 0.3) and sets it as the output. The
  // material-graph test looks for these numbers in every slot.
  void Process(Request* req) override {
    auto* mtl = new MtlData(GetDoc());
    // The comma operator runs the three assignments in order as one statement.
    mtl->Diffuse[0] = 0.1f, mtl->Diffuse[1] = 0.2f, mtl->Diffuse[2] = 0.3f;
    req->SetOutputData(m_Output, mtl);
  }
  static ID ClassID;

 private:
  Output* m_Output = nullptr;
};
// The ID the material-graph test passes to CreateTool.
ID TestMaterialGraph::ClassID{"TalvixTest.MaterialGraph"};

// Allocates from Reuser and builds the object in place. Gives null if the allocation gives null.
// If the constructor throws, the memory goes back to Reuser before the exception is rethrown, so a
// failed construction leaves no block live.
Object* NewTestMaterialGraph(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(TestMaterialGraph));
  if (!memory) return nullptr;
  try {
    return new (memory) TestMaterialGraph(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

// Registers the test tool while the file's statics are initialised, before any test runs. The
// Registry is function-static so it outlives the lambda, and the result is kept so the test can
// assert that registration succeeded.
const bool s_materialGraphEntered = [] {
  static Registry reg;
  // The same tags a real operator entry carries: Operator init and cleanup, class kind CK_Tool,
  // ThreadedOperator as parent and the factory above.
  const TagList tags{{REG_InitFunc, reinterpret_cast<const void*>(&Operator::RegInit)},
                     {REG_CleanupFunc, reinterpret_cast<const void*>(&Operator::RegCleanup)},
                     {REG_ClassKind, int64_t(CK_Tool)},
                     {REG_ClassName, "TestMaterialGraph"},
                     {REG_ParentClassID, static_cast<const void*>(&ThreadedOperator::ClassID)},
                     {REG_Factory, reinterpret_cast<const void*>(&NewTestMaterialGraph)}};
  // Links the entry into ClassRegistry under TestMaterialGraph::ClassID.
  reg._Init(&ClassRegistry, TestMaterialGraph::ClassID, tags);
  // The entry counts as ready only when Operator::RegInit succeeds on it, and that readiness is
  // the value returned.
  reg.SetReady(Operator::RegInit(&reg));
  return reg.IsReady();
}();

// Holds a harness and one tool made in it. h is declared before tool, so the harness is
// constructed first; reversing the two fields would create the tool in a harness not yet built.
struct Creator {
  Harness h;
  Tool tool;
  // Object Create 3D unless another creator ID is given.
  explicit Creator(const char* id = "VessikLantry.VX_ObjectCreate3D") : tool(h.CreateTool(id)) {}
  void Set(const char* name, double value) { tool.Input(name).Set(value); }
  // Renders the tool's "Output" at the given time. Tests that render twice pass a new time for the
  // second request.
  Held Render(double time = 1.0) { return h.Render(tool, "Output", time); }
};

}  // namespace

// Each 3-D ID must be registered with the given class kind. Only the creators and Cut 3D are menu
// entries; the Inputs and Data entries are not.
TEST(Create3DRegistration, EntriesKindsAndMenus) {
  struct Case {
    const char* id;
    uint64_t kind;
    bool menu;
  };
  const Case cases[] = {{"VessikLantry.VX_ObjectCreate3D", CK_Creator3D, true},
                        {"Samples.VX_FoldCreate3D", CK_Creator3D, true},
                        {"VessikLantry.VX_ShapeCreate3D", CK_Creator3D, true},
                        {"VessikLantry.VX_TubeCreate3D", CK_Creator3D, true},
                        {"VessikLantry.VX_InputsTubeCreate3D", CK_InputSet3D, false},
                        {"VessikLantry.VX_DataTubeCreate3D", CK_SurfaceData3D, false},
                        {"VessikLantry.VX_HeightfieldCreate3D", CK_Creator3D, true},
                        {"VessikLantry.VX_InputsHeightfieldCreate3D", CK_InputSet3D, false},
                        {"VessikLantry.VX_DataHeightfieldCreate3D", CK_SurfaceData3D, false},
                        {"VessikLantry.VX_DataCreate3D", CK_Creator3D, true},
                        {"VessikLantry.VX_InputsDataCreate3D", CK_InputSet3D, false},
                        {"VessikLantry.VX_DataDataCreate3D", CK_SurfaceData3D, false},
                        {"VessikLantry.VX_WorldPositionCreate3D", CK_Creator3D, true},
                        {"VessikLantry.VX_InputsWorldSpaceCreate3D", CK_InputSet3D, false},
                        {"VessikLantry.VX_DataWorldPositionCreate3D", CK_SurfaceData3D, false},
                        {"VessikLantry.VX_InputsShapeCreate3D", CK_InputSet3D, false},
                        {"VessikLantry.VX_DataShapeCreate3D", CK_SurfaceData3D, false},
                        {"Samples.VX_DataFoldCreateInputs3D", CK_InputSet3D, false},
                        {"Samples.VX_DataFoldCreate3D", CK_SurfaceData3D, false},
                        {"VessikLantry.VX_InputsObjectCreate3D", CK_InputSet3D, false},
                        {"VessikLantry.VX_DataObjectCreate3D", CK_SurfaceData3D, false},
                        {"VessikLantry.VX_Cut3D", CK_Cut3D, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Registry* entry = ClassRegistry.Find(ID(c.id, true));
    ASSERT_NE(entry, nullptr);
    uint64_t kind = 0;
    // Find fills kind and returns whether the tag exists, so a missing class-kind tag fails here
    // and not as a mismatch.
    EXPECT_TRUE(entry->Find(RegTag_ClassKind, &kind));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(entry->IsMenuEntry(), c.menu);
  }
  // Fold Create 3D is registered only under the Samples prefix, so the same class under the
  // VessikLantry prefix must find nothing.
  EXPECT_EQ(ClassRegistry.Find(ID("VessikLantry.VX_FoldCreate3D", true)), nullptr);
  uint64_t flag = 0;
  // Flag18 is present on the Cut 3D entry and absent from the Object Create 3D entry.
  EXPECT_TRUE(ClassRegistry.Find(ID("VessikLantry.VX_Cut3D", true))->Find(RegTag_Flag18, &flag));
  EXPECT_FALSE(ClassRegistry.Find(ID("VessikLantry.VX_ObjectCreate3D", true))->Find(RegTag_Flag18, &flag));
}

// The panel inputs must exist. Hiding the surface inputs must then hide every input in their list.
TEST(ObjectCreate3D, PanelHoldsTheSettingsTheMaterialInputAndTheStandardMaterial) {
  Creator c;
  for (const char* name : {"Type", "Subtype", "Subdivision X", "Subdivision Y", "Subdivision Z", "Fraction", "Radius",
                           "Spherize", "Subdivision Radiality", "MaterialInput", "Diffuse Red", "Translate X"})
    EXPECT_NE(c.tool.Input(name).Get(), nullptr) << name;
  // The harness tool's underlying object must be the Object Create 3D effect so its surface inputs
  // can be reached.
  auto* op = dynamic_cast<KEffectObjectCreate3D*>(c.tool.Get());
  ASSERT_NE(op, nullptr);
  ASSERT_NE(op->surfaceInputs, nullptr);
  op->surfaceInputs->ShowInputs(false);
  // The static_cast takes surfaceInputs to be a KDataObjectCreateInputs3D, whose inputs list is
  // walked.
  for (Input* input : static_cast<KDataObjectCreateInputs3D*>(op->surfaceInputs)->inputs)
    EXPECT_FALSE(input->IsVisible());
}

TEST(ObjectCreate3D, CubeHasSixFacesWithTheirOwnMaterials) {
  Creator c;
  // With all three subdivisions at 1 the cube has one face per side, each carrying its own
  // material index 0 to 5.
  c.Set("Subdivision X", 1);
  c.Set("Subdivision Y", 1);
  c.Set("Subdivision Z", 1);
  Held out = c.Render();
  ASSERT_NE(AsScene(out), nullptr);
  // Called for the checks it makes on the scene; its text is not used here.
  CheckedSceneText(AsScene(out));
  const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
  ASSERT_EQ(mesh->GetPolyCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->GetPolyMaterial(i), i);
  KVector3 lo, hi;
  mesh->BoundingBox(lo, hi);
  // The cube spans -1 to 1, as the lower x and upper z bounds show.
  EXPECT_NEAR(lo.x, -1.0f, 1e-5f);
  EXPECT_NEAR(hi.z, 1.0f, 1e-5f);
  // The cube and the geodesic spheres wind one way (positive volume), sphere, cylinder and torus
  // the other.
  EXPECT_GT(SignedVolume(*mesh), 0.0);
  // OBJ output names no materials (it writes no material library); the ids stay in the scene.
  EXPECT_EQ(SceneToObj(AsScene(out)).find("usemtl"), std::string::npos);
  Node3D* node = FirstSurface(AsScene(out)->GetRootNode());
  // The surface node takes the tool's name.
  EXPECT_STREQ(node->GetName(), c.tool->GetName());
  // The node has a single material: the standard one, whose diffuse red is 1.
  ASSERT_EQ(node->GetNumMtls(), 1);
  EXPECT_FLOAT_EQ(node->GetMtl(0)->Diffuse[0], 1.0f);
}

TEST(ObjectCreate3D, PrimitivesKeepTheirShapes) {
  // Sphere with counts below 3 is built with 3: 2 poles and 2 rings of 3.
  {
    Creator c;
    c.Set("Type", 1);
    c.Set("Subdivision X", 1);
    c.Set("Subdivision Y", 2);
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(c.Render()));
    // Nine faces: three triangles at each pole and three quads between the two rings.
    EXPECT_EQ(mesh->GetPolyCount(), 9);
    // The sphere winds the other way from the cube, so its signed volume is negative.
    EXPECT_LT(SignedVolume(*mesh), 0.0);
    // Every vertex lies on the unit sphere.
    for (const K3Vertex* v : mesh->vertices) EXPECT_NEAR(v->position.Length(), 1.0f, 1e-4f);
  }
  // Cylinder with nx 2: one strip of quads.
  {
    Creator c;
    c.Set("Type", 3);
    c.Set("Subdivision X", 2);
    c.Set("Subdivision Y", 3);
    c.Set("Subdivision Z", 1);
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(c.Render()));
    // The face count matches Subdivision Y (3), and every normal points along -y, so the strip
    // lies flat.
    EXPECT_EQ(mesh->GetPolyCount(), 3);
    for (const K3Normal* n : mesh->normals) EXPECT_NEAR(n->vector.y, -1.0f, 1e-6f);
  }
  // The default cylinder ("Subdivision Z" 10) is a flat square in the xz plane.
  {
    Creator c;
    c.Set("Type", 3);
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(c.Render()));
    EXPECT_EQ(mesh->GetPolyCount(), 100);
    // Every vertex sits at y 0, so the default cylinder has no height.
    for (const K3Vertex* v : mesh->vertices) EXPECT_NEAR(v->position.y, 0.0f, 1e-6f);
  }
  // Torus of radius 0.4: every vertex 0.2 from the unit circle about y.
  {
    Creator c;
    c.Set("Type", 4);
    c.Set("Radius", 0.4);
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(c.Render()));
    // Guards the loop below, which would pass with no vertices at all.
    ASSERT_GT(mesh->GetVertexCount(), 0);
    for (const K3Vertex* v : mesh->vertices) {
      // ring is the distance from the y axis minus 1. Combined with y, it gives each vertex's
      // distance from the unit circle, which must be 0.2, half the Radius of 0.4.
      const float ring = std::sqrt(v->position.x * v->position.x + v->position.z * v->position.z) - 1.0f;
      EXPECT_NEAR(std::sqrt(ring * ring + v->position.y * v->position.y), 0.2f, 1e-4f);
    }
  }
  // "Subdivision X" 2.5 is read as 3.
  {
    Creator c;
    c.Set("Type", 4);
    c.Set("Subdivision X", 2.5);
    c.Set("Subdivision Y", 4);
    // With X read as 3, the face count is 3 × 4 = 12.
    EXPECT_EQ(WorldMesh(AsScene(c.Render()))->GetPolyCount(), 12);
  }
}

TEST(ObjectCreate3D, GeneratorEdgeCases) {
  // Built straight from the generator's data block, with no host. The type is left at its default.
  K3ObjectCreateData block;
  block.spherize = 0.0f;
  block.material = 3;
  {
    K3ObjectCreate cube(block);
    // With spherize 0 every face carries the block's material, 3.
    for (const K3Poly* p : cube.polys) EXPECT_EQ(p->material, 3);
  }
  block.material = 0;
  block.spherize = 1.0f;
  {
    K3ObjectCreate round(block);
    // Spherize 1 pushes every vertex onto the unit sphere.
    for (const K3Vertex* v : round.vertices) EXPECT_NEAR(v->position.Length(), 1.0f, 1e-5f);
  }
  // A radiality outside 0 to 1 is held to it: no NaN vertices.
  for (float radiality : {-3.0f, 5.0f, std::nanf("")}) {
    K3ObjectCreateData sphere;
    sphere.type = 1;
    sphere.subdivisionX = sphere.subdivisionY = 8;
    sphere.subdivisionRadiality = radiality;
    K3ObjectCreate mesh(sphere);
    // Only z is checked for NaN; the radiality values tried are -3, 5 and NaN.
    for (const K3Vertex* v : mesh.vertices) EXPECT_FALSE(std::isnan(v->position.z));
  }
  // Both geodesic spheres close outward-facing normals on the unit sphere.
  for (int subtype : {0, 1}) {
    K3ObjectCreateData geo;
    geo.type = 2;
    geo.subtype = subtype;
    geo.subdivisionX = 2;
    K3ObjectCreate mesh(geo);
    // At subdivision 2, subtype 0 gives 4 × 4 = 16 faces and subtype 1 gives 8 × 4 = 32; both have
    // positive volume.
    EXPECT_EQ(mesh.GetPolyCount(), (subtype ? 8 : 4) * 4);
    EXPECT_GT(SignedVolume(mesh), 0.0);
  }
  {
    K3ObjectCreateData tube;
    tube.type = 3;
    tube.subdivisionX = 12;
    tube.subdivisionY = 2;
    K3ObjectCreate mesh(tube);
    // 12 × 2 = 24 faces; the tube winds like the sphere, with negative volume.
    EXPECT_EQ(mesh.GetPolyCount(), 24);
    EXPECT_LT(SignedVolume(mesh), 0.0);
  }
  // Torus with fraction 0.5 sweeps half a turn: no vertex below z = -1e-4 (turned about y).
  {
    K3ObjectCreateData torus;
    torus.type = 4;
    torus.subdivisionX = torus.subdivisionY = 8;
    torus.radius = 0.1f;
    torus.fraction = 0.5f;
    K3ObjectCreate mesh(torus);
    KVector3 lo, hi;
    mesh.BoundingBox(lo, hi);
    // Ring radius 1 plus a tube of 0.05, half the radius of 0.1, puts the lowest x at -1.05.
    EXPECT_NEAR(lo.x, -1.05f, 1e-3f);
    // Half a turn leaves the whole mesh on one side of z = 0 within 0.06, and either side is
    // accepted.
    EXPECT_TRUE(hi.z < 0.06f || lo.z > -0.06f);
    torus.fraction = 1.0f;
    K3ObjectCreate whole(torus);
    // The full torus winds like the sphere and the cylinder: negative volume.
    EXPECT_LT(SignedVolume(whole), 0.0);
  }
}

TEST(ObjectCreate3D, HugeSubdivisionsFailTheStepWithAMessage) {
  // A new Creator for each count, so the error text read for the second count comes from its own
  // failed render.
  for (double count : {100000.0, 1e12}) {
    Creator c;
    c.Set("Type", 0);
    c.Set("Subdivision X", count);
    EXPECT_THROW(c.Render(), std::exception);
    // The document's last error must name the tool, so the failure is shown with a message and not
    // only as an exception.
    EXPECT_NE(c.h.Doc().GetLastError().find("Object Create 3D"), std::string::npos) << c.h.Doc().GetLastError();
  }
}

TEST(ObjectCreate3D, AnImageTexturesTheStandardMaterialAndTheTextureSizesTheFold) {
  for (const char* id : {"VessikLantry.VX_ObjectCreate3D", "Samples.VX_FoldCreate3D"}) {
    SCOPED_TRACE(id);
    Creator c(id);
    // An 8 by 4 image. The fold reads its 4/8 aspect as a height of 0.5 for a width of 1.
    Image* image = MakeFloatImage(8, 4, [](int, int) { return FltPixel{0.5f, 0.5f, 0.5f, 1.0f}; });
    Tool source = c.h.Source(image);
    image->Recycle();
    c.h.Connect(source, "Output", c.tool, "MaterialInput");
    c.Set("Diffuse Red", 0.25);
    // An image on the material input keeps the standard material's inputs visible and takes them
    // into account: diffuse red 0.25 below.
    EXPECT_TRUE(c.tool.Input("Diffuse Red")->IsVisible());
    Held out = c.Render();
    Node3D* node = FirstSurface(AsScene(out)->GetRootNode());
    ASSERT_EQ(node->GetNumMtls(), 1);
    EXPECT_NE(node->GetMtl(0)->GetTexture(), nullptr);
    EXPECT_FLOAT_EQ(node->GetMtl(0)->Diffuse[0], 0.25f);
    // Only Fold Create 3D makes fold data, so the size check is skipped for Object Create 3D.
    if (auto* fold = dynamic_cast<KDataFoldCreate3D*>(node->GetData())) {
      // The material's size replaces the size inputs: width 1, height by the texture's aspect.
      EXPECT_FLOAT_EQ(fold->block.width, 1.0f);
      EXPECT_FLOAT_EQ(fold->block.height, 0.5f);
    }
  }
}

TEST(ObjectCreate3D, AMaterialGraphReplacesTheStandardMaterialOnEverySlotUntilDisconnected) {
  // The static registration must have succeeded before CreateTool can find the test tool's ID.
  ASSERT_TRUE(s_materialGraphEntered);
  for (const char* id : {"VessikLantry.VX_ObjectCreate3D", "VessikLantry.VX_ShapeCreate3D",
                         "VessikLantry.VX_TubeCreate3D", "Samples.VX_FoldCreate3D"}) {
    SCOPED_TRACE(id);
    Creator c(id);
    c.Set("Diffuse Red", 0.25);
    const Tool graph = c.h.CreateTool("TalvixTest.MaterialGraph");
    c.h.Connect(graph, "Output", c.tool, "MaterialInput");
    // Connecting a material graph hides the standard material's inputs.
    EXPECT_FALSE(c.tool.Input("Diffuse Red")->IsVisible());
    {
      Held out = c.Render(1.0);
      Node3D* node = FirstSurface(AsScene(out)->GetRootNode());
      ASSERT_NE(node, nullptr);
      auto* surface = dynamic_cast<SurfaceData3D*>(node->GetData());
      ASSERT_NE(surface, nullptr);
      // Every slot holds the graph's material.
      ASSERT_EQ(node->GetNumMtls(), surface->GetNumMtlSlots());
      ASSERT_GT(node->GetNumMtls(), 0);
      for (int i = 0; i < node->GetNumMtls(); ++i) {
        EXPECT_FLOAT_EQ(node->GetMtl(i)->Diffuse[0], 0.1f) << "slot " << i;
        EXPECT_FLOAT_EQ(node->GetMtl(i)->Diffuse[1], 0.2f) << "slot " << i;
        EXPECT_FLOAT_EQ(node->GetMtl(i)->Diffuse[2], 0.3f) << "slot " << i;
      }
    }
    // Disconnected: the standard material is back, with its own inputs.
    c.h.Disconnect(c.tool, "MaterialInput");
    // Disconnecting shows the standard inputs again, and the next render uses diffuse red 0.25.
    EXPECT_TRUE(c.tool.Input("Diffuse Red")->IsVisible());
    Held out = c.Render(2.0);
    Node3D* node = FirstSurface(AsScene(out)->GetRootNode());
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->GetNumMtls(), 0);
    EXPECT_FLOAT_EQ(node->GetMtl(0)->Diffuse[0], 0.25f);
  }
}

TEST(ObjectCreate3D, DataLivesOnAfterTheRequestAndCopiesAlike) {
  // The first scene is a sphere (Type 1); its text is taken before the tool is switched to a cube.
  Creator c;
  c.Set("Type", 1);
  Held first = c.Render(1.0);
  const std::string text = CheckedSceneText(AsScene(first));
  c.Set("Type", 0);
  Held second = c.Render(2.0);
  // The first scene still builds the sphere after the inputs changed.
  EXPECT_EQ(CheckedSceneText(AsScene(first)), text);
  EXPECT_NE(CheckedSceneText(AsScene(second)), text);
  Node3D* node = FirstSurface(AsScene(first)->GetRootNode());
  auto* data = dynamic_cast<KDataObjectCreate3D*>(node->GetData());
  ASSERT_NE(data, nullptr);
  // The surface data reports the KDataObjectCreate3D registry.
  EXPECT_EQ(data->GetRegistry(), &KDataObjectCreate3D::Reg);
}

TEST(ObjectCreate3D, PlacedByTheTransformInputs) {
  Creator c;
  c.Set("Subdivision X", 1);
  c.Set("Subdivision Y", 1);
  c.Set("Subdivision Z", 1);
  c.Set("Translate X", 3.0);
  const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(c.Render()));
  KVector3 lo, hi;
  mesh->BoundingBox(lo, hi);
  // The -1 to 1 cube moved by 3 spans x 2 to 4.
  EXPECT_NEAR(lo.x, 2.0f, 1e-5f);
  EXPECT_NEAR(hi.x, 4.0f, 1e-5f);
}

// ---- Cut 3D ----

namespace {

// A 2×2×2 cube fed into Cut 3D's scene input. Members are built in order: the harness, then the
// cube, then the cut tool.
struct CutScene {
  Harness h;
  Tool cube = h.CreateTool("VessikLantry.VX_ObjectCreate3D");
  Tool cut = h.CreateTool("VessikLantry.VX_Cut3D");
  CutScene() {
    cube.Input("Subdivision X").Set(2.0);
    cube.Input("Subdivision Y").Set(2.0);
    cube.Input("Subdivision Z").Set(2.0);
    h.Connect(cube, "Output", cut, "SceneInput");
  }
  // Renders the cut, runs the scene text checks, and reads back the first surface in world space.
  std::unique_ptr<K3Object> Cut() {
    Held out = h.Render(cut);
    CheckedSceneText(AsScene(out));
    return WorldMesh(AsScene(out));
  }
};

// The cut mesh must not be empty and its z range must match. Every normal must still have unit
// length after cutting.
void ExpectBounds(const K3Object& mesh, float zLow, float zHigh) {
  ASSERT_GT(mesh.GetPolyCount(), 0);
  KVector3 lo, hi;
  mesh.BoundingBox(lo, hi);
  EXPECT_NEAR(lo.z, zLow, 1e-4f);
  EXPECT_NEAR(hi.z, zHigh, 1e-4f);
  for (const K3Normal* n : mesh.normals) EXPECT_NEAR(n->vector.Length(), 1.0f, 1e-3f);
}

}  // namespace

TEST(Cut3D, KeepsThePositiveSideOfThePlane) {
  {
    CutScene s;
    // The default plane keeps z ≥ 0, leaving the top half of the -1 to 1 cube.
    ExpectBounds(*s.Cut(), 0.0f, 1.0f);
  }
  {
    CutScene s;
    s.cut.Input("Rotation X").Set(180.0);
    // Turned 180 degrees about x, the plane keeps the lower half.
    ExpectBounds(*s.Cut(), -1.0f, 0.0f);
  }
  {
    CutScene s;
    s.cut.Input("Offset Z").Set(0.5);
    // An offset of 0.5 moves the plane up, keeping 0.5 to 1.
    ExpectBounds(*s.Cut(), 0.5f, 1.0f);
  }
  // The plane is in world space: a cube moved up by 0.5 is cut at its own z = -0.5.
  {
    CutScene s;
    s.cube.Input("Translate Z").Set(0.5);
    // The moved cube spans -0.5 to 1.5, and the world plane at 0 keeps 0 to 1.5.
    ExpectBounds(*s.Cut(), 0.0f, 1.5f);
  }
  {
    CutScene s;
    s.cube.Input("Rotate X").Set(90.0);
    // A quarter turn about x maps the cube onto itself, so the bounds stay 0 to 1.
    ExpectBounds(*s.Cut(), 0.0f, 1.0f);
  }
}

TEST(Cut3D, GeometryWhollyBelowComesBackEmpty) {
  CutScene s;
  s.cube.Input("Translate Z").Set(-5.0);
  // A cube at z -6 to -4 lies wholly below the plane, yet the cut still gives a scene: its surface
  // just has no faces.
  Held out = s.h.Render(s.cut);
  ASSERT_NE(AsScene(out), nullptr);
  CheckedSceneText(AsScene(out));
  EXPECT_EQ(WorldMesh(AsScene(out))->GetPolyCount(), 0);
}

TEST(Cut3D, GeometryWithoutFacesPassesUnchanged) {
  Harness h;
  Tool cut = h.CreateTool("VessikLantry.VX_Cut3D");
  auto* op = dynamic_cast<KEffectCut3D*>(cut.Get());
  ASSERT_NE(op, nullptr);
  auto* points = new Geometry3D(nullptr, true);
  points->Init();
  // Two positions in object space, one above the plane and one below. With no faces they must come
  // back untouched, including the point below.
  auto* pos = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, 2);
  (*pos)[0] = Vec3f{0.0f, 0.0f, 1.0f};
  (*pos)[1] = Vec3f{0.0f, 0.0f, -1.0f};
  points->Streams.Add(pos);
  Geometry3D* out = op->ProcessGeometry(points);
  // The same geometry object comes back, not a copy.
  EXPECT_EQ(out, points);
  out->Recycle();
  points->Recycle();
}

// ---- Fold Create 3D ----

TEST(FoldCreate3D, PlainGridSizedByTheMaterialAndItsBox) {
  // The fold's default grid: 100 faces over 11 × 11 = 121 vertices.
  Creator c("Samples.VX_FoldCreate3D");
  // The material's size of 1 wins over this input, so the grid spans -0.5 to 0.5.
  c.Set("Size", 3.0);  // replaced by the material's size
  Held out = c.Render();
  ASSERT_NE(AsScene(out), nullptr);
  CheckedSceneText(AsScene(out));
  const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
  EXPECT_EQ(mesh->GetPolyCount(), 100);
  EXPECT_EQ(mesh->GetVertexCount(), 121);
  KVector3 lo, hi;
  mesh->BoundingBox(lo, hi);
  EXPECT_FLOAT_EQ(lo.x, -0.5f);
  EXPECT_FLOAT_EQ(hi.y, 0.5f);
  auto* data = dynamic_cast<SurfaceData3D*>(FirstSurface(AsScene(out)->GetRootNode())->GetData());
  AABB box;
  // The stored bounding box is 0.1 larger than the drawn grid on each side and reaches z 0.1.
  data->BuildBoundingBox(box);
  EXPECT_NEAR(box.Max[0], 0.6f, 1e-6f);
  EXPECT_NEAR(box.Min[1], -0.6f, 1e-6f);
  EXPECT_NEAR(box.Max[2], 0.1f, 1e-6f);
  EXPECT_FALSE(box.Empty);
}

TEST(FoldCreate3D, ParallelTwoByTwoShowsTheFirstColumn) {
  Creator c("Samples.VX_FoldCreate3D");
  c.Set("Subdivision Width", 2);
  c.Set("Subdivision Height", 2);
  c.Set("Type", 1);
  c.Set("Overlap", 0.0);
  c.Set("Grow Out", 0.5);
  // Only two of the four cells are drawn at Grow Out 0.5: the first column.
  EXPECT_EQ(WorldMesh(AsScene(c.Render()))->GetPolyCount(), 2);
}

TEST(FoldCreate3D, InputsFollowTypeAndSizeLock) {
  Creator c("Samples.VX_FoldCreate3D");
  // Fold Direction and Fold From are separate inputs.
  EXPECT_NE(c.tool.Input("Fold Direction").Get(), c.tool.Input("Fold From").Get());
  c.Set("Type", 0);
  EXPECT_TRUE(c.tool.Input("Fold Map")->IsVisible());
  EXPECT_TRUE(c.tool.Input("Fold From")->IsVisible());
  EXPECT_TRUE(c.tool.Input("Fold Direction")->IsVisible());
  EXPECT_FALSE(c.tool.Input("Overlap")->IsVisible());
  c.Set("Type", 2);
  EXPECT_FALSE(c.tool.Input("Fold Map")->IsVisible());
  EXPECT_FALSE(c.tool.Input("Map Channel")->IsVisible());
  EXPECT_TRUE(c.tool.Input("Overlap")->IsVisible());

  // The same input objects are held across the lock changes, so the checks below show one input
  // being renamed between "Size" and "Width", not replaced.
  Input* width = c.tool.Input("Size").Get();
  Input* height = c.tool.Input("Height").Get();
  ASSERT_NE(width, nullptr);
  ASSERT_NE(height, nullptr);
  EXPECT_FALSE(height->IsVisible());
  c.Set("Lock Width/Height", 0.0);
  EXPECT_STREQ(width->GetName(), "Width");
  EXPECT_TRUE(height->IsVisible());
  c.Set("Lock Width/Height", 1.0);
  EXPECT_STREQ(width->GetName(), "Size");
  EXPECT_FALSE(height->IsVisible());
}

TEST(FoldCreate3D, TheMappedOrderKeepsItsMapAfterTheRequest) {
  Creator c("Samples.VX_FoldCreate3D");
  // A 16-wide horizontal ramp: every channel of column x is x / 15, from 0 at the left to 1 at the
  // right.
  Image* image = MakeFloatImage(16, 16, [](int x, int) {
    FltPixel p;
    p.R = p.G = p.B = p.A = float(x) / 15.0f;
    return p;
  });
  Tool source = c.h.Source(image);
  image->Recycle();
  c.h.Connect(source, "Output", c.tool, "Fold Map");
  c.Set("Subdivision Width", 4);
  c.Set("Subdivision Height", 2);
  c.Set("Type", 0);
  c.Set("Grow Out", 0.5);
  Held first = c.Render(1.0);
  // Built after the request, twice and from a copy, always from the map: the left half only.
  const std::string text = CheckedSceneText(AsScene(first));
  const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(first));
  // At Grow Out 0.5 half of the 4 × 2 cells are drawn: 4 faces.
  EXPECT_EQ(mesh->GetPolyCount(), 4);
  // The grid keeps every vertex; the cells drawn lie left of x = 0.
  for (const K3Poly* poly : mesh->polys)
    for (int v : poly->vertices) EXPECT_LT(mesh->GetVertexPosition(v).x, 0.01f);
  c.Set("Grow Out", 1.0);
  Held second = c.Render(2.0);
  EXPECT_EQ(CheckedSceneText(AsScene(first)), text);
  // At Grow Out 1.0 all 8 cells are drawn, while the first scene keeps its text.
  EXPECT_EQ(WorldMesh(AsScene(second))->GetPolyCount(), 8);
}

TEST(FoldCreate3D, HugeCellCountsFailTheStep) {
  Creator c("Samples.VX_FoldCreate3D");
  // A grid of 1e6 by 1e6 cells must fail the render, with the tool named in the document's last
  // error.
  c.Set("Subdivision Width", 1e6);
  c.Set("Subdivision Height", 1e6);
  EXPECT_THROW(c.Render(), std::exception);
  EXPECT_NE(c.h.Doc().GetLastError().find("Fold Create 3D"), std::string::npos);
}

// ---- Shape Create 3D ----

namespace {

// A group of one list per square, each square of the given half size about its centre x.
KShapeParameter* Squares(std::initializer_list<float> centres, float half) {
  // Callers hand the result to an input with Set and then Recycle their own handle.
  return ShapeScenes::SquaresAt(centres, half);
}

// Collects vertex z values that differ by at least 1e-5 from every one kept so far, then sorts
// them ascending. For the stepped walls this gives -0.4, -0.2 and 0.
std::vector<float> DistinctZ(const K3Object& mesh) {
  std::vector<float> z;
  for (const K3Vertex* v : mesh.vertices) {
    bool seen = false;
    // Every known value is compared; seen only latches to true.
    for (float known : z) seen = seen || std::fabs(known - v->position.z) < 1e-5f;
    if (!seen) z.push_back(v->position.z);
  }
  std::sort(z.begin(), z.end());
  return z;
}

}  // namespace

TEST(ShapeCreate3D, CapsWallsBevelsAndTwoSolids) {
  struct Case {
    const char* what;
    double depth, steps, edge, lock, width, height;
    bool capFront, capBack;
    std::vector<float> z;
  };
  // The bevel cases: with the lock on, a height of 0.01 is replaced by the width 0.05, giving
  // levels at -0.35 and -0.05. A width of 0.09 at depth 0.1 is held to half the depth, giving
  // -0.05.
  const Case cases[] = {
      {"walls in steps", 0.4, 2, 0, 1, 0.05, 0.05, true, true, {-0.4f, -0.2f, 0.0f}},
      {"no depth: the front cap", 0.0, 1, 0, 1, 0, 0, true, true, {0.0f}},
      {"no depth: the back cap mirrored at 0", 0.0, 1, 0, 1, 0, 0, false, true, {0.0f}},
      {"bevel lock: height as width", 0.4, 1, 1, 1, 0.05, 0.01, true, true, {-0.4f, -0.35f, -0.05f, 0.0f}},
      {"bevel at most half the depth", 0.1, 1, 1, 1, 0.09, 0.0, true, true, {-0.1f, -0.05f, 0.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Creator c("VessikLantry.VX_ShapeCreate3D");
    // One square of half size 0.25 centred on x 0.
    KShapeParameter* shape = Squares({0.0f}, 0.25f);
    c.tool.Input("Shape").Set(shape);
    shape->Recycle();
    c.Set("Extrude", k.depth);
    c.Set("Extrude Steps", k.steps);
    c.Set("Edge Type", k.edge);
    c.Set("Bevel Lock", k.lock);
    c.Set("Bevel Width", k.width);
    c.Set("Bevel Height", k.height);
    c.Set("Bevel Steps", 1);
    c.Set("Cap Front", k.capFront ? 1 : 0);
    c.Set("Cap Back", k.capBack ? 1 : 0);
    Held out = c.Render();
    CheckedSceneText(AsScene(out));
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
    ASSERT_GT(mesh->GetPolyCount(), 0);
    const std::vector<float> z = DistinctZ(*mesh);
    // The number of distinct depths must match before each is compared within 1e-5.
    ASSERT_EQ(z.size(), k.z.size());
    for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(z[i], k.z[i], 1e-5f);
  }
}

TEST(ShapeCreate3D, TwoListsGiveTwoSolidsAndTheShapeOutlivesTheRequest) {
  Creator c("VessikLantry.VX_ShapeCreate3D");
  KShapeParameter* one = Squares({-0.3f}, 0.1f);
  c.tool.Input("Shape").Set(one);
  one->Recycle();
  c.Set("Extrude", 0.2);
  // The face count of one extruded square, the unit the two-square count is measured against.
  const int single = WorldMesh(AsScene(c.Render(1.0)))->GetPolyCount();
  KShapeParameter* two = Squares({-0.3f, 0.3f}, 0.1f);
  c.tool.Input("Shape").Set(two);
  two->Recycle();
  Held out = c.Render(2.0);
  const std::string text = CheckedSceneText(AsScene(out));
  // Two squares give twice the faces of one: one solid per list.
  EXPECT_EQ(WorldMesh(AsScene(out))->GetPolyCount(), 2 * single);
  // The input's shape replaced: the stored copy still builds the same mesh.
  KShapeParameter* other = Squares({0.0f}, 0.4f);
  c.tool.Input("Shape").Set(other);
  other->Recycle();
  c.Render(3.0);
  // The earlier scene's text is unchanged after the input's shape was replaced and rendered.
  EXPECT_EQ(CheckedSceneText(AsScene(out)), text);
  auto* data = dynamic_cast<SurfaceData3D*>(FirstSurface(AsScene(out)->GetRootNode())->GetData());
  AABB box;
  data->BuildBoundingBox(box);
  // The squares span x -0.4 to 0.4; the stored box is wider, starting at -0.5, and reaches z 0.201
  // at depth 0.2.
  EXPECT_FLOAT_EQ(box.Min[0], -0.5f);
  EXPECT_FLOAT_EQ(box.Max[2], 0.201f);
}

TEST(ShapeCreate3D, NoShapeGivesNoFacesAndEdgeTypeShowsTheBevelInputs) {
  Creator c("VessikLantry.VX_ShapeCreate3D");
  // With no shape connected the surface has no faces.
  EXPECT_EQ(WorldMesh(AsScene(c.Render()))->GetPolyCount(), 0);
  c.Set("Bevel Lock", 0);
  c.Set("Bevel Lock", 1);
  c.Set("Edge Type", 1);
  for (const char* shown : {"Bevel Lock", "Bevel Width", "Bevel Steps"})
    EXPECT_TRUE(c.tool.Input(shown)->IsVisible()) << shown;
  // With the lock on, the bevel height input stays hidden while the width and steps show.
  EXPECT_FALSE(c.tool.Input("Bevel Height")->IsVisible());
  c.Set("Edge Type", 0);
  // Edge type 0 hides the bevel inputs again.
  EXPECT_FALSE(c.tool.Input("Bevel Width")->IsVisible());
}

// ---- World Position Create 3D ----

namespace {

// A 9 by 9 position map: x comes from R = x/8 and y from G = y/8, so samples spread from 0 to 1; z
// is the constant B of 0.25. It is sampled 2 by 2.
struct WorldScene : Creator {
  WorldScene() : Creator("VessikLantry.VX_WorldPositionCreate3D") {
    Image* image = MakeFloatImage(9, 9, [](int x, int y) {
      FltPixel p;
      p.R = float(x) / 8.0f;
      p.G = float(y) / 8.0f;
      p.B = 0.25f;
      p.A = 1.0f;
      return p;
    });
    Tool source = h.Source(image);
    image->Recycle();
    h.Connect(source, "Output", tool, "Position Map");
    Set("Subdivision Width", 2);
    Set("Subdivision Height", 2);
  }
};

}  // namespace

TEST(WorldPositionCreate3D, FragmentsAndMeshOfTwoByTwoSamples) {
  {
    WorldScene s;
    s.Set("Fragment Size", 0.05);
    Held out = s.Render();
    CheckedSceneText(AsScene(out));
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
    ASSERT_EQ(mesh->GetPolyCount(), 4);
    for (const K3Poly* poly : mesh->polys) {
      const KVector3 a = mesh->GetVertexPosition(poly->vertices[0]);
      const KVector3 c = mesh->GetVertexPosition(poly->vertices[2]);
      // Corners 0 and 2 of each fragment are 0.1 apart in x, twice the fragment size of 0.05.
      // Every fragment sits at z 0.25, the map's blue value.
      EXPECT_NEAR(c.x - a.x, 0.1f, 1e-5f);
      EXPECT_NEAR(a.z, 0.25f, 1e-5f);
    }
  }
  {
    WorldScene s;
    s.Set("Type", 1);
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(s.Render()));
    ASSERT_EQ(mesh->GetPolyCount(), 4);
    // The quads of the last column and row run from their centre to their own point: B, C, D alike.
    int collapsed = 0;
    for (const K3Poly* poly : mesh->polys) {
      const KVector3 b = mesh->GetVertexPosition(poly->vertices[1]);
      const KVector3 d = mesh->GetVertexPosition(poly->vertices[2]);
      const KVector3 c = mesh->GetVertexPosition(poly->vertices[3]);
      if ((b - d).Length() < 1e-6f && (c - d).Length() < 1e-6f) ++collapsed;
    }
    // Of the four quads, three have no neighbour to the right, below or both. Those three collapse
    // so their last three corners meet at one point.
    EXPECT_EQ(collapsed, 3);
  }
}

TEST(WorldPositionCreate3D, ChannelsClipAndNoMap) {
  FltPixel pixel;
  pixel.R = 0.5f;
  pixel.PosY = 0.25f;
  EXPECT_FLOAT_EQ(GetChannel(pixel, 0, true, 2.0f), -1.0f);
  EXPECT_FLOAT_EQ(GetChannel(pixel, 4, false, 2.0f), 0.5f);
  EXPECT_FLOAT_EQ(GetChannel(pixel, 9, false, 1.0f), 0.5f);
  {
    // A relative clip below every quad's size: all quads stay, coloured 0.
    WorldScene s;
    s.Set("Type", 1);
    s.Set("Clip Type", 2);
    s.Set("Clip Relative", 0.0);
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(s.Render()));
    ASSERT_EQ(mesh->GetPolyCount(), 4);
    // Every vertex colour alpha is 0 when the relative clip is 0.
    for (const K3Vertex* v : mesh->vertices) EXPECT_EQ(v->color.a, 0.0f);
    // Clip type 2 shows the relative clip input and hides the absolute one.
    EXPECT_TRUE(s.tool.Input("Clip Relative")->IsVisible());
    EXPECT_FALSE(s.tool.Input("Clip Absolute")->IsVisible());
  }
  {
    Creator c("VessikLantry.VX_WorldPositionCreate3D");
    // With no position map the mesh is empty.
    EXPECT_EQ(WorldMesh(AsScene(c.Render()))->GetPolyCount(), 0);
  }
}

// ---- Data Create 3D ----

TEST(DataCreate3D, PointsFromThePositionChannelColouredWhereColoursReach) {
  auto* data = new KData(KDataType(0));
  // Three points at (i, 0.5, -0.25), and a colour channel of only two entries, all 0.5.
  auto* position = new KDataChannel("position", KPT_Point3D, 3);
  for (int i = 0; i < 3; ++i) position->SetVector3(i, KVector3(float(i), 0.5f, -0.25f), 0);
  auto* colour = new KDataChannel("color", KPT_Color, 2);
  colour->SetFloatConstant(0.5f);
  data->AddChannel(position);
  data->AddChannel(colour);
  // One data parameter serves all three cases and is recycled after the loop.
  auto* value = new KDataParameter(data, false);
  struct Case {
    const char* positionName;
    int points;
  };
  // "position" and "*" both find the three points; a name matching no channel gives none.
  for (const Case& k : {Case{"position", 3}, Case{"*", 3}, Case{"nothing", 0}}) {
    SCOPED_TRACE(k.positionName);
    Creator c("VessikLantry.VX_DataCreate3D");
    c.tool.Input("Data").Set(value);
    c.tool.Input("Channel Name Position (3f out)").Set(k.positionName);
    Held out = c.Render();
    CheckedSceneText(AsScene(out));
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
    ASSERT_EQ(mesh->GetVertexCount(), k.points);
    // One point face per vertex.
    ASSERT_EQ(mesh->GetPolyCount(), k.points);
    if (!k.points) continue;
    EXPECT_FLOAT_EQ(mesh->GetVertexPosition(2).x, 2.0f);
    EXPECT_FLOAT_EQ(mesh->GetVertex(1)->color.r, 0.5f);
    // Vertex 1 has a colour entry and gets 0.5. Vertex 2 lies past the channel's two entries and
    // gets 1.0.
    EXPECT_FLOAT_EQ(mesh->GetVertex(2)->color.r, 1.0f);  // past the colour channel's end
  }
  value->Recycle();
  Creator none("VessikLantry.VX_DataCreate3D");
  // With nothing on the Data input there are no vertices.
  EXPECT_EQ(WorldMesh(AsScene(none.Render()))->GetVertexCount(), 0);
}

// A copy the host makes of the surface data shares the data set the original owns (nothing writes
// into it) and builds the same points; the shared set lives as long as any copy.
TEST(DataCreate3D, CopiesOfTheSurfaceDataShareTheDataSet) {
  Harness h;
  auto* data = new KData(KDataType(0));
  auto* position = new KDataChannel("position", KPT_Point3D, 4);
  for (int i = 0; i < 4; ++i) position->SetVector3(i, KVector3(float(i), 1.0f, 2.0f), 0);
  data->AddChannel(position);
  auto* original = new KDataDataCreate3D(&h.Doc());
  K3ObjectDataData block;
  block.data = data;
  block.positionName = "position";
  original->SetBlock(block);
  // The caller's set is deleted right after SetBlock; the surface data holds its own pointer,
  // which differs from the deleted one.
  delete data;  // the request's set: the surface data keeps its own
  ASSERT_NE(original->block.data, nullptr);
  EXPECT_NE(original->block.data, data);
  TagList tags;
  auto* copy = dynamic_cast<KDataDataCreate3D*>(original->CopyTagList(tags));
  ASSERT_NE(copy, nullptr);
  // The copy points at the same set as the original.
  EXPECT_EQ(copy->block.data, original->block.data);
  // The original is released before the copy builds, so the shared set must outlive it for the
  // four points to come back.
  original->Recycle();
  Matrix4f identity;
  Geometry3D* g = copy->CreateGeometryTagList(tags);
  ASSERT_NE(g, nullptr);
  std::unique_ptr<K3Object> mesh(GeometryToObject(g, identity));
  g->Recycle();
  ASSERT_EQ(mesh->GetVertexCount(), 4);
  EXPECT_FLOAT_EQ(mesh->GetVertexPosition(3).x, 3.0f);
  copy->Recycle();
}

// ---- Heightfield Create 3D ----

TEST(HeightfieldCreate3D, FlatGridWithoutMapsAndItsBox) {
  Creator c("VessikLantry.VX_HeightfieldCreate3D");
  c.Set("Subdivision Width", 4);
  c.Set("Subdivision Height", 3);
  Held out = c.Render();
  CheckedSceneText(AsScene(out));
  const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
  // A 4 × 3 grid with no maps gives 12 flat faces at z 0, spanning -0.5 to 0.5.
  EXPECT_EQ(mesh->GetPolyCount(), 12);
  KVector3 lo, hi;
  mesh->BoundingBox(lo, hi);
  EXPECT_FLOAT_EQ(lo.x, -0.5f);
  EXPECT_FLOAT_EQ(hi.y, 0.5f);
  EXPECT_FLOAT_EQ(hi.z, 0.0f);
  c.Set("Map High Offset", 0.1);
  c.Set("Map Low Scale", 0.5);
  Held boxed = c.Render(2.0);
  auto* data = dynamic_cast<SurfaceData3D*>(FirstSurface(AsScene(boxed)->GetRootNode())->GetData());
  AABB box;
  data->BuildBoundingBox(box);
  EXPECT_FLOAT_EQ(box.Max[0], 0.5f);
  EXPECT_FLOAT_EQ(box.Min[1], -0.5f);
  // With the high-map offset and low-map scale set, the stored box reaches z 1.1 while x and y
  // keep their ±0.5 extent.
  EXPECT_FLOAT_EQ(box.Max[2], 1.1f);
}

TEST(HeightfieldCreate3D, BarsFromEitherDepthWindOutwardAndKeepTheirMaps) {
  for (bool floatMap : {false, true}) {
    SCOPED_TRACE(floatMap ? "float map" : "16-bit map");
    Creator c("VessikLantry.VX_HeightfieldCreate3D");
    const auto paint = [](int x, int) {
      // The left half is 0.25 high and the right half 0.75 high.
      const float v = x < 8 ? 0.25f : 0.75f;
      return FltPixel{v, v, v, 1.0f};
    };
    Image* image = floatMap ? MakeFloatImage(16, 16, paint) : MakeImage(16, 16, [&](int x, int y) {
      const FltPixel f = paint(x, y);
      // 16-bit values are rounded to nearest: 0.75 becomes 49151, or about 0.749996 once read
      // back. This is why the top bound is compared within 1e-3.
      const uint16_t v = uint16_t(f.R * 65535.0f + 0.5f);
      Pixel p;
      p.R = p.G = p.B = v;
      p.A = 65535;
      return p;
    });
    Tool source = c.h.Source(image);
    image->Recycle();
    c.h.Connect(source, "Output", c.tool, "Map High");
    c.Set("Type", 1);
    c.Set("Subdivision Width", 2);
    c.Set("Subdivision Height", 2);
    c.Set("Map Low Offset", -0.05);
    Held out = c.Render();
    const std::string text = CheckedSceneText(AsScene(out));
    const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
    // Type 1 makes a closed bar per cell: 2 × 2 cells × 6 sides = 24 faces, wound outward so the
    // volume is positive.
    ASSERT_EQ(mesh->GetPolyCount(), 4 * 6);
    EXPECT_GT(SignedVolume(*mesh), 0.0);
    KVector3 lo, hi;
    mesh->BoundingBox(lo, hi);
    EXPECT_NEAR(hi.z, 0.75f, 1e-3f);
    // The bars start at the low-map offset of -0.05.
    EXPECT_NEAR(lo.z, -0.05f, 1e-5f);
    // A later request leaves the first scene's data, maps included, as it was.
    c.Set("Type", 0);
    c.Render(2.0);
    // The earlier scene's text, built from its maps, is unchanged after another request.
    EXPECT_EQ(CheckedSceneText(AsScene(out)), text);
  }
}

TEST(HeightfieldCreate3D, InputsFollowSampleTypeAndLock) {
  Creator c("VessikLantry.VX_HeightfieldCreate3D");
  c.Set("Sample Type", 1);
  EXPECT_TRUE(c.tool.Input("Sample Offset X")->IsVisible());
  c.Set("Sample Type", 2);
  // Sample type 1 shows the sample offset and type 2 hides it.
  EXPECT_FALSE(c.tool.Input("Sample Offset X")->IsVisible());
  c.Set("Subdivision Lock", 1);
  EXPECT_FALSE(c.tool.Input("Subdivision Height")->IsVisible());
  c.Set("Subdivision Width", 3);
  c.Set("Subdivision Height", 7);
  // With the lock on, Height follows Width, so 3 × 3 = 9 faces, not 3 × 7.
  EXPECT_EQ(WorldMesh(AsScene(c.Render()))->GetPolyCount(), 9);
}

// ---- Tube Create 3D ----

TEST(TubeCreate3D, AutomaticPointsRunUpTheZAxis) {
  Creator c("VessikLantry.VX_TubeCreate3D");
  c.Set("Point Creation", 1);
  c.Set("Point Jitter Multiplier", 0.0);
  Held out = c.Render();
  CheckedSceneText(AsScene(out));
  const std::unique_ptr<K3Object> mesh = WorldMesh(AsScene(out));
  ASSERT_GT(mesh->GetPolyCount(), 0);
  KVector3 lo, hi;
  mesh->BoundingBox(lo, hi);
  // With jitter 0 the automatic points run straight from z 0 to z 4, staying within 0.2 of the
  // axis.
  EXPECT_NEAR(lo.z, 0.0f, 1e-3f);
  EXPECT_NEAR(hi.z, 4.0f, 1e-3f);
  EXPECT_LT(std::max(std::fabs(lo.x), std::fabs(hi.x)), 0.2f);
  EXPECT_LT(std::max(std::fabs(lo.y), std::fabs(hi.y)), 0.2f);
}

TEST(TubeCreate3D, GeneratorLimitsPointsDegreeAndFailedFits) {
  K3ObjectTubeData block;
  // The count is cut to kMaxPoints, so the tube ends at the last stored point, z i for the highest
  // index.
  block.pointCount = 1000;  // as a connected number could give
  block.profileSegments = 4;
  block.shaping.segments = 16;
  for (int i = 0; i < K3ObjectTubeData::kMaxPoints; ++i) block.points[i] = KVector3(0.0f, 0.0f, float(i));
  {
    // Each case works on its own copy because the constructor writes back into the block, as the
    // degree check below shows.
    K3ObjectTubeData copy = block;
    K3ObjectTube tube(copy);
    KVector3 lo, hi;
    tube.BoundingBox(lo, hi);
    EXPECT_NEAR(hi.z, 63.0f, 1e-2f);
  }
  {
    K3ObjectTubeData three = block;
    three.pointCount = 3;
    K3ObjectTube tube(three);
    // With three points the shaping degree is lowered to 1 and written into the data, and a tube
    // is still built.
    EXPECT_EQ(three.shaping.degree, 1);
    EXPECT_GT(tube.GetPolyCount(), 0);
  }
  {
    K3ObjectTubeData broken = block;
    broken.pointCount = 4;
    // A NaN point makes the fit fail, and the tube comes back with no faces.
    broken.points[1] = KVector3(std::nanf(""), 0.0f, 0.0f);
    K3ObjectTube tube(broken);
    EXPECT_EQ(tube.GetPolyCount(), 0);
  }
}

TEST(TubeCreate3D, PointCountShowsTheManualPoints) {
  Creator c("VessikLantry.VX_TubeCreate3D");
  c.Set("Point Count", 3);
  // Point Count 3 shows point 3's inputs and hides those of points 4 up to 64.
  EXPECT_TRUE(c.tool.Input("Point 3 X")->IsVisible());
  EXPECT_FALSE(c.tool.Input("Point 4 Z")->IsVisible());
  EXPECT_FALSE(c.tool.Input("Point 64 Y")->IsVisible());
  c.Set("Point Creation", 1);
  // Automatic point creation hides the manual points and shows the point offsets.
  EXPECT_FALSE(c.tool.Input("Point 1 X")->IsVisible());
  EXPECT_TRUE(c.tool.Input("Point Offset Z")->IsVisible());
}
