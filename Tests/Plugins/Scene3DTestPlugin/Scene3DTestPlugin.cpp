// A plug-in built only for the tests of the 3-D operator bases. It registers three tools the way
// the plug-in registers its own: an identity scene tool whose type mask is an input, a scene tool
// that writes two materials, and a duplicate tool with fixed placement records.
#include <Dovado/Dovado.h>

#include "Effects3D/KEffect3D.h"
#include "KRegistration.h"
#include "VXF_DuplicateOperator3D.h"
#include "VXF_SceneGeometryOperator3D.h"

namespace {

// Hands every mesh back as it came; "Types" is the type mask.
class KEffectIdentity3D : public KEffect3D {
 public:
  int types = 12;
  KEffectIdentity3D() {
    parameters.AddChapter("Identity");
    parameters.AddSliderInt(&types, 12, "Types", KId("Typs"), 0, 0, 63);
  }
  int GetTypes() override { return types; }
};

// Two materials, alternating polygon by polygon.
class KEffectTwoMaterials3D : public KEffect3D {
 public:
  KEffectTwoMaterials3D() { parameters.AddChapter("Materials"); }
  int GetTypes() override { return 12; }
  int GetMaterialCount() override { return 2; }
  K3Object* ProcessGeometry(K3Object* mesh) override {
    for (int i = 0; i < mesh->GetPolyCount(); ++i) mesh->GetPoly(i)->material = i % 2;
    mesh->maxMaterial = mesh->GetPolyCount() > 1 ? 1 : 0;
    return mesh;
  }
};

// Records: 0 the scene as it is, 1 inactive, 2 moved by "Offset" in x and taken "Delay" frames
// later. Not cachable unless "Cachable" is on.
class KEffectFixedDuplicate3D : public KEffectDuplicate3D {
 public:
  float offset = 2.0f;
  float delay = 1.0f;
  bool keep = false;
  KEffectFixedDuplicate3D() {
    parameters.AddChapter("Duplicate");
    parameters.AddSlider(&offset, 2.0f, "Offset", KId("Offs"), 0, -10.0, 10.0);
    parameters.AddSlider(&delay, 1.0f, "Delay", KId("Dely"), 0, -10.0, 10.0);
    parameters.AddCheckbox(&keep, false, "Cachable", KId("Cach"), 0, 1);
    cachable = false;
  }
  void ProcessData() override { cachable = keep; }
  int F(K3ObjectTransform** records, float time) override {
    K3ObjectTransform* r = new K3ObjectTransform[3];
    r[0].active = true;
    r[0].time = time;
    r[1].active = false;
    r[1].time = time;
    r[2].active = true;
    r[2].matrix.Move(offset, 0.0f, 0.0f);
    r[2].time = time + delay;
    *records = r;
    return 3;
  }
};

template <class Base, class Effect>
class TestTool : public Base {
 public:
  TestTool(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)
      : Base(reg, table, tags) {
    this->Initialise(&effect, reg, table, tags);
  }
  ~TestTool() override { this->FreeObjectTargets(); }
  uint32_t SizeOf() override { return sizeof(TestTool); }
  Effect effect;
};

using IdentityTool = TestTool<VX_SceneGeometryOperator3D, KEffectIdentity3D>;
using TwoMaterialsTool = TestTool<VX_SceneGeometryOperator3D, KEffectTwoMaterials3D>;
using DuplicateTool = TestTool<VX_DuplicateOperator3D, KEffectFixedDuplicate3D>;

bool EnterTool(Dovado::Registry& reg, const char* id, const Dovado::ID* parent, Dovado::NewFunc factory,
               const char* name) {
  return KRegisterGuarded(id, [&] {
    KRegPairs pairs;
    KAddHead(pairs, &Dovado::Operator::RegInit, &Dovado::Operator::RegCleanup, Dovado::CK_Tool, parent, nullptr,
             name);
    pairs.AddFunc(RegTag_Factory, factory);
    pairs.AddText(RegTag_Category, "Tests\\3D");
    pairs.AddText(RegTag_Name, name);
    pairs.Enter(reg, Dovado::ID(id, true));
  });
}

Dovado::Registry s_IdentityReg, s_TwoMaterialsReg, s_DuplicateReg;
const bool s_Entered = EnterTool(s_IdentityReg, "Test3D.Identity", &Dovado::SceneGeometryOperator3D::ClassID,
                                 &KNewObject<IdentityTool>, "Identity 3D") &&
                       EnterTool(s_TwoMaterialsReg, "Test3D.TwoMaterials", &Dovado::SceneGeometryOperator3D::ClassID,
                                 &KNewObject<TwoMaterialsTool>, "Two Materials 3D") &&
                       EnterTool(s_DuplicateReg, "Test3D.Duplicate", &Dovado::ThreadedOperator::ClassID,
                                 &KNewObject<DuplicateTool>, "Duplicate 3D");

}  // namespace
