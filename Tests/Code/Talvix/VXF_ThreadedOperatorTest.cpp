// The operator bases and the parameter types as the host sees them: their registry entries, the
// objects their factories make, and what the source base hands to KTool.
#include "VXF_ThreadedOperator.h"

#include "VXF_Surface3D.h"

#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Parameter.h>
#include <Dovado/Tags.h>

#include <stdexcept>

#include "Effects3D/KRegion3DParameter.h"
#include "KDataParameter.h"
#include "KShapeParameter.h"
#include "RegistryEntryText.h"
#include "ToyEffects.h"

using namespace Dovado;
using namespace RegistryText;

namespace {

// Throws for a missing id, so a test reports the id instead of dereferencing null.
const Registry& Entry(const char* id) {
  const Registry* entry = ClassRegistry.Find(ID(id));
  if (!entry) throw std::runtime_error(std::string(id) + " is not registered");
  return *entry;
}

// The colour entry's build text, against which every entry here is compared.
std::string Build() { return Entry("VessikLantry.VX_Color").GetBuild(); }

// The four bases have class kind 0, class name "ThisClass" and the threaded operator's id as
// parent. Their pair list ends after the class name, so there is no factory pair, which matches
// GetFactory returning null.
TEST(OperatorBaseEntry, BasesAreKindZeroUnderThreadedOperatorWithoutFactory) {
  for (const char* id :
       {"VX_ThreadedOperator", "VX_SourceOperator", "VX_SceneGeometryOperator3D", "VX_DuplicateOperator3D"}) {
    const Registry& entry = Entry(id);
    const std::vector<std::string> expected{
        PtrPair(REG_InitFunc, "Operator::RegInit"),
        PtrPair(REG_CleanupFunc, "Operator::RegCleanup"),
        IntPair(REG_ClassKind, 0),
        TextPair(REG_Build, Build()),
        PtrPair(REG_ParentClassID, std::string("parent ") + ThreadedOperator::ClassID.Text()),
        PtrPair(REG_ScriptInfo, std::string("script 1 ") + id),
        TextPair(REG_ClassName, "ThisClass"),
    };
    EXPECT_EQ(Pairs(entry), expected) << id;
    EXPECT_EQ(entry.GetFactory(), nullptr);
    // Each base is also accepted as a kind of the host's threaded operator through the registry.
    EXPECT_TRUE(entry.IsKindOf(ThreadedOperator::ClassID)) << id;
  }
  // The base type name for VX_SourceOperator must contain "ThreadedOperator".
  EXPECT_NE(GetBaseTypeName(typeid(VX_SourceOperator)).find("ThreadedOperator"), std::string::npos);
}

// Each surface type has nine pairs: its own init and cleanup, a kind given in hex, the host type's
// id as parent, and then a factory and a name pair after the class name.
TEST(SurfaceTypeEntry, TheGenericSurfaceTypesAreFoundByIDWithTheirNames) {
  struct Case {
    const char* id;
    const char* init;
    const char* cleanup;
    int64_t kind;
    const ID* parent;
    const char* className;
    const char* name;
  };
  const Case cases[] = {
      {"VessikLantry.VX_SurfaceInputs3D", "SurfaceInputs3D::RegInit", "SurfaceInputs3D::RegCleanup", 0x311C00,
       &SurfaceInputs3D::ClassID, "VX_SurfaceInputs3D", "VessikLantrySurfaceInputs3D"},
      {"VessikLantry.VX_SurfaceData3D", "Object::RegInit", "Object::RegCleanup", 0x300800, &SurfaceData3D::ClassID,
       "VX_SurfaceData3D", "VessikLantryVX_SurfaceData3D"},
  };
  for (const Case& c : cases) {
    const Registry& entry = Entry(c.id);
    const std::vector<std::string> expected{
        PtrPair(REG_InitFunc, c.init),
        PtrPair(REG_CleanupFunc, c.cleanup),
        IntPair(REG_ClassKind, c.kind),
        TextPair(REG_Build, Build()),
        PtrPair(REG_ParentClassID, std::string("parent ") + c.parent->Text()),
        PtrPair(REG_ScriptInfo, std::string("script 1 ") + c.id),
        TextPair(REG_ClassName, c.className),
        PtrPair(REG_Factory, "function"),
        TextPair(REG_Name, c.name),
    };
    EXPECT_EQ(Pairs(entry), expected) << c.id;
  }
  // The factories make the classes; the input set hands new surface data its entry.
  const int64_t blocks = Reuser::LiveBlocks();
  {
    DovadoDoc doc;
    TagList tags{{OBJ_Document, static_cast<const void*>(&doc)}};
    Object* inputs = Entry("VessikLantry.VX_SurfaceInputs3D").New(ScriptVal(), tags);
    auto* set = dynamic_cast<VX_SurfaceInputs3D*>(inputs);
    ASSERT_NE(set, nullptr);
    TagList none;
    // Calling ProcessTagList with null arguments and an empty tag list must return new surface
    // data that reports the surface data entry as its registry.
    Data3D* data = set->ProcessTagList(nullptr, nullptr, none);
    auto* surface = dynamic_cast<VX_SurfaceData3D*>(data);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetRegistry(), &Entry("VessikLantry.VX_SurfaceData3D"));
    // Without a mesh source no geometry is appended.
    std::vector<Geometry3D*> list;
    // The call succeeds but appends nothing.
    EXPECT_TRUE(surface->CreateGeometryTagList(list, none));
    EXPECT_TRUE(list.empty());
    AABB box;
    // Even without geometry the box is not empty: its minimum y is -1 and its maximum z is 1.
    surface->BuildBoundingBox(box);
    EXPECT_FALSE(box.Empty);
    EXPECT_EQ(box.Min[1], -1.0f);
    EXPECT_EQ(box.Max[2], 1.0f);
    // The data is recycled while the input set is deleted; both must be released before the block
    // count is compared.
    data->Recycle();
    delete inputs;
    Object* made = Entry("VessikLantry.VX_SurfaceData3D").New(ScriptVal(), tags);
    EXPECT_NE(dynamic_cast<VX_SurfaceData3D*>(made), nullptr);
    // The directly made surface data is recycled through Parameter, a cast that relies on
    // VX_SurfaceData3D deriving from it.
    static_cast<Parameter*>(made)->Recycle();
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

struct TypeCase {
  const char* id;
  const char* className;
  // Checks the concrete class that the factory should make, through IsA below.
  bool (*isOfClass)(const Object*);
};

template <class T>
bool IsA(const Object* o) {
  return dynamic_cast<const T*>(o) != nullptr;
}

const TypeCase kTypes[] = {
    {"VessikLantry.VX_DataParameter", "KDataParameter", &IsA<KDataParameter>},
    {"VessikLantry.VX_ShapeParameter", "KShapeParameter", &IsA<KShapeParameter>},
    {"VessikLantry.VX_Region3DParameter", "KRegion3DParameter", &IsA<KRegion3DParameter>},
};

// Each parameter type has eight pairs: the Object init and cleanup, kind 0x170000, Parameter's id
// as parent, and a factory pair.
TEST(ParameterTypeEntry, TypesAreEnteredUnderParameterWithAFactory) {
  for (const TypeCase& t : kTypes) {
    const Registry& entry = Entry(t.id);
    const std::vector<std::string> expected{
        PtrPair(REG_InitFunc, "Object::RegInit"),
        PtrPair(REG_CleanupFunc, "Object::RegCleanup"),
        IntPair(REG_ClassKind, 0x170000),
        TextPair(REG_Build, Build()),
        PtrPair(REG_ParentClassID, std::string("parent ") + Parameter::ClassID.Text()),
        PtrPair(REG_ScriptInfo, std::string("script 1 ") + t.id),
        TextPair(REG_ClassName, t.className),
        PtrPair(REG_Factory, "function"),
    };
    EXPECT_EQ(Pairs(entry), expected) << t.id;
    ASSERT_NE(entry.GetParent(), nullptr) << t.id;
    // The parent is checked by its ID, not by the address of a particular Registry.
    EXPECT_EQ(entry.GetParent()->GetID(), Parameter::ClassID);
  }
}

TEST(ParameterTypeEntry, FactoriesMakeTheTypeInSizeOfBytes) {
  for (const TypeCase& t : kTypes) {
    const Registry& entry = Entry(t.id);
    const int64_t blocks = Reuser::LiveBlocks();
    // The factory is called with an empty tag list, with no document.
    Object* made = entry.GetFactory()(&entry, ScriptVal(), TagList());
    ASSERT_NE(made, nullptr) << t.id;
    EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(made)), made->SizeOf()) << t.id;
    EXPECT_TRUE(t.isOfClass(made)) << t.id;
    auto* value = dynamic_cast<Parameter*>(made);
    ASSERT_NE(value, nullptr);
    // The made parameter's data type is the id it was registered under.
    EXPECT_EQ(value->GetDataType(), ID(t.id));
    EXPECT_EQ(value->GetRegistry(), &entry);
    value->Recycle();
    // Recycling must return the one block the factory allocated.
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << t.id;
  }
}

