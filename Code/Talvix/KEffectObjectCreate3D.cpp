/*
 * Object Create 3D is the shared create operator, given a layout that names the input set
 * KDataObjectCreateInputs3D registers and that asks for a named material input. The operator
 * registers once at static initialisation.
 */
#include "KEffectObjectCreate3D.h"

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

namespace {

KCreate3DLayout ObjectLayout() {
  KCreate3DLayout layout;
  // This string must match the class ID under which KDataObjectCreateInputs3D registers.
  layout.inputsID = "VessikLantry.VX_InputsObjectCreate3D";
  layout.namedMaterialInput = true;
  return layout;
}

}  // namespace

KEffectObjectCreate3D::KEffectObjectCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                             const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, ObjectLayout()) {}

KEffectObjectCreate3D::~KEffectObjectCreate3D() = default;

Dovado::ID KEffectObjectCreate3D::ClassID("VessikLantry.VX_ObjectCreate3D", true);
static Dovado::ScriptInfoT<KEffectObjectCreate3D> __ScriptInfo_KEffectObjectCreate3D(
    1, KEffectObjectCreate3D::ClassID.Text(), "", "");
Dovado::Registry KEffectObjectCreate3D::Reg;
static const bool s_ObjectCreateEntered = KEnterCreate3DOperator(
    KEffectObjectCreate3D::Reg, KEffectObjectCreate3D::ClassID, __ScriptInfo_KEffectObjectCreate3D,
    typeid(KEffectObjectCreate3D), "KEffectObjectCreate3D", &KNewObject<KEffectObjectCreate3D>, "Object Create 3D",
    "3ObjC", "Creates an object");
