/*
 * Registers Shape Create 3D and supplies its traits. Own keeps one copy of the shape group and
 * reuses it while the block still points at it. Box gives a fixed unit square in x and y, with z
 * taken from the extrusion depth. Check hands off to K3ObjectShapeCreateCheck, where an empty
 * message means the request passes. The operator does not override SizeFromMaterial, which matches
 * kSizeInputs being false.
 */
#include "KOperatorShapeCreate3D.h"

#include <cmath>

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

// ---- traits ----

void KShapeCreate3DTraits::Own(Block& block, Owned& owned) {
  // With no shape the owned copy is dropped, so block.shape stays null.
  if (!block.shape) {
    owned.shape.reset();
  } else if (owned.shape.get() != block.shape) {
    owned.shape.reset(block.shape->CopyOf());
  }
  // The const is cast away only because the block field is non-const; the shared copy must not be
  // written through this pointer.
  block.shape = const_cast<KShapeGroup*>(owned.shape.get());
  // After Own, block.shape is the block's only pointer to the group.
  block.extrusion.shapeGroup = nullptr;
}

void KShapeCreate3DTraits::Box(const Block& block, Dovado::AABB& box) {
  // The 0.001 keeps the box from being flat when the depth is 0; a depth of -3 gives z from -3.001
  // to 3.001.
  const float e = std::fabs(block.extrusion.depth) + 0.001f;
  box.Min[0] = box.Min[1] = -0.5f;
  box.Max[0] = box.Max[1] = 0.5f;
  box.Min[2] = -e;
  box.Max[2] = e;
}

bool KShapeCreate3DTraits::Check(const Block& block, std::string& why) {
  // why is overwritten on every call, so a passing check always leaves it empty.
  why = K3ObjectShapeCreateCheck(block);
  return why.empty();
}

// ---- surface data ----

KDataShapeCreate3D::KDataShapeCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) { SetRegistry(&Reg); }

// Unlike the doc constructor, this one does not set the registry.
KDataShapeCreate3D::KDataShapeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                       const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {}

KDataShapeCreate3D::~KDataShapeCreate3D() = default;

// The tag list is ignored; the copy is member-wise.
Dovado::Data3D* KDataShapeCreate3D::CopyTagList(Dovado::TagList&) { return new KDataShapeCreate3D(*this); }

// ---- input set ----

KInputsShapeCreate3D::KInputsShapeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                           const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsShapeCreate3D::~KInputsShapeCreate3D() = default;

// ---- operator ----

namespace {

// Only the inputs ID is set; tubeOrder keeps its default.
KCreate3DLayout ShapeLayout() {
  KCreate3DLayout layout;
  layout.inputsID = "VessikLantry.VX_InputsShapeCreate3D";
  return layout;
}

}  // namespace

KOperatorShapeCreate3D::KOperatorShapeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                               const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, ShapeLayout()) {}

KOperatorShapeCreate3D::~KOperatorShapeCreate3D() = default;

// ---- registration: the input set, the data class, the operator ----

Dovado::ID KInputsShapeCreate3D::ClassID("VessikLantry.VX_InputsShapeCreate3D", true);
static Dovado::ScriptInfoT<KInputsShapeCreate3D> __ScriptInfo_KInputsShapeCreate3D(
    1, KInputsShapeCreate3D::ClassID.Text(), "", "");
Dovado::Registry KInputsShapeCreate3D::Reg;
// The bool exists only to run the entry during static initialisation.
static const bool s_ShapeInputsEntered = KEnterCreate3DInputs(
    KInputsShapeCreate3D::Reg, KInputsShapeCreate3D::ClassID, __ScriptInfo_KInputsShapeCreate3D,
    typeid(KInputsShapeCreate3D), "KInputsShapeCreate3D", &KNewObject<KInputsShapeCreate3D>,
    "VessikLantryVX_InputsShapeCreate3D");

Dovado::ID KDataShapeCreate3D::ClassID("VessikLantry.VX_DataShapeCreate3D", true);
static Dovado::ScriptInfoT<KDataShapeCreate3D> __ScriptInfo_KDataShapeCreate3D(1, KDataShapeCreate3D::ClassID.Text(),
                                                                                "", "");
Dovado::Registry KDataShapeCreate3D::Reg;
static const bool s_ShapeDataEntered =
    KEnterCreate3DData(KDataShapeCreate3D::Reg, KDataShapeCreate3D::ClassID, __ScriptInfo_KDataShapeCreate3D,
                       typeid(KDataShapeCreate3D), "KDataShapeCreate3D", &KNewObject<KDataShapeCreate3D>,
                       "VessikLantryVX_DataShapeCreate3D");

Dovado::ID KOperatorShapeCreate3D::ClassID("VessikLantry.VX_ShapeCreate3D", true);
static Dovado::ScriptInfoT<KOperatorShapeCreate3D> __ScriptInfo_KOperatorShapeCreate3D(
    1, KOperatorShapeCreate3D::ClassID.Text(), "", "");
Dovado::Registry KOperatorShapeCreate3D::Reg;
static const bool s_ShapeCreateEntered = KEnterCreate3DOperator(
    KOperatorShapeCreate3D::Reg, KOperatorShapeCreate3D::ClassID, __ScriptInfo_KOperatorShapeCreate3D,
    typeid(KOperatorShapeCreate3D), "KOperatorShapeCreate3D", &KNewObject<KOperatorShapeCreate3D>, "Shape Create 3D",
    "3ShC", "Creates a 3D object from a shape");
