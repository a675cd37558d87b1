// The mask and transform-3-D operator bases, which no catalogue tool derives from, reached through
// tools that only this test program enters ("TalvixTest." IDs).
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/K3Object.h"
#include "KEffectInvert.h"
#include "KMessage.h"
#include "VXF_MaskOperator.h"
#include "VXF_Surface3D.h"
#include "VXF_ToolClass.h"
#include "VXF_Transform3DOperator.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Each row names the tool class, its base, its effect, its ID and its output kind. The list is
// expanded by VX_DECLARE_TOOL, VX_DEFINE_TOOL_STATICS and VX_TOOL_ROW, so a row added here is
// declared, given statics and entered together.
#define DORMANT_TEST_TOOLS(X)                                                                          \
  X(VX_TestMaskTool, VX_MaskOperator, KEffectInvert, "TalvixTest.VX_MaskOperator", kImage)              \
  X(VX_TestTransform3DTool, VX_Transform3DOperator, KEffectInvert, "TalvixTest.VX_Transform3DOperator", \
    kScene3D)

DORMANT_TEST_TOOLS(VX_DECLARE_TOOL)
DORMANT_TEST_TOOLS(VX_DEFINE_TOOL_STATICS)

// A transform-3-D tool with an effect: it sets the tool part's effect before Initialise, and the
// effect makes one triangle.
class MeshInvert : public KEffectInvert, public K3MeshSource {
 public:
  // Each call builds a new object with three white vertices at (0,0,0), (1,0,0) and (0,1,0),
  // joined into one triangle. The mesh test expects exactly that one face back from the surface's
  // geometry.
  K3Object* NewMesh() override {
    auto* mesh = new K3Object();
    const int a = mesh->AddVertex(KVector3(0, 0, 0), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
    const int b = mesh->AddVertex(KVector3(1, 0, 0), KVector2(1, 0), KColor(1, 1, 1, 1), 1.0f);
    const int c = mesh->AddVertex(KVector3(0, 1, 0), KVector2(0, 1), KColor(1, 1, 1, 1), 1.0f);
    mesh->AddTriangle(a, b, c, 0, true);
    return mesh;
  }
};

// The effect pointer is set to the member mesh before Initialise runs. Initialise can therefore
// pick it up as the surface inputs' mesh source, which the mesh test checks against &mesh.
class VX_TestMeshTool : public VX_Transform3DOperator {
 public:
  VX_TestMeshTool(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : VX_Transform3DOperator(reg, table, tags) {
    effect = &mesh;
    Initialise(&mesh, reg, table, tags);
  }
  // FreeObjectTargets runs in this derived destructor while the mesh member is still alive.
  ~VX_TestMeshTool() override { FreeObjectTargets(); }
  // Reports the derived size so that the host sees the extra mesh member.
  uint32_t SizeOf() override { return sizeof(VX_TestMeshTool); }
  MeshInvert mesh;
  static ID ClassID;
  static Registry Reg;
};
// Factory that the tool row uses to build instances through KNewObject.
Object* VX_TestMeshTool_newfunc(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  return KNewObject<VX_TestMeshTool>(reg, table, tags);
}
// The class ID and script info are set up during static initialisation, before s_entered runs.
ID VX_TestMeshTool::ClassID("TalvixTest.VX_TestMeshTool", true);
ScriptInfoT<VX_TestMeshTool> __ScriptInfo_VX_TestMeshTool(1, VX_TestMeshTool::ClassID.Text(), "", "");
Registry VX_TestMeshTool::Reg;

// An effect with one input whose changes it wants to hear of. When told, it notes how many change
// notices the host's handler had received by then.
class NotifyProbe : public KEffectInvert {
 public:
  // Adds one slider, "Probe", bound to level, with the range 0 to 1 and flagged KPFL_Notify, so
  // that changes to it reach AffectInputs.
  NotifyProbe() { parameters.AddSlider(&level, 0.0f, "Probe", KId("Prob"), KPFL_Notify, 0.0, 1.0); }
  // For the probe's id it records the new value and how many NotifyChanged entries the journal
  // held at that moment. Every id, the probe's included, then goes on to KEffectInvert's handling.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override {
    if (id == KId("Prob")) {
      heard.push_back(value.value);
      hostNoticesBefore.push_back(Journal::Entries(JournalEntry::NotifyChanged).size());
    }
    return KEffectInvert::AffectInputs(id, value);
  }
  // Storage the slider writes to.
  float level = 0.0f;
  // Values received for "Probe", in arrival order.
  std::vector<float> heard;
  // One count per heard value: the host's NotifyChanged journal entries existing at that moment.
  std::vector<size_t> hostNoticesBefore;
};

// This probe tool is outside DORMANT_TEST_TOOLS, so its row is written out separately in
// s_entered.
VX_DECLARE_TOOL(VX_TestMaskProbe, VX_MaskOperator, NotifyProbe, "TalvixTest.VX_MaskProbe", kImage)
VX_DEFINE_TOOL_STATICS(VX_TestMaskProbe, VX_MaskOperator, NotifyProbe, "TalvixTest.VX_MaskProbe", kImage)

// A transform-3-D tool that declares its effect's inputs itself (the base leaves that to it).
class VX_TestTransform3DProbe : public VX_Transform3DOperator {
 public:
  // The effect is set and Initialise called first. AddEffectInputs then declares the probe's
  // slider, so "Probe" exists as a tool input.
  VX_TestTransform3DProbe(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : VX_Transform3DOperator(reg, table, tags) {
    effect = &probe;
    Initialise(&probe, reg, table, tags);
    AddEffectInputs(this, &probe);
  }
  ~VX_TestTransform3DProbe() override { FreeObjectTargets(); }
  uint32_t SizeOf() override { return sizeof(VX_TestTransform3DProbe); }
  NotifyProbe probe;
  static ID ClassID;
  static Registry Reg;
};
Object* VX_TestTransform3DProbe_newfunc(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  return KNewObject<VX_TestTransform3DProbe>(reg, table, tags);
}
ID VX_TestTransform3DProbe::ClassID("TalvixTest.VX_Transform3DProbe", true);
ScriptInfoT<VX_TestTransform3DProbe> __ScriptInfo_VX_TestTransform3DProbe(1, VX_TestTransform3DProbe::ClassID.Text(),
                                                                          "", "");
Registry VX_TestTransform3DProbe::Reg;

// Runs during static initialisation. VX_EnterTool is evaluated before && ok, so every row is
// entered even after a failure. The result is false if any row failed.
const bool s_entered = [] {
  const VX_ToolRow rows[] = {DORMANT_TEST_TOOLS(VX_TOOL_ROW) VX_TOOL_ROW(
      VX_TestMeshTool, VX_Transform3DOperator, KEffectInvert, "TalvixTest.VX_TestMeshTool", kScene3D)
      VX_TOOL_ROW(VX_TestMaskProbe, VX_MaskOperator, NotifyProbe, "TalvixTest.VX_MaskProbe", kImage)
      VX_TOOL_ROW(VX_TestTransform3DProbe, VX_Transform3DOperator, NotifyProbe, "TalvixTest.VX_Transform3DProbe",
                  kScene3D)};
  bool ok = true;
  for (const VX_ToolRow& row : rows) ok = VX_EnterTool(row) && ok;
  return ok;
}();

// Depth-first, parent before children, search for the first node of type NODE_Surface. A null node
// or no surface anywhere below gives nullptr.
Node3D* FirstSurface(Node3D* node) {
  if (!node) return nullptr;
  if (node->GetType() == Node3D::NODE_Surface) return node;
  for (int i = 0; i < node->GetNumChildren(); ++i)
    if (Node3D* found = FirstSurface(node->GetChild(i))) return found;
  return nullptr;
}

}  // namespace

// The 16 x 8 harness fixes the expected output width of 16.
TEST(VX_MaskOperator, ATestToolGetsItsEffectInputsAndTheHostMaskOutput) {
  ASSERT_TRUE(s_entered);
  Harness harness(16, 8);
  Tool tool = harness.CreateTool("TalvixTest.VX_MaskOperator");
  auto* op = dynamic_cast<VX_MaskOperator*>(tool.Get());
  ASSERT_NE(op, nullptr);
  EXPECT_NE(op->inputs.First(), nullptr);
  op->ProcessChunk(nullptr, 0);  // no runner: nothing to do
  const Held out = harness.Render(tool);
  ASSERT_TRUE(out);
  ASSERT_NE(out.AsImage(), nullptr);
  EXPECT_EQ(out.AsImage()->Width, 16);
}

// Checks what Initialise built on the base alone: the surface inputs in operator mode with no mesh
// source, a "MaterialInput" input, the standard material inputs, and materialFlag set.
TEST(VX_Transform3DOperator, InitialiseBuildsTheSurfaceAndMaterialInputs) {
  Harness harness(16, 8);
  Tool tool = harness.CreateTool("TalvixTest.VX_Transform3DOperator");
  auto* op = dynamic_cast<VX_Transform3DOperator*>(tool.Get());
  ASSERT_NE(op, nullptr);
  ASSERT_NE(op->surfaceInputs, nullptr);
  EXPECT_TRUE(op->surfaceInputs->operatorFlag);
  EXPECT_EQ(op->surfaceInputs->meshSource, nullptr);  // the tool part holds no effect
  ASSERT_NE(op->materialInput, nullptr);
  EXPECT_STREQ(op->materialInput->GetName(), "MaterialInput");
  ASSERT_NE(op->standardMaterialInputs, nullptr);
  EXPECT_TRUE(op->materialFlag);

  // Without an effect the scene holds a surface node whose data makes no geometry.
  const Held out = harness.Render(tool);
  Scene3D* scene = AsScene(out);
  ASSERT_NE(scene, nullptr);
  Node3D* node = FirstSurface(scene->GetRootNode());
  ASSERT_NE(node, nullptr);
  EXPECT_NE(dynamic_cast<VX_SurfaceData3D*>(node->GetData()), nullptr);
}

// Connecting the scene tool's output to the material input clears materialFlag and steps back the
// standard material inputs. An image output or a disconnect (nullptr) sets the flag and restores
// them. Repeated steps check that each state holds when entered twice in a row.
TEST(VX_Transform3DOperator, AMaterialGraphTakesOverFromTheStandardMaterialOnce) {
  Harness harness(16, 8);
  Tool tool = harness.CreateTool("TalvixTest.VX_Transform3DOperator");
  auto* op = dynamic_cast<VX_Transform3DOperator*>(tool.Get());
  ASSERT_NE(op, nullptr);
  Tool scene = harness.CreateTool("Import3D");
  Image* blank = MakeImage(4, 4, [](int, int) { return Pixel(); });
  Tool image = harness.Source(blank);
  blank->Recycle();
  Output* graph = scene.Output();
  Output* picture = image.Output();

  struct Step {
    Output* other;
    bool flag;
  } steps[] = {{graph, false}, {graph, false}, {picture, true}, {graph, false}, {nullptr, true}, {nullptr, true}};
  for (const Step& s : steps) {
    // The third argument is passed as nullptr for every step.
    op->OnConnect(op->materialInput, s.other, nullptr);
    EXPECT_EQ(op->materialFlag, s.flag);
    EXPECT_EQ(op->standardMaterialInputs->IsSteppedBack(), !s.flag);
  }
}

// The tags passed are empty. Each geometry the surface creates is recycled after the count check.
TEST(VX_Transform3DOperator, AnEffectSetBeforeInitialiseMakesTheMesh) {
  Harness harness(16, 8);
  Tool tool = harness.CreateTool("TalvixTest.VX_TestMeshTool");
  auto* op = dynamic_cast<VX_TestMeshTool*>(tool.Get());
  ASSERT_NE(op, nullptr);
  ASSERT_NE(op->surfaceInputs, nullptr);
  EXPECT_EQ(op->surfaceInputs->meshSource, &op->mesh);
  const Held out = harness.Render(tool);
  Scene3D* scene = AsScene(out);
  ASSERT_NE(scene, nullptr);
  CheckedSceneText(scene);  // the geometry builds alike every time and from a copy
  Node3D* node = FirstSurface(scene->GetRootNode());
  ASSERT_NE(node, nullptr);
  auto* surface = dynamic_cast<SurfaceData3D*>(node->GetData());
  ASSERT_NE(surface, nullptr);
  std::vector<Geometry3D*> list;
  TagList tags;
  surface->CreateGeometryTagList(list, tags);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->NumFaces, 1u);
  for (Geometry3D* g : list) g->Recycle();
}

