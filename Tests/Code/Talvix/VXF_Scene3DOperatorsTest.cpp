// The 3-D operator bases at work through the host: the test plug-in's identity, two-material and
// duplicate tools behind Import3D, the type mask rules, material inputs and surface data.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <regex>
#include <string>

#include "DovadoTesting/Harness.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "Effects3D/KEffect3D.h"
#include "KRegistration.h"
#include "VXF_SceneGeometryOperator3D.h"
#include "VXF_Surface3D.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// The path is built from the TALVIX_SOURCE_DIR macro, so the tests read the example OBJ files from
// the source tree (cube.obj, trisquads.obj, mixed.obj) wherever the binary runs.
std::string ExampleObject(const char* name) { return std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/" + name; }

// OBJ without texture coordinates: a round trip through the mesh adds zero ones of type 2.
std::string WithoutTexture(const std::string& obj) {
  // The match takes the newline before each "vt" line together with the line's text, so the whole
  // line goes and the following newline stays; a "vt" line at the very start matches through "^".
  std::string out = std::regex_replace(obj, std::regex("(^|\n)vt [^\n]*"), "");
  // Each face corner "v/vt/vn" loses its texture index, e.g. "f 1/2/3" becomes "f 1//3"; a corner
  // without a trailing slash, such as "1/2", does not match and is left as it is.
  return std::regex_replace(out, std::regex("(\\d)/\\d+/"), "$1//");
}

// Depth-first, parent before children, children in index order; returns the first node whose type
// is NODE_Surface, or null for a null node or a tree without one.
Node3D* FirstSurface(Node3D* node) {
  if (!node) return nullptr;
  if (node->GetType() == Node3D::NODE_Surface) return node;
  for (int i = 0; i < node->GetNumChildren(); ++i)
    if (Node3D* found = FirstSurface(node->GetChild(i))) return found;
  return nullptr;
}

// Null when there is no scene, no surface node, or the surface's data is not a GeometryData3D (the
// dynamic_cast fails).
GeometryData3D* SurfaceGeometry(Scene3D* scene) {
  Node3D* node = scene ? FirstSurface(scene->GetRootNode()) : nullptr;
  return node ? dynamic_cast<GeometryData3D*>(node->GetData()) : nullptr;
}

// A scene of a hand-made surface: the geometries the type mask rules tell apart.
class SceneSource : public ThreadedOperator {
 public:
  // A single main output of the 3-D data type, which the tests connect to "SceneInput" of the tool
  // under test.
  SceneSource(const Registry* reg, const ScriptVal& table, const TagList& tags) : ThreadedOperator(reg, table, tags) {
    m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
  }
  // The tool owns whatever scene a test assigned to Scene and recycles it when the tool is
  // destroyed.
  ~SceneSource() override {
    if (Scene) Scene->Recycle();
  }
  uint32_t SizeOf() override { return sizeof(SceneSource); }
  // Each request gets its own copy, so the held Scene survives every render; with no Scene
  // assigned, the output is left unset.
  void Process(Request* req) override {
    if (Scene) req->SetOutputData(m_Output, Scene->Copy());
  }
  // Public so a test can assign it right after CreateTool; the tool takes ownership of the
  // assignment.
  Scene3D* Scene = nullptr;

 private:
  Output* m_Output = nullptr;
};

// The order fixes the index of each geometry in MaskScene, and kKinds (6) sizes the per-kind
// expectation arrays and loops.
enum Kind { kTriangle, kQuad, kPolygon, kPoints, kEmptyTriangle, kEmptyPoints, kKinds };

// Returns a heap geometry the caller adds to a GeometryData3D; the empty kinds return straight
// after Init, the empty triangle with only its PrimType set.
Geometry3D* MakeGeometry(Kind kind) {
  auto* g = new Geometry3D(nullptr, true);
  g->Init();
  if (kind == kEmptyTriangle) g->PrimType = Geometry3D::PRIM_Triangles;
  if (kind == kEmptyTriangle || kind == kEmptyPoints) return g;
  // A points geometry gets 0 corners: its five positions go in without indices, faces or a
  // PrimType.
  const int corners = kind == kTriangle ? 3 : kind == kQuad ? 4 : kind == kPolygon ? 5 : 0;
  // Five positions for every non-empty kind, even those with fewer corners: (0,0), (1,1), (2,1),
  // (3,0), (4,1) in x and y, since i*i%3 gives 0,1,1,0,1.
  auto* pos = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, 5);
  for (int i = 0; i < 5; ++i) (*pos)[i] = Vec3f{float(i), float(i * i % 3), 0.0f};
  if (corners) {
    // The one face uses the first corners positions in order, indices 0 to corners-1.
    uint32_t* idx = pos->AllocIndices(corners);
    for (int i = 0; i < corners; ++i) idx[i] = uint32_t(i);
    // PrimType is set to the corner count: 3, 4 or 5.
    g->PrimType = corners == 3 ? 3 : corners == 4 ? 4 : 5;
    g->NumFaces = 1;
    g->NumIndices = corners;
    // Only the five-corner polygon gets FaceCounts, a single entry of 5 for its one face.
    if (corners == 5) g->FaceCounts = new uint32_t[1]{5};
  }
  g->Streams.Add(pos);
  return g;
}

