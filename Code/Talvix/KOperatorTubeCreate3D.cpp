/*
 * Registers Tube Create 3D and supplies its traits. Own makes fresh copies of the profile shape
 * and of the taper and twist curves on every call, then points the block at them. Box ignores the
 * block and always gives a cube from -10 to 10. Check hands off to K3ObjectTubeCheck, where an
 * empty message means the request passes. The layout sets tubeOrder, which none of the other
 * layouts here do.
 */
#include "KOperatorTubeCreate3D.h"


#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

// ---- traits ----

namespace {

std::shared_ptr<KLookUpTable> OwnedCurve(const KLookUpTable* curve) {
  // A null curve gives a null pointer; otherwise the shared_ptr owns a new copy made by CopyOf.
  return curve ? std::shared_ptr<KLookUpTable>(curve->CopyOf()) : nullptr;
}

}  // namespace

void KTubeCreate3DTraits::Own(Block& block, Owned& owned) {
  // The copy is made before reset releases the old one, so copying from a block that already
  // points at the owned copy still works.
  owned.shape.reset(block.shape ? block.shape->CopyOf() : nullptr);
  owned.taper = OwnedCurve(block.shaping.taperCurve);
  owned.twist = OwnedCurve(block.shaping.twistCurve);
  // The const is cast away only to fit the block field; the copy is not meant to be written
  // through it.
  block.shape = const_cast<KShapeGroup*>(owned.shape.get());
  block.shaping.taperCurve = owned.taper.get();
  block.shaping.twistCurve = owned.twist.get();
}

// The bounds are fixed at 20 units on each axis, whatever the path or profile.
void KTubeCreate3DTraits::Box(const Block&, Dovado::AABB& box) {
  box.Min[0] = box.Min[1] = box.Min[2] = -10.0f;
  box.Max[0] = box.Max[1] = box.Max[2] = 10.0f;
}

bool KTubeCreate3DTraits::Check(const Block& block, std::string& why) {
  // why is overwritten on every call, so a passing check always leaves it empty.
  why = K3ObjectTubeCheck(block);
  return why.empty();
}

// ---- surface data ----

KDataTubeCreate3D::KDataTubeCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) { SetRegistry(&Reg); }

KDataTubeCreate3D::KDataTubeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                       const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {}

KDataTubeCreate3D::~KDataTubeCreate3D() = default;

// The tag list is ignored; the copy is member-wise.
Dovado::Data3D* KDataTubeCreate3D::CopyTagList(Dovado::TagList&) { return new KDataTubeCreate3D(*this); }

// ---- input set ----

KInputsTubeCreate3D::KInputsTubeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                           const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsTubeCreate3D::~KInputsTubeCreate3D() = default;

// ---- operator ----

namespace {

KCreate3DLayout TubeLayout() {
  KCreate3DLayout layout;
  layout.inputsID = "VessikLantry.VX_InputsTubeCreate3D";
  // tubeOrder is set here and in no other layout in these files.
  layout.tubeOrder = true;
  return layout;
}

}  // namespace

KOperatorTubeCreate3D::KOperatorTubeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                               const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, TubeLayout()) {}

KOperatorTubeCreate3D::~KOperatorTubeCreate3D() = default;

// ---- registration: the input set, the data class, the operator ----

Dovado::ID KInputsTubeCreate3D::ClassID("VessikLantry.VX_InputsTubeCreate3D", true);
static Dovado::ScriptInfoT<KInputsTubeCreate3D> __ScriptInfo_KInputsTubeCreate3D(
    1, KInputsTubeCreate3D::ClassID.Text(), "", "");
Dovado::Registry KInputsTubeCreate3D::Reg;
// The bool exists only to run the entry during static initialisation.
static const bool s_TubeInputsEntered = KEnterCreate3DInputs(
    KInputsTubeCreate3D::Reg, KInputsTubeCreate3D::ClassID, __ScriptInfo_KInputsTubeCreate3D,
    typeid(KInputsTubeCreate3D), "KInputsTubeCreate3D", &KNewObject<KInputsTubeCreate3D>,
    "VessikLantryInputsTubeCreate3D");

Dovado::ID KDataTubeCreate3D::ClassID("VessikLantry.VX_DataTubeCreate3D", true);
static Dovado::ScriptInfoT<KDataTubeCreate3D> __ScriptInfo_KDataTubeCreate3D(1, KDataTubeCreate3D::ClassID.Text(),
                                                                                "", "");
Dovado::Registry KDataTubeCreate3D::Reg;
static const bool s_TubeDataEntered =
    KEnterCreate3DData(KDataTubeCreate3D::Reg, KDataTubeCreate3D::ClassID, __ScriptInfo_KDataTubeCreate3D,
                       typeid(KDataTubeCreate3D), "KDataTubeCreate3D", &KNewObject<KDataTubeCreate3D>,
                       "VessikLantryVX_DataTubeCreate3D");

Dovado::ID KOperatorTubeCreate3D::ClassID("VessikLantry.VX_TubeCreate3D", true);
static Dovado::ScriptInfoT<KOperatorTubeCreate3D> __ScriptInfo_KOperatorTubeCreate3D(
    1, KOperatorTubeCreate3D::ClassID.Text(), "", "");
Dovado::Registry KOperatorTubeCreate3D::Reg;
// The operator gets an entry with its menu name, short code and description.
static const bool s_TubeCreateEntered = KEnterCreate3DOperator(
    KOperatorTubeCreate3D::Reg, KOperatorTubeCreate3D::ClassID, __ScriptInfo_KOperatorTubeCreate3D,
    typeid(KOperatorTubeCreate3D), "KOperatorTubeCreate3D", &KNewObject<KOperatorTubeCreate3D>, "Tube Create 3D",
    "3Tub", "Creates some tubes");
