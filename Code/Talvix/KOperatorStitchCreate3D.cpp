/*
 * Registers the input set and the data class of Stitch Create 3D; no operator entry is made. The
 * traits reuse the fold block, generator, Own and Box from KFoldCreate3DTraits and replace only
 * Check's message. Both data constructors call Init, so every new block starts with width and
 * height at 0. The operator's SizeFromMaterial reads the material's four-value size record and
 * passes it to SizeFromRecord, which sets the width and, when it can, the height.
 */
#include "KOperatorStitchCreate3D.h"

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

bool KStitchCreate3DTraits::Check(const Block& block, std::string& why) {
  // Any failure of the fold check is reported under this message, which replaces the one the fold
  // check wrote.
  if (KFoldCreate3DTraits::Check(block, why)) return true;
  why = "Stitch Create 3D: the subdivisions ask for more than " + std::to_string(long(kMaxFoldCells)) + " cells";
  return false;
}

// ---- surface data ----

KDataStitchCreate3D::KDataStitchCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) {
  // The registry is set before Init.
  SetRegistry(&Reg);
  Init();
}

KDataStitchCreate3D::KDataStitchCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                         const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {
  // This constructor calls Init too, so blocks built from scripts also start at size 0.
  Init();
}

KDataStitchCreate3D::~KDataStitchCreate3D() = default;

bool KDataStitchCreate3D::Init() {
  // The size is zeroed before the base Init.
  block.width = block.height = 0.0f;
  return KDataCreate3D::Init();
}

Dovado::Data3D* KDataStitchCreate3D::CopyTagList(Dovado::TagList&) { return new KDataStitchCreate3D(*this); }

// ---- input set ----

KInputsStitchCreate3D::KInputsStitchCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                             const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsStitchCreate3D::~KInputsStitchCreate3D() = default;

// ---- operator ----

namespace {

KCreate3DLayout StitchLayout() {
  KCreate3DLayout layout;
  layout.inputsID = "VessikLantry.VX_InputsStitchCreate3D";
  return layout;
}

}  // namespace

KOperatorStitchCreate3D::KOperatorStitchCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                 const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, StitchLayout()) {}

KOperatorStitchCreate3D::~KOperatorStitchCreate3D() = default;

void KOperatorStitchCreate3D::SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material) {
  auto* stitch = dynamic_cast<KDataStitchCreate3D*>(surface);
  // With a surface of another class or a null material, nothing changes.
  if (!stitch || !material) return;
  // The record starts as all ones; any entry GetMtlSize leaves unwritten stays 1.
  float size[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  material->GetMtlSize(size);
  SizeFromRecord(stitch->block, size);
}

void KOperatorStitchCreate3D::SizeFromRecord(K3ObjectFoldData& block, const float record[4]) {
  // With record {2, 3, 4, 5} the width is 4 and the height is 3 * 5 / 2 = 7.5; with record[0] = 0
  // only the width is set, which avoids a division by zero.
  block.width = record[2];
  if (record[0] != 0.0f) block.height = record[1] * record[3] / record[0];
}

// ---- registration: the input set and the data class (the operator has no entry) ----

Dovado::ID KInputsStitchCreate3D::ClassID("VessikLantry.VX_InputsStitchCreate3D", true);
static Dovado::ScriptInfoT<KInputsStitchCreate3D> __ScriptInfo_KInputsStitchCreate3D(
    1, KInputsStitchCreate3D::ClassID.Text(), "", "");
Dovado::Registry KInputsStitchCreate3D::Reg;
// The bool exists only to run the entry during static initialisation.
static const bool s_StitchInputsEntered = KEnterCreate3DInputs(
    KInputsStitchCreate3D::Reg, KInputsStitchCreate3D::ClassID, __ScriptInfo_KInputsStitchCreate3D,
    typeid(KInputsStitchCreate3D), "KInputsStitchCreate3D", &KNewObject<KInputsStitchCreate3D>,
    "VessikLantryVX_InputsStitchCreate3D");

Dovado::ID KDataStitchCreate3D::ClassID("VessikLantry.VX_DataStitchCreate3D", true);
static Dovado::ScriptInfoT<KDataStitchCreate3D> __ScriptInfo_KDataStitchCreate3D(
    1, KDataStitchCreate3D::ClassID.Text(), "", "");
Dovado::Registry KDataStitchCreate3D::Reg;
static const bool s_StitchDataEntered =
    KEnterCreate3DData(KDataStitchCreate3D::Reg, KDataStitchCreate3D::ClassID, __ScriptInfo_KDataStitchCreate3D,
                       typeid(KDataStitchCreate3D), "KDataStitchCreate3D", &KNewObject<KDataStitchCreate3D>,
                       "VessikLantryVX_DataStitchCreate3D");