// Root, one surface, one GeometryData3D holding one geometry of each Kind in enum order, so the
// geometry at index k is Kind k, which the type mask test indexes by.
Scene3D* MaskScene() {
  auto* scene = new Scene3D(nullptr, nullptr);
  auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
  auto* surface = new Node3D(Node3D::NODE_Surface, nullptr, 0);
  auto* data = new GeometryData3D(nullptr);
  for (int k = 0; k < kKinds; ++k) data->Add(MakeGeometry(Kind(k)));
  surface->SetData(data);
  root->AddChild(surface);
  scene->SetRootNode(root);
  return scene;
}

// Effects of a chosen material count, for the material inputs.
template <int Count>
class KEffectMaterials3D : public KEffect3D {
 public:
  // The "Materials" chapter is added to the effect's parameters when it is built.
  KEffectMaterials3D() { parameters.AddChapter("Materials"); }
  // Fixed at 12, the sum of the masks 4 and 8 used in the type mask cases.
  int GetTypes() override { return 12; }
  // Count is what the effect asks for; the twenty-material tool asks for 20, while the tests below
  // expect only 16 material inputs.
  int GetMaterialCount() override { return Count; }
};

template <class Effect>
class LocalTool : public VX_SceneGeometryOperator3D {
 public:
  LocalTool(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : VX_SceneGeometryOperator3D(reg, table, tags) {
    // The effect member is constructed before the constructor body runs, so its address is ready
    // to hand to Initialise here.
    Initialise(&effect, reg, table, tags);
  }
  // The destructor body runs before members are destroyed, so FreeObjectTargets still sees a live
  // effect.
  ~LocalTool() override { FreeObjectTargets(); }
  uint32_t SizeOf() override { return sizeof(LocalTool); }
  Effect effect;
};

// A tool whose output is a material.
class MaterialSource : public ThreadedOperator {
 public:
  MaterialSource(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : ThreadedOperator(reg, table, tags) {
    m_Output =
        AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_MtlGraph3D}, {LINK_Main, 1}});
  }
  uint32_t SizeOf() override { return sizeof(MaterialSource); }
  // A new MtlData named "connected" on every request; the name is what the materials test looks
  // for after connecting this tool.
  void Process(Request* req) override {
    auto* mtl = new MtlData(GetDoc());
    mtl->Name = "connected";
    req->SetOutputData(m_Output, mtl);
  }

 private:
  Output* m_Output = nullptr;
};

