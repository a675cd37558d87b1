// The 3-D, material and viewer classes as a plug-in uses them: derived classes built through
// registry factories, scene trees and their references, geometry streams, preview controls.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Dovado/Dovado.h"

using namespace Dovado;

namespace {

// Builds a T for a registry factory: the memory comes from Reuser, so the live-block counters in
// these tests see it, and T is then constructed in place. A null block returns nullptr with
// nothing constructed, which is what the allocation-failure test relies on.
template <class T>
Object* Make(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(T));
  if (!memory) return nullptr;
  try {
    return new (memory) T(reg, table, tags);
  } catch (...) {
    // Placement new frees nothing when the constructor throws, so the block is returned here
    // before rethrowing; without this, a throwing constructor would leave the live-block count
    // above its baseline.
    Reuser::operator delete(memory);
    throw;
  }
}

// A scene tool in the way a plug-in writes one.
class CutLike : public SceneGeometryOperator3D {
 public:
  // Forwards straight to the base, so the inputs and outputs the base constructor makes (such as
  // "SceneInput" and "Output") come from SceneGeometryOperator3D.
  CutLike(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : SceneGeometryOperator3D(reg, table, tags) {}
  // Reports the derived size rather than the base's.
  uint32_t SizeOf() override { return sizeof(CutLike); }
  bool HandleEvent(const ID& event, void* data, TagList& tags) override {
    return Operator3D::HandleEvent(event, data, tags);
  }
  // Sets the flag for the current request and always accepts it; the factory test expects the base
  // PrepareProcess to reach this, and then reads the flag through WantsGeometry.
  bool PreProcessScene(Request*) override {
    m_WantGeometry = true;
    return true;
  }
  Geometry3D* ProcessGeometry(Geometry3D* geometry) override { return SceneGeometryOperator3D::ProcessGeometry(geometry); }
  bool WantsGeometry() const { return m_WantGeometry; }
};

// Every override forwards to PreviewControl, except SetAttrsTagListNumber, which accepts any tags
// and does nothing with them.
class ControlLike : public PreviewControl {
 public:
  ControlLike(const Registry* reg, const ScriptVal& table, const TagList& tags) : PreviewControl(reg, table, tags) {}
  uint32_t SizeOf() override { return sizeof(ControlLike); }
  bool HandleEvent(const ID& event, void* data, TagList* tags) override { return PreviewControl::HandleEvent(event, data, tags); }
  void NotifyChanged(Input* input, Parameter* p, TagList* tags) override { PreviewControl::NotifyChanged(input, p, tags); }
  void GLDrawControls(PreviewInfo* info, TagList* tags) override { PreviewControl::GLDrawControls(info, tags); }
  bool ControlDown(PreviewInfo* info, const PreviewPoint& p, TagList* tags) override { return PreviewControl::ControlDown(info, p, tags); }
  bool ControlMove(PreviewInfo* info, const PreviewPoint& p, TagList* tags) override { return PreviewControl::ControlMove(info, p, tags); }
  bool ControlUp(PreviewInfo* info, const PreviewPoint& p, TagList* tags) override { return PreviewControl::ControlUp(info, p, tags); }
  bool ControlCommand(PreviewInfo* info, int command, void* data, TagList* tags) override {
    return PreviewControl::ControlCommand(info, command, data, tags);
  }
  bool SetAttrsTagList(const TagList& tags) override { return PreviewControl::SetAttrsTagList(tags); }
  bool SetAttrsTagListNumber(int, const TagList&) override { return true; }
  void GetAvailableEvents(EventList* list, const ID& id) override { PreviewControl::GetAvailableEvents(list, id); }
};

// A minimal surface data class: copies are made with the copy constructor, and the tag-list
// geometry call returns one new geometry from NewGeometry().
class SurfaceLike : public SurfaceData3D {
 public:
  explicit SurfaceLike(DovadoDoc* doc) : SurfaceData3D(doc) {}
  SurfaceLike(const Registry* reg, const ScriptVal& table, const TagList& tags) : SurfaceData3D(reg, table, tags) {}
  uint32_t SizeOf() override { return sizeof(SurfaceLike); }
  Data3D* CopyTagList(TagList&) override { return new SurfaceLike(*this); }
  using SurfaceData3D::CreateGeometryTagList;
  // The using-declaration just above keeps the base's other CreateGeometryTagList overloads
  // visible; without it, this override would hide the vector-filling form that the geometry test
  // calls.
  Geometry3D* CreateGeometryTagList(TagList&) override { return NewGeometry(); }
};

// Inherits every base constructor, so the factory can build it from a registry, a script table and
// tags.
class InputsLike : public SurfaceInputs3D {
 public:
  using SurfaceInputs3D::SurfaceInputs3D;
  uint32_t SizeOf() override { return sizeof(InputsLike); }
};

// Enters an entry the way a plug-in's static initialiser does, from a raw array on the stack.
void Enter(Registry& reg, const char* id, int64_t kind, const ID* parent, NewFunc factory) {
  // A flat array of tag and value pairs ending in a 0, 0 pair. Pointers such as the factory are
  // stored as integers through TagPtr.
  const uint64_t pairs[] = {REG_InitFunc, TagPtr(reinterpret_cast<const void*>(&Object::RegInit)),
                            REG_ClassKind, uint64_t(kind),
                            REG_ParentClassID, TagPtr(parent),
                            REG_Factory, TagPtr(reinterpret_cast<const void*>(factory)),
                            0, 0};
  // Fills the given entry under ClassRegistry with a new ID built from the text, so each test
  // keeps its registry entries local.
  reg._Init(&ClassRegistry, ID(id, true), TagList(pairs, false));
}

}  // namespace