// Only priority 0 with a defined base time asks, and a base time of 0.0 counts as defined.
// Priorities -1 and 1, or TIME_UNDEFINED, ask for nothing.
TEST(VX_Transform3DOperator, CheckRequestAsksForTheMaterialAtTheBaseTimeOnlyAtPriorityZero) {
  const struct {
    const char* name;
    int priority;
    double baseTime;
    bool asks;
  } cases[] = {
      {"priority 0", 0, 7.5, true},
      {"priority 0 at time 0", 0, 0.0, true},
      {"no base time", 0, TIME_UNDEFINED, false},
      {"priority -1", -1, 7.5, false},
      {"priority 1", 1, 7.5, false},
  };
  Harness harness(16, 8);
  Tool tool = harness.CreateTool("TalvixTest.VX_Transform3DOperator");
  auto* op = dynamic_cast<VX_Transform3DOperator*>(tool.Get());
  ASSERT_NE(op, nullptr);
  ASSERT_NE(op->materialInput, nullptr);
  for (const auto& c : cases) {
    // The request's own time differs from its base time: the material is asked for at the base time.
    Request request(&harness.Doc(), op, 3.0, 0, 1, 0);
    request.SetPri(c.priority);
    request.SetBaseTime(c.baseTime);
    // The journal is cleared before each case, and only SetInputTime entries for materialInput are
    // kept. Other inputs' requests and earlier cases do not count.
    Journal::Clear();
    op->CheckRequest(&request);
    std::vector<JournalEntry> asked;
    for (const JournalEntry& e : Journal::Entries(JournalEntry::SetInputTime))
      if (e.Object == op->materialInput) asked.push_back(e);
    if (!c.asks) {
      EXPECT_TRUE(asked.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(asked.size(), 1u) << c.name;
    // Time must equal the base time, 7.5 or 0.0, rather than the request's own time of 3.0.
    EXPECT_EQ(asked[0].Time, c.baseTime) << c.name;
    EXPECT_EQ(asked[0].Slot, 0) << c.name;
  }
}

// A change reaches the tool part (and through it the effect) before the host's handler; the mask
// base hands the host no tag list, the transform-3-D base the tags it received.
TEST(VX_DormantBases, ChangesReachTheToolPartFirstThenTheHostsHandler) {
  // passesTags picks what the host's NotifyChanged entry must carry: the address of the local
  // tags, or nullptr.
  const struct {
    const char* id;
    bool passesTags;
  } cases[] = {{"TalvixTest.VX_MaskProbe", false}, {"TalvixTest.VX_Transform3DProbe", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Harness harness(16, 8);
    Tool tool = harness.CreateTool(c.id);
    NotifyProbe* probe = nullptr;
    // The mask tool exposes its effect as the member effect and the transform-3-D probe as probe.
    // Whichever cast succeeds supplies the probe.
    if (auto* mask = dynamic_cast<VX_TestMaskProbe*>(tool.Get())) probe = &mask->effect;
    if (auto* scene = dynamic_cast<VX_TestTransform3DProbe*>(tool.Get())) probe = &scene->probe;
    ASSERT_NE(probe, nullptr);
    Input* input = tool.Input("Probe").Get();
    ASSERT_NE(input, nullptr);
    // The Number is created for the call and recycled right after it.
    Number* value = new Number(0.25);
    TagList tags{{uint32_t(0x10030002), 1}};
    Journal::Clear();
    tool->NotifyChanged(input, value, 2.0, &tags);
    value->Recycle();
    ASSERT_EQ(probe->heard.size(), 1u);
    EXPECT_FLOAT_EQ(probe->heard[0], 0.25f);
    // A count of 0 at the moment the probe heard the value means no host notice had been
    // journalled yet. The single host entry checked next therefore came after the tool part.
    EXPECT_EQ(probe->hostNoticesBefore[0], 0u) << "the host's handler ran first";
    const std::vector<JournalEntry> host = Journal::Entries(JournalEntry::NotifyChanged);
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].Object, input);
    EXPECT_EQ(host[0].Value, c.passesTags ? static_cast<const void*>(&tags) : nullptr);
  }
}