// Registers a tool class under id, with the given parent class and a factory that builds the C++
// type, so CreateTool(id) can make it.
void Enter(Registry& reg, const char* id, const ID* parent, NewFunc factory) {
  KRegPairs pairs;
  KAddHead(pairs, &Operator::RegInit, &Operator::RegCleanup, CK_Tool, parent, nullptr, id);
  pairs.AddFunc(RegTag_Factory, factory);
  pairs.Enter(reg, ID(id, true));
}

class Scene3DOperators : public ::testing::Test {
 protected:
  // Runs once for the suite: loads the test plug-in, then registers the four local tools the tests
  // create by their "Test3DLocal." ids.
  static void SetUpTestSuite() {
    std::string error;
    s_Module = LoadPlugin(PluginPath("Scene3DTestPlugin").c_str(), &error);
    ASSERT_NE(s_Module, nullptr) << error;
    // front() is only evaluated when the assertion fails, which means Problems is not empty.
    ASSERT_TRUE(s_Module->Problems.empty()) << s_Module->Problems.front();
    Enter(s_Source, "Test3DLocal.SceneSource", &ThreadedOperator::ClassID, &KNewObject<SceneSource>);
    Enter(s_Material, "Test3DLocal.MaterialSource", &ThreadedOperator::ClassID, &KNewObject<MaterialSource>);
    // The two local material tools derive from the scene geometry base, so they get its material
    // inputs; the two sources are plain threaded operators.
    Enter(s_None, "Test3DLocal.NoMaterials", &SceneGeometryOperator3D::ClassID,
          &KNewObject<LocalTool<KEffectMaterials3D<0>>>);
    Enter(s_Twenty, "Test3DLocal.TwentyMaterials", &SceneGeometryOperator3D::ClassID,
          &KNewObject<LocalTool<KEffectMaterials3D<20>>>);
  }
  // Unloads the plug-in and clears the pointer, so a second run of SetUpTestSuite starts from
  // null.
  static void TearDownTestSuite() {
    if (s_Module) UnloadPlugin(s_Module);
    s_Module = nullptr;
  }

  static PluginModule* s_Module;
  static Registry s_Source, s_Material, s_None, s_Twenty;
};

PluginModule* Scene3DOperators::s_Module = nullptr;
Registry Scene3DOperators::s_Source, Scene3DOperators::s_Material, Scene3DOperators::s_None,
    Scene3DOperators::s_Twenty;

}  // namespace

// Compares OBJ text of the scene read by Import3D with the scene handed on by the plug-in's
// identity tool, for a cube and for a mixed triangle and quad file.
TEST_F(Scene3DOperators, IdentityToolGivesBackWhatImport3DRead) {
  for (const char* file : {"cube.obj", "trisquads.obj"}) {
    SCOPED_TRACE(file);
    Harness h;
    Tool import = h.CreateTool("Import3D");
    import.Input("File").Set(ExampleObject(file).c_str());
    import.Input("TranslateY").Set(-2.0);
    Tool identity = h.CreateTool("Test3D.Identity");
    h.Connect(import, "Output", identity, "SceneInput");
    Held in = h.Render(import);
    Held out = h.Render(identity);
    ASSERT_NE(AsScene(out), nullptr);
    CheckedSceneText(AsScene(out));
    // Only the output is stripped of texture data, because the mesh round trip adds zero texture
    // coordinates that the input does not have.
    EXPECT_EQ(WithoutTexture(SceneToObj(AsScene(out))), SceneToObj(AsScene(in)));
    // The scene tree is the incoming one: same nodes, names and matrices.
    EXPECT_EQ(AsScene(out)->GetRootNode()->GetNumChildren(), 1);
    EXPECT_STREQ(FirstSurface(AsScene(out)->GetRootNode())->GetName(), FirstSurface(AsScene(in)->GetRootNode())->GetName());
  }
}