// For each host base, the entry must exist under its class ID and report the expected kind; the
// ancestor check is done only where an ancestor is listed, because the input-set, preview and
// material entries have none.
TEST(Host3DClasses, HostBasesAreRegisteredUnderTheirClassIDs) {
  struct Expect {
    const ID* Self;
    int64_t Kind;
    const ID* Ancestor;
  };
  const Expect expected[] = {
      {&SceneGeometryOperator3D::ClassID, CK_OperatorBase, &ThreadedOperator::ClassID},
      {&Transform3DOperator::ClassID, CK_OperatorBase, &ThreadedOperator::ClassID},
      {&SurfaceInputs3D::ClassID, CK_InputSet3D, nullptr},
      {&SurfaceData3D::ClassID, CK_SurfaceData3D, &Parameter::ClassID},
      {&PreviewControl::ClassID, CK_PreviewControl, nullptr},
      {&MtlStdInputs::ClassID, CK_MtlInputs, nullptr},
  };
  for (const Expect& e : expected) {
    const Registry* reg = ClassRegistry.Find(*e.Self);
    ASSERT_NE(reg, nullptr) << e.Self->Text();
    EXPECT_EQ(reg->GetKind(), e.Kind) << e.Self->Text();
    if (e.Ancestor) {
      EXPECT_TRUE(reg->IsKindOf(*e.Ancestor)) << e.Self->Text();
    }
  }
  // The CLSID constant and the class's own ClassID must resolve to one entry, and that entry must
  // carry a factory.
  EXPECT_EQ(ClassRegistry.Find(CLSID_MtlStdInputs), ClassRegistry.Find(MtlStdInputs::ClassID));
  EXPECT_NE(ClassRegistry.Find(CLSID_MtlStdInputs)->GetFactory(), nullptr);
}