// A source tool the way the catalogue builds one.
class TestSourceTool : public VX_SourceOperator {
 public:
  TestSourceTool(const Registry* reg, const ScriptVal& table, const TagList& tags)
      : VX_SourceOperator(reg, table, tags) {
    // Runs in the body, after VX_SourceOperator has been constructed and effect has been built, so
    // the address of effect is valid here.
    Initialise(&effect, reg, table, tags);
  }
  // Reports the derived size, so a block sized by SizeOf would hold the added effect member.
  uint32_t SizeOf() override { return sizeof(TestSourceTool); }
  ToyEffects::ToySource effect;
};

TEST(SourceOperator, ToolsUseTheHostSourceSizeAndImageOutput) {
  DovadoDoc doc;
  // Built on the stack with a null registry, bypassing any factory.
  TestSourceTool tool(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
  // The width and height members must be the inputs named "Width" and "Height".
  EXPECT_EQ(tool.sourceWidthInput, tool.FindInput("Width"));
  EXPECT_EQ(tool.sourceHeightInput, tool.FindInput("Height"));
  ASSERT_NE(tool.sourceWidthInput, nullptr);
  // One image output only: the host source base's own.
  int images = 0;
  for (const Output* out : tool.GetOutputs())
    if (out->GetDataType() == CLSID_DataType_Image) ++images;
  EXPECT_EQ(images, 1);
  // The main output recorded by the base is the one FindMainOutput(1) returns.
  EXPECT_EQ(tool.mainOutput, tool.FindMainOutput(1));
  // The base records the tool itself as its host operator.
  EXPECT_EQ(tool.hostOperator, &tool);
  // Without a runner a chunk has nothing to do.
  tool.ProcessChunk(nullptr, 0);
}

}  // namespace