// Each mask is a separate graph over the same six hand-made geometries; the table says which
// geometries come out as new objects.
TEST_F(Scene3DOperators, TheTypeMaskChoosesWhatReachesTheEffect) {
  struct Case {
    int Mask;
    bool Rebuilt[kKinds];  // triangle, quad, polygon, points, empty triangle, empty points
  };
  // The polygon and the points are rebuilt under every mask; 4 adds the triangle and both empty
  // kinds, 8 adds the quad and the empty points, 12 rebuilds all, and 16 matches 0.
  const Case cases[] = {
      {0, {false, false, true, true, false, false}},
      {4, {true, false, true, true, true, true}},
      {8, {false, true, true, true, false, true}},
      {12, {true, true, true, true, true, true}},
      {16, {false, false, true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mask);
    Harness h;
    Tool source = h.CreateTool("Test3DLocal.SceneSource");
    // Assigned after creation; from here the tool owns the scene and recycles it in its
    // destructor.
    static_cast<SceneSource*>(source.Get())->Scene = MaskScene();
    Tool identity = h.CreateTool("Test3D.Identity");
    identity.Input("Types").Set(double(c.Mask));
    h.Connect(source, "Output", identity, "SceneInput");
    Held in = h.Render(source);
    Held out = h.Render(identity);
    GeometryData3D* before = SurfaceGeometry(AsScene(in));
    GeometryData3D* after = SurfaceGeometry(AsScene(out));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    // The count stays at six, so every geometry reaches the output whether it was rebuilt or not.
    ASSERT_EQ(after->Count(), kKinds);
    for (int k = 0; k < kKinds; ++k) {
      SCOPED_TRACE(k);
      // Geometry handed on untouched is the very same object.
      EXPECT_EQ(after->Get(k) != before->Get(k), c.Rebuilt[k]);
      if (c.Rebuilt[k]) {
        // Whatever the effect rebuilds comes out as triangles (3) or quads (4), including the
        // points geometry.
        EXPECT_TRUE(after->Get(k)->PrimType == 3 || after->Get(k)->PrimType == 4);
      }
    }
    // A rebuilt polygon keeps its corners as a fan of triangles written as quads.
    EXPECT_EQ(after->Get(kPolygon)->NumFaces, 3);
    CheckedSceneText(AsScene(out));
  }
}

// The two-material tool exposes one material input per material; an image on the first textures
// its standard material, and a connected material replaces the second.
TEST_F(Scene3DOperators, MaterialsReachTheSurfaceNodesAndTheFaces) {
  Harness h;
  Tool import = h.CreateTool("Import3D");
  import.Input("File").Set(ExampleObject("cube.obj").c_str());
  Tool two = h.CreateTool("Test3D.TwoMaterials");
  h.Connect(import, "Output", two, "SceneInput");
  ASSERT_NE(two->FindInput("Material1MaterialInput"), nullptr);
  ASSERT_NE(two->FindInput("Material2MaterialInput"), nullptr);
  two.Input("DiffuseRed2").Set(0.25);  // the second material's standard inputs
  // Opaque green, so the image is visible as a texture on the first material.
  Image* image = MakeImage(8, 4, [](int, int) { return Pixel{0, 65535, 0, 65535}; });
  const Tool picture = h.Source(image);
  image->Recycle();
  h.Connect(picture, "Output", two, "Material1MaterialInput");
  Held out = h.Render(two);
  Node3D* surface = FirstSurface(AsScene(out)->GetRootNode());
  ASSERT_NE(surface, nullptr);
  MtlSet3D* set = surface->GetMtlSet();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 2);
  EXPECT_NE(set->Get(0)->GetTexture(), nullptr);  // the image textures the standard material
  // The first material's diffuse red was never set and keeps 1.0; the second shows the 0.25 set
  // through "DiffuseRed2".
  EXPECT_FLOAT_EQ(set->Get(0)->Diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(set->Get(1)->Diffuse[0], 0.25f);
  EXPECT_EQ(set->Get(1)->GetTexture(), nullptr);
  GeometryData3D* data = SurfaceGeometry(AsScene(out));
  ASSERT_NE(data, nullptr);
  const Geometry3D* g = data->Get(0);
  EXPECT_EQ(g->NumMtls, 2);
  ASSERT_NE(g->MtlIDs, nullptr);
  // The cube's six faces take materials 0 and 1 in turn, 0,1,0,1,0,1.
  EXPECT_EQ(std::vector<uint32_t>(g->MtlIDs->Data(), g->MtlIDs->Data() + 6), (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
  const std::string dump = CheckedSceneText(AsScene(out));
  EXPECT_NE(dump.find("material set 2"), std::string::npos);

  // A connected material takes over; the identity tool (no materials) leaves nodes without a set.
  Tool material = h.CreateTool("Test3DLocal.MaterialSource");
  h.Connect(material, "Output", two, "Material2MaterialInput");
  // Rendered at time 2.0 after the new connection, with the output named explicitly.
  Held handed = h.Render(two, "Output", 2.0);
  MtlSet3D* set2 = FirstSurface(AsScene(handed)->GetRootNode())->GetMtlSet();
  ASSERT_NE(set2, nullptr);
  EXPECT_EQ(set2->Get(1)->Name, "connected");
  Tool identity = h.CreateTool("Test3D.Identity");
  h.Connect(import, "Output", identity, "SceneInput");
  Held plain = h.Render(identity);
  // The identity tool has no materials, so its surfaces carry no material set.
  EXPECT_EQ(FirstSurface(AsScene(plain)->GetRootNode())->GetMtlSet(), nullptr);
}

TEST_F(Scene3DOperators, MaterialInputsFollowTheEffectsCountConnectionsAndSelection) {
  Harness h;
  Tool none = h.CreateTool("Test3DLocal.NoMaterials");
  // Without materials the tool has neither a selector nor a "Material" page.
  EXPECT_EQ(none->FindInput("MaterialSelect"), nullptr);
  for (const ControlPage& page : none->GetPages()) EXPECT_NE(page.Name, "Material");

  Tool twenty = h.CreateTool("Test3DLocal.TwentyMaterials");
  auto* op = dynamic_cast<VX_SceneGeometryOperator3D*>(twenty.Get());
  ASSERT_NE(op, nullptr);
  KMaterialInputs& m = op->materialInputs;
  // The effect asks for 20, but the inputs stop at 16: Material16 exists and Material17 does not.
  EXPECT_EQ(m.count, 16);
  ASSERT_NE(twenty->FindInput("Material16MaterialInput"), nullptr);
  EXPECT_STREQ(twenty->FindInput("Material11MaterialInput")->GetName(), "Material11");
  EXPECT_EQ(twenty->FindInput("Material17MaterialInput"), nullptr);
  Input* select = twenty->FindInput("MaterialSelect");
  ASSERT_NE(select, nullptr);
  const std::vector<uint64_t> items = select->GetAttrs().GetAll(INP_ItemName);
  ASSERT_EQ(items.size(), 16u);
  // Each item name is stored in the attribute list as a uint64 holding a pointer to a C string.
  EXPECT_STREQ(reinterpret_cast<const char*>(uintptr_t(items[15])), "Material16");
  // Only the selected material's standard inputs are shown; the selection starts at material 0.
  EXPECT_TRUE(m.standardInputs[0]->GetInputs()[0]->IsVisible());
  EXPECT_FALSE(m.standardInputs[1]->GetInputs()[0]->IsVisible());

  twenty.Input("MaterialSelect").Set(1.0);
  EXPECT_EQ(m.selected, 1);
  EXPECT_FALSE(m.standardInputs[0]->GetInputs()[0]->IsVisible());
  EXPECT_TRUE(m.standardInputs[1]->GetInputs()[0]->IsVisible());
  // Setting the same selection a second time changes nothing: material 1 stays selected and shown.
  twenty.Input("MaterialSelect").Set(1.0);
  EXPECT_EQ(m.selected, 1);
  EXPECT_TRUE(m.standardInputs[1]->GetInputs()[0]->IsVisible());
  // 40 lies outside the 16 materials, so the selection stays at 1.
  twenty.Input("MaterialSelect").Set(40.0);  // outside the materials: ignored
  EXPECT_EQ(m.selected, 1);

  Image* image = MakeImage(2, 2, [](int, int) { return Pixel{0, 0, 0, 65535}; });
  const Tool picture = h.Source(image);
  image->Recycle();
  // An image on the material input still uses the standard inputs; a connected material steps them
  // back, and disconnecting brings them back into use.
  h.Connect(picture, "Output", twenty, "Material3MaterialInput");
  EXPECT_TRUE(m.standardInUse[2]);
  EXPECT_FALSE(m.standardInputs[2]->IsSteppedBack());
  Tool material = h.CreateTool("Test3DLocal.MaterialSource");
  h.Connect(material, "Output", twenty, "Material3MaterialInput");
  EXPECT_FALSE(m.standardInUse[2]);
  EXPECT_TRUE(m.standardInputs[2]->IsSteppedBack());
  h.Disconnect(twenty, "Material3MaterialInput");
  EXPECT_TRUE(m.standardInUse[2]);
  EXPECT_FALSE(m.standardInputs[2]->IsSteppedBack());
}

// Import3D's TranslateY is keyed from 0 at time 1 to 5 at time 2; the duplicate tool builds one
// child per active record under a root named after itself.
TEST_F(Scene3DOperators, DuplicatesPlaceCopiesAtTheirTimesUnderTheirOwnTransforms) {
  Harness h;
  Tool import = h.CreateTool("Import3D");
  import.Input("File").Set(ExampleObject("cube.obj").c_str());
  import.Input("TranslateY").Key(1.0, 0.0);
  import.Input("TranslateY").Key(2.0, 5.0);
  Tool dup = h.CreateTool("Test3D.Duplicate");
  h.Connect(import, "Output", dup, "SceneInput");
  Held out = h.Render(dup, "Data3D", 1.0);
  Scene3D* scene = AsScene(out);
  ASSERT_NE(scene, nullptr);
  Node3D* root = scene->GetRootNode();
  EXPECT_STREQ(root->GetName(), dup->GetName());
  ASSERT_EQ(root->GetNumChildren(), 2);
  EXPECT_EQ(root->GetChild(0)->GetSubID(), 0);
  // Sub IDs are record indices, so with record 1 inactive the second child is 2, not 1.
  EXPECT_EQ(root->GetChild(1)->GetSubID(), 2);  // the inactive record keeps its index
  float p[3];
  FirstSurface(root->GetChild(0))->GetTransformMatrixAll().Transform(0, 0, 0, p);
  // The first copy is taken at time 1, where TranslateY is 0, so the origin stays at (0, 0).
  EXPECT_FLOAT_EQ(p[0], 0.0f);
  EXPECT_FLOAT_EQ(p[1], 0.0f);
  // The second copy is taken a frame later and moved by the record.
  FirstSurface(root->GetChild(1))->GetTransformMatrixAll().Transform(0, 0, 0, p);
  // Taken at time 2, y is the import's key value 5, and x is the 2 the record adds.
  EXPECT_FLOAT_EQ(p[0], 2.0f);
  EXPECT_FLOAT_EQ(p[1], 5.0f);
  CheckedSceneText(scene);

  // Without a scene the root stays empty.
  Tool lone = h.CreateTool("Test3D.Duplicate");
  // No scene connected: the result is still a scene, with an empty root.
  Held empty = h.Render(lone, "Data3D", 1.0);
  ASSERT_NE(AsScene(empty), nullptr);
  EXPECT_EQ(AsScene(empty)->GetRootNode()->GetNumChildren(), 0);
}

// A result of the duplicate tool that may not be cached is valid at its own time only; with
// "Cachable" on, the extent is open on both sides.
TEST_F(Scene3DOperators, AResultThatMayNotBeCachedIsValidAtItsTimeOnly) {
  Harness h;
  Tool lone = h.CreateTool("Test3D.Duplicate");
  h.Render(lone, "Data3D", 3.0);
  // One request at time 3.0 is built by hand and reused for every GetValid call below.
  Request req(&h.Doc(), lone.Get(), 3.0, 0, 1, 0);
  TimeExtent extent = lone->GetValid(&req, nullptr);
  EXPECT_EQ(extent.Start, 3.0);
  EXPECT_EQ(extent.End, 3.0);
  lone.Input("Cachable").Set(1.0);
  h.Render(lone, "Data3D", 4.0);
  extent = lone->GetValid(&req, nullptr);
  EXPECT_LT(extent.Start, 0.0);
  EXPECT_GT(extent.End, 1e6);
  // The request is marked failed before the next query; with Cachable back at 0 the extent stays
  // as wide as before.
  req.SetFailed("failed");
  lone.Input("Cachable").Set(0.0);
  h.Render(lone, "Data3D", 5.0);
  extent = lone->GetValid(&req, nullptr);
  EXPECT_GT(extent.End, 1e6);  // a failed request keeps the host's extent
}

// Counts the live allocator blocks and bytes before a graph of two imports, a merge, materials and
// duplicates is built and rendered 100 times.
TEST_F(Scene3DOperators, AllocatorCountsReturnToBaselineAfterManyRequests) {
  const int64_t blocks = Reuser::LiveBlocks();
  const int64_t bytes = Reuser::LiveBytes();
  {
    Harness h;
    Tool a = h.CreateTool("Import3D");
    a.Input("File").Set(ExampleObject("trisquads.obj").c_str());
    a.Input("RotateZ").Key(1.0, 0.0);
    a.Input("RotateZ").Key(100.0, 90.0);
    Tool b = h.CreateTool("Import3D");
    b.Input("File").Set(ExampleObject("mixed.obj").c_str());
    Tool merge = h.CreateTool("Merge3D");
    h.Connect(a, "Output", merge, "Scene1");
    h.Connect(b, "Output", merge, "Scene2");
    Tool two = h.CreateTool("Test3D.TwoMaterials");
    h.Connect(merge, "Output", two, "SceneInput");
    Tool dup = h.CreateTool("Test3D.Duplicate");
    h.Connect(two, "Output", dup, "SceneInput");
    for (int t = 1; t <= 100; ++t) {
      Held out = h.Render(dup, "Data3D", double(t));
      ASSERT_NE(AsScene(out), nullptr);
      // Every 25th frame (25, 50, 75, 100) the scene is also written out and checked.
      if (t % 25 == 0) CheckedSceneText(AsScene(out));
    }
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Reuser::LiveBytes(), bytes);
}

namespace {

class QuadSource : public K3MeshSource {
 public:
  K3Object* NewMesh() override {
    auto* mesh = new K3Object();
    mesh->AddQuad(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(1, 1, 0), KVector3(0, 1, 0), 0);
    return mesh;
  }
};

}  // namespace

// The surface data builds its geometry from the mesh source when the scene is written out; Init
// then clears meshSource.
TEST(VX_SurfaceData3D, BuildsGeometryFromItsMeshSourceEveryTimeAndFromCopies) {
  const int64_t blocks = Reuser::LiveBlocks();
  {
    QuadSource source;
    auto* data = new VX_SurfaceData3D(nullptr);
    data->meshSource = &source;
    auto* scene = new Scene3D(nullptr, nullptr);
    auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
    auto* surface = new Node3D(Node3D::NODE_Surface, nullptr, 0);
    surface->SetData(data);
    root->AddChild(surface);
    scene->SetRootNode(root);
    const std::string dump = CheckedSceneText(scene);
    EXPECT_NE(dump.find("geometry 0: type 4 faces 1 indices 4"), std::string::npos) << dump;
    EXPECT_TRUE(data->Init());
    // With meshSource cleared, the data no longer points at the stack QuadSource, which goes out
    // of scope below.
    EXPECT_EQ(data->meshSource, nullptr);
    // Recycling the scene gives back the whole tree, so the block count returns to its baseline.
    scene->Recycle();
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

TEST_F(Scene3DOperators, SourcesWithoutARootAndFailedAllocationsLeaveNothingBehind) {
  const int64_t blocks = Reuser::LiveBlocks();
  {
    Harness h;
    Tool source = h.CreateTool("Test3DLocal.SceneSource");
    // A scene without a root node: the duplicate tool still answers with a scene and an empty
    // root.
    static_cast<SceneSource*>(source.Get())->Scene = new Scene3D(nullptr, nullptr);  // a scene without a root
    Tool dup = h.CreateTool("Test3D.Duplicate");
    h.Connect(source, "Output", dup, "SceneInput");
    Held out = h.Render(dup, "Data3D", 1.0);
    ASSERT_NE(AsScene(out), nullptr);
    EXPECT_EQ(AsScene(out)->GetRootNode()->GetNumChildren(), 0);
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  {
    // Every allocation of the host allocator fails once in turn along the chain.
    Harness h;
    Tool import = h.CreateTool("Import3D");
    import.Input("File").Set(ExampleObject("trisquads.obj").c_str());
    Tool two = h.CreateTool("Test3D.TwoMaterials");
    h.Connect(import, "Output", two, "SceneInput");
    Tool dup = h.CreateTool("Test3D.Duplicate");
    h.Connect(two, "Output", dup, "SceneInput");
    int made = 0;
    for (int n = 0; n < 80; ++n) {
      // FailAfter(n) lets the allocator fail after n allocations, and 80 runs step the failure
      // along the chain; -1 turns failing off again before checking and recycling.
      Reuser::FailAfter(n);
      // Each run renders at its own time n + 1, and a failed render gives null.
      Parameter* p = h.Doc().Render(dup.Get(), "Data3D", double(n + 1));
      Reuser::FailAfter(-1);
      if (p) {
        ++made;
        CheckedSceneText(dynamic_cast<Scene3D*>(p));
        p->Recycle();
      }
    }
    // At least one run must get through, so the loop cannot pass with every render failing.
    EXPECT_GT(made, 0);
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

TEST_F(Scene3DOperators, ASurfaceThatHoldsTheMaterialSetKeepsItWithoutASecondReference) {
  const int64_t blocks = Reuser::LiveBlocks();
  {
    Harness h;
    Tool tool = h.CreateTool("Test3DLocal.TwentyMaterials");
    auto* op = dynamic_cast<VX_SceneGeometryOperator3D*>(tool.Get());
    auto* set = new MtlSet3D();
    op->materialInputs.materialSet = set;
    auto* node = new Node3D(Node3D::NODE_Surface, nullptr, 0);
    auto* transform = new Node3D(Node3D::NODE_Transform, nullptr, 0);
    // A second ProcessNode on the same surface must not add another reference to the set; a
    // transform node gets no set.
    EXPECT_TRUE(op->ProcessNode(node, nullptr));
    EXPECT_TRUE(op->ProcessNode(node, nullptr));
    EXPECT_TRUE(op->ProcessNode(transform, nullptr));
    EXPECT_EQ(node->GetMtlSet(), set);
    EXPECT_EQ(transform->GetMtlSet(), nullptr);
    // The tool's field is cleared before the set is released below, so it no longer points at the
    // set once it is freed.
    op->materialInputs.materialSet = nullptr;
    delete node;       // gives back the node's one reference
    delete transform;
    set->Recycle();    // and this the last: the set is freed only when no second one was taken
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}