// The counters are read before the inner scope and compared after it, so the registries and every
// object built from them are gone before the check.
TEST(Host3DClasses, PluginStyleClassesAreBuiltThroughFactoriesAndFreedToBaseline) {
  const int64_t blocks = Reuser::LiveBlocks();
  const int64_t bytes = Reuser::LiveBytes();
  {
    Registry cut, control, inputs, data;
    Enter(cut, "Test3D.CutLike", CK_Cut3D, &SceneGeometryOperator3D::ClassID, &Make<CutLike>);
    Enter(control, "Test3D.ControlLike", CK_PreviewControl, &PreviewControl::ClassID, &Make<ControlLike>);
    Enter(inputs, "Test3D.InputsLike", CK_InputSet3D, &SurfaceInputs3D::ClassID, &Make<InputsLike>);
    Enter(data, "Test3D.SurfaceLike", CK_SurfaceData3D, &SurfaceData3D::ClassID, &Make<SurfaceLike>);
    EXPECT_TRUE(cut.IsKindOf(ThreadedOperator::ClassID));
    EXPECT_TRUE(data.IsKindOf(Parameter::ClassID));

    // New goes through Make<CutLike>; the dynamic_cast confirms that the derived type was built,
    // not just the base.
    Object* made = cut.New(ScriptVal(), TagList());
    auto* op = dynamic_cast<CutLike*>(made);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetRegistry(), &cut);
    ASSERT_NE(op->FindInput("SceneInput"), nullptr);
    EXPECT_EQ(op->FindInput("SceneInput")->GetDataType(), CLSID_DataType_3D);
    // The scene input is also the first main input.
    EXPECT_EQ(op->FindMainInput(1), op->FindInput("SceneInput"));
    ASSERT_NE(op->FindOutput("Output"), nullptr);
    // The host asks for the scene pass before Process; the flag is set per request.
    EXPECT_TRUE(op->PrepareProcess(nullptr));
    EXPECT_TRUE(op->WantsGeometry());
    delete made;

    // Objects that are Parameters are reference-counted and released with Recycle; any other
    // object is deleted directly.
    for (Registry* reg : {&control, &inputs, &data}) {
      Object* obj = reg->New(ScriptVal(), TagList());
      ASSERT_NE(obj, nullptr) << reg->GetID().Text();
      EXPECT_EQ(obj->GetRegistry(), reg);
      if (auto* p = dynamic_cast<Parameter*>(obj))
        p->Recycle();
      else
        delete obj;
    }
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Reuser::LiveBytes(), bytes);
}

