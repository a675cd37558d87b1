/*
 * Defines the traits the shared create templates use for Data Create 3D and instantiates its data
 * class, input set and operator. Own points the block at a copy of the data set under shared
 * ownership, so copies of the surface share that copy; Box reports fixed bounds. The three classes
 * register at static initialisation in this order: inputs, data, operator.
 */
#include "KOperatorDataCreate3D.h"

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

// ---- traits ----

void KDataCreate3DTraits::Own(Block& block, Owned& owned) {
  // A null data set clears the owned copy and leaves the block null.
  if (!block.data) {
    owned.data.reset();
  } else if (owned.data.get() != block.data) {
    // CopyOf makes a fresh copy, so afterwards the block never points at the caller's data set.
    owned.data.reset(block.data->CopyOf());
  }
  // From here on, the block points at the owned copy or is null.
  block.data = const_cast<KData*>(owned.data.get());
}

void KDataCreate3DTraits::Box(const Block&, Dovado::AABB& box) {
  // The block is ignored, and box.Empty is left as the caller set it.
  box.Min[0] = box.Min[1] = box.Min[2] = -1.0f;
  box.Max[0] = box.Max[1] = box.Max[2] = 1.0f;
}

// ---- surface data ----

KDataDataCreate3D::KDataDataCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) { SetRegistry(&Reg); }

KDataDataCreate3D::KDataDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                     const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {}

KDataDataCreate3D::~KDataDataCreate3D() = default;

Dovado::Data3D* KDataDataCreate3D::CopyTagList(Dovado::TagList&) { return new KDataDataCreate3D(*this); }

// ---- input set ----

KInputsDataCreate3D::KInputsDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                         const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsDataCreate3D::~KInputsDataCreate3D() = default;

// ---- operator ----

namespace {

KCreate3DLayout DataLayout() {
  KCreate3DLayout layout;
  // Only the inputs ID is set; the rest of the layout keeps its defaults.
  layout.inputsID = "VessikLantry.VX_InputsDataCreate3D";
  return layout;
}

}  // namespace

KOperatorDataCreate3D::KOperatorDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                             const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, DataLayout()) {}

KOperatorDataCreate3D::~KOperatorDataCreate3D() = default;

// ---- registration: the input set, the data class, the operator ----

Dovado::ID KInputsDataCreate3D::ClassID("VessikLantry.VX_InputsDataCreate3D", true);
static Dovado::ScriptInfoT<KInputsDataCreate3D> __ScriptInfo_KInputsDataCreate3D(1, KInputsDataCreate3D::ClassID.Text(),
                                                                                  "", "");
Dovado::Registry KInputsDataCreate3D::Reg;
// Each registration runs at static initialisation; the bools exist only to force the calls.
static const bool s_DataInputsEntered = KEnterCreate3DInputs(
    KInputsDataCreate3D::Reg, KInputsDataCreate3D::ClassID, __ScriptInfo_KInputsDataCreate3D,
    typeid(KInputsDataCreate3D), "KInputsDataCreate3D", &KNewObject<KInputsDataCreate3D>,
    "VessikLantryVX_InputsDataCreate3D");

Dovado::ID KDataDataCreate3D::ClassID("VessikLantry.VX_DataDataCreate3D", true);
static Dovado::ScriptInfoT<KDataDataCreate3D> __ScriptInfo_KDataDataCreate3D(1, KDataDataCreate3D::ClassID.Text(), "",
                                                                              "");
Dovado::Registry KDataDataCreate3D::Reg;
static const bool s_DataDataEntered =
    KEnterCreate3DData(KDataDataCreate3D::Reg, KDataDataCreate3D::ClassID, __ScriptInfo_KDataDataCreate3D,
                       typeid(KDataDataCreate3D), "KDataDataCreate3D", &KNewObject<KDataDataCreate3D>,
                       "VessikLantryVX_DataDataCreate3D");

Dovado::ID KOperatorDataCreate3D::ClassID("VessikLantry.VX_DataCreate3D", true);
static Dovado::ScriptInfoT<KOperatorDataCreate3D> __ScriptInfo_KOperatorDataCreate3D(
    1, KOperatorDataCreate3D::ClassID.Text(), "", "");
Dovado::Registry KOperatorDataCreate3D::Reg;
static const bool s_DataCreateEntered = KEnterCreate3DOperator(
    KOperatorDataCreate3D::Reg, KOperatorDataCreate3D::ClassID, __ScriptInfo_KOperatorDataCreate3D,
    typeid(KOperatorDataCreate3D), "KOperatorDataCreate3D", &KNewObject<KOperatorDataCreate3D>, "Data Create 3D",
    "3HFlC", "Creates a height field from a map");