// FailAfter(0) makes the allocation in Make fail, so New must return nullptr. FailAfter(-1)
// restores normal allocation before the block count is compared, which shows nothing was left
// allocated.
TEST(Host3DClasses, AllocationFailureInAFactoryConstructsNothing) {
  Registry control;
  Enter(control, "Test3D.FailingControl", CK_PreviewControl, &PreviewControl::ClassID, &Make<ControlLike>);
  const int64_t blocks = Reuser::LiveBlocks();
  Reuser::FailAfter(0);
  EXPECT_EQ(control.New(ScriptVal(), TagList()), nullptr);
  Reuser::FailAfter(-1);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

TEST(Host3DScene, WorldMatricesComposeAndCopiesShareDataWithTheirOwnReferences) {
  const int64_t blocks = Reuser::LiveBlocks();
  {
    auto* scene = new Scene3D(nullptr, nullptr);
    auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
    auto* place = new Node3D(Node3D::NODE_Transform, nullptr, 3);
    auto* surface = new Node3D(Node3D::NODE_Surface, nullptr, 0);
    // The translation sits in elements 3, 7 and 11, that is, the last column of a row-major
    // matrix.
    Matrix4f move;  // translate by (1, 2, 3)
    move[3] = 1;
    move[7] = 2;
    move[11] = 3;
    Matrix4f scale;  // scale by 2
    scale[0] = scale[5] = scale[10] = 2;
    place->SetTransformMatrix(move);
    surface->SetTransformMatrix(scale);
    ASSERT_TRUE(root->AddChild(place));
    ASSERT_TRUE(place->AddChild(surface));
    // A node that already has a parent is refused.
    EXPECT_FALSE(root->AddChild(surface));  // already has a parent
    scene->SetRootNode(root);

    auto* data = new SurfaceLike(static_cast<DovadoDoc*>(nullptr));
    // The node keeps the creation reference, so no Use() is needed here.
    surface->SetData(data);  // the node keeps the creation reference
    MtlData* mtl = ConvertToMtlData(nullptr);
    ASSERT_NE(mtl, nullptr);
    // Five references are expected after the copy: two slots in each tree, plus the set's one
    // entry that both trees share.
    mtl->Use();  // second slot
    surface->AddMtl(mtl, "Material", false);
    surface->AddMtl(mtl, "Back", false);
    auto* set = new MtlSet3D();
    MtlData* setMtl = ConvertToMtlData(mtl);  // a material stays itself
    EXPECT_EQ(setMtl, mtl);
    set->Add(setMtl, NOID, 0);
    surface->SetMtlSet(set);

    // The surface's point (1, 1, 1) is scaled first, then moved.
    float world[3];
    // Scale first, then move: (1, 1, 1) becomes (2, 2, 2), then (3, 4, 5).
    surface->GetTransformMatrixAll().Transform(1, 1, 1, world);
    EXPECT_FLOAT_EQ(world[0], 3);
    EXPECT_FLOAT_EQ(world[1], 4);
    EXPECT_FLOAT_EQ(world[2], 5);
    EXPECT_EQ(surface->GetRootParent(), root);

    // The copy gets new nodes but points at the same data object, which now has two references,
    // and the sub ID 3 of the transform node carries over.
    auto* copy = static_cast<Scene3D*>(scene->Copy());
    ASSERT_NE(copy, nullptr);
    Node3D* copied = copy->GetRootNode()->GetChild(0)->GetChild(0);
    EXPECT_NE(copied, surface);
    EXPECT_EQ(copied->GetData(), data);
    EXPECT_EQ(data->GetRefCount(), 2);
    EXPECT_EQ(mtl->GetRefCount(), 5);  // two slots in each tree, and the entry of the set both share
    EXPECT_EQ(copy->GetRootNode()->GetChild(0)->GetSubID(), 3);
    // The origin is not changed by the scale and lands on the translation (1, 2, 3), so both trees
    // must give z = 3.
    surface->GetTransformMatrixAll().Transform(0, 0, 0, world);
    float copiedWorld[3];
    copied->GetTransformMatrixAll().Transform(0, 0, 0, copiedWorld);
    EXPECT_FLOAT_EQ(copiedWorld[2], world[2]);

    // Recycling the original drops its references and leaves the copy as the data's only holder;
    // recycling the copy then has to bring the block count back to its baseline.
    scene->Recycle();
    EXPECT_EQ(data->GetRefCount(), 1);
    copy->Recycle();
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

TEST(Host3DScene, ImagesBecomeTexturedMaterialsWithTheImageShape) {
  // A 40 by 20 image, so its height is half its width.
  Image* image = NewImageTagList(TagList{{IMG_Width, 40}, {IMG_Height, 20}});
  ASSERT_NE(image, nullptr);
  MtlData* mtl = ConvertToMtlData(image);
  ASSERT_NE(mtl, nullptr);
  EXPECT_EQ(mtl->GetTexture(), image);
  EXPECT_EQ(image->GetRefCount(), 2);
  EXPECT_FLOAT_EQ(mtl->Diffuse[0], 1.0f);
  float size[4];
  // The image's shape appears in the size: with width 1, the expression r1 * r3 / r0 gives 20 / 40
  // = 0.5.
  mtl->GetMtlSize(size);
  // A unit-wide plane of the image's shape: width r2, height r1 * r3 / r0.
  EXPECT_FLOAT_EQ(size[2], 1.0f);
  EXPECT_FLOAT_EQ(size[1] * size[3] / size[0], 0.5f);
  mtl->Recycle();
  EXPECT_EQ(image->GetRefCount(), 1);
  image->Recycle();

  // Without an image, the result is an untextured material with a mid-grey diffuse of 0.5.
  MtlData* grey = ConvertToMtlData(nullptr);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetTexture(), nullptr);
  EXPECT_FLOAT_EQ(grey->Diffuse[0], 0.5f);
  grey->GetMtlSize(size);
  EXPECT_FLOAT_EQ(size[0], 1.0f);
  grey->Recycle();
}

TEST(Host3DGeometry, SharedIndexListsOutliveTheStreamTheyCameFrom) {
  const int64_t blocks = Reuser::LiveBlocks();
  SurfaceLike data(static_cast<DovadoDoc*>(nullptr));
  TagList none;
  std::vector<Geometry3D*> pieces;
  // The vector-filling base overload, made visible by the using-declaration, yields one empty
  // geometry.
  ASSERT_TRUE(data.CreateGeometryTagList(pieces, none));
  ASSERT_EQ(pieces.size(), 1u);
  Geometry3D* geometry = pieces[0];
  EXPECT_TRUE(geometry->IsEmpty());

  auto* positions = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, 4);
  auto* colours = new StreamT<VertexTraits4f>(Stream::VertexColor, Stream::AttributeSpace, 4);
  // Indices run 3, 2, 1, 0; the colour stream then shares this same list instead of making its
  // own.
  uint32_t* indices = positions->AllocIndices(4);
  for (uint32_t i = 0; i < 4; ++i) indices[i] = 3 - i;
  colours->ShareIndices(positions);
  (*positions)[2] = {1, 2, 3};
  geometry->PrimType = Geometry3D::PRIM_Quads;
  geometry->NumFaces = 1;
  geometry->NumIndices = 4;
  geometry->Streams.Add(positions);
  geometry->Streams.Add(colours);
  geometry->MtlIDs = new VertexArrayT<VertexTraits1ui>(1);
  EXPECT_FALSE(geometry->IsEmpty());
  EXPECT_EQ(geometry->Streams.Get(Stream::Position, Stream::ObjectSpace), positions);
  // The colour stream is stored in attribute space, so a lookup in object space misses it, while a
  // lookup with no space given finds it.
  EXPECT_EQ(geometry->Streams.Get(Stream::VertexColor, Stream::ObjectSpace), nullptr);
  EXPECT_EQ(geometry->Streams.Get(Stream::VertexColor), colours);

  // The extra reference keeps the colours alive after the geometry goes. The shared index list
  // must outlive the position stream that allocated it, still holding 3 as its first index.
  colours->Use();
  geometry->Recycle();  // frees the positions, which made the index list
  ASSERT_EQ(colours->NumIndices(), 4);
  EXPECT_EQ(colours->Indices()[0], 3u);
  colours->Recycle();
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

TEST(HostPreview, SetInputsSetsTheAttachedInputAndTheControlLeavesItWhenDestroyed) {
  DovadoDoc doc;
  auto* op = new ThreadedOperator(nullptr, ScriptVal(), TagList());
  Input* input = op->AddInputTagList("Samples", "Samples", TagList{{LINK_DataType, CLSID_DataType_Number}});
  doc.AddTool(op, "probe");

  // The document reaches the control through the OBJ_Document tag.
  auto* control = new ControlLike(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<const void*>(&doc)}});
  EXPECT_EQ(control->GetDoc(), &doc);
  control->AttachInput(input);
  ASSERT_EQ(input->GetPreviewControls().size(), 1u);

  Number* value = new Number(7);
  // Index 0 selects the single attached input.
  control->SetInputs(value, TIME_UNDEFINED, 0, nullptr);
  EXPECT_EQ(value->GetRefCount(), 2);  // the input holds its own; the caller keeps its own
  value->Recycle();
  Parameter* now = input->GetValueAt(0.0);
  ASSERT_NE(dynamic_cast<Number*>(now), nullptr);
  EXPECT_EQ(static_cast<Number*>(now)->Value, 7);
  now->Recycle();

  control->SetInputs(value, TIME_UNDEFINED, 1, nullptr);  // no second input: nothing happens
  // Destroying the control removes it from the input's list of preview controls.
  delete control;
  EXPECT_TRUE(input->GetPreviewControls().empty());
}

TEST(HostPreview, EventsAndMenuItemsKeepTheirIDsAfterTheTextsAreGone) {
  // Both are built from texts that are overwritten and then destroyed when the inner scope ends.
  // The checks after it pass only if the event, its ID and the menu entry keep copies of their
  // own.
  InternalEvent event;
  EventList menu;
  {
    std::string id = "SourceDestination";
    std::string item = "Source only";
    event.InitEventTagList("Manipulate source or destination", ID(id.c_str()), TagList());
    menu.AddEventTagList(ID(id.c_str()), item.c_str(), 4, TagList{{EVTAG_Checked, 1}, {EVTAG_Help, "Manipulate source"}});
    id.assign(id.size(), 'x');
    item.assign(item.size(), 'x');
  }
  EXPECT_EQ(event.GetID(), ID("SourceDestination"));
  ASSERT_EQ(menu.Count(), 1);
  EXPECT_EQ(menu.At(0).Event, ID("SourceDestination"));
  EXPECT_EQ(menu.At(0).Name, "Source only");
  EXPECT_EQ(menu.At(0).Data, 4);
  EXPECT_EQ(menu.At(0).Tags.GetInt(EVTAG_Checked), 1);
}
