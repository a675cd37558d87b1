/*
 * Supplies the World Position Create 3D node. A traits type gives the shared Create 3D templates
 * three hooks: one takes the node's own use of the position map, one gives a fixed bounding box,
 * and one refuses subdivisions that ask for too many samples. The data, input-set and operator
 * classes are thin classes built on those templates. The operator differs from its base only in
 * the layout it passes, which names the input set's ID and asks for a named material input. The
 * static objects at the end give each class its ID, script info and registry, then enter it with
 * the host during static initialisation, in declaration order.
 */
#include "KOperatorWorldSpaceCreate3D.h"

#include <algorithm>

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

// ---- traits ----

void KWorldSpaceCreate3DTraits::Own(Block& block, Owned& owned) {
  // Clears any earlier hold first, so a block without a map leaves owned empty instead of keeping
  // a stale image.
  owned.map.reset();
  // Reads the image behind the given map before the block's pointer is dropped; the map the block
  // arrived with is not kept.
  Dovado::Image* image = block.positionMap ? block.positionMap->FImage() : nullptr;
  block.positionMap = nullptr;
  if (!image) return;
  // Adds a use to the image before wrapping it, so the wrapper holds a use of its own instead of
  // borrowing the source's.
  image->Use();
  owned.map = std::make_shared<KImage>(image, true);
  // From here the block's pointer refers into owned, so owned must outlive every read of
  // block.positionMap.
  block.positionMap = owned.map.get();
}

// Example: cellsAcross 4 and cellsUp 10 give cw 0.25 and ch 0.1, so x spans -0.75 to 0.75, y spans
// -0.6 to 0.6, and z spans -0.25 to 0.25 (the larger margin).
void KWorldSpaceCreate3DTraits::Box(const Block& block, Dovado::AABB& box) {
  // Counts below 2, zero and negatives included, are taken as 2, so a margin is at most half a
  // unit and the division never sees zero.
  const float cw = 1.0f / float(std::max(block.cellsAcross, 2)), ch = 1.0f / float(std::max(block.cellsUp, 2));
  const float m = std::max(cw, ch);
  box.Min[0] = -0.5f - cw;
  box.Min[1] = -0.5f - ch;
  box.Min[2] = -m;
  box.Max[0] = 0.5f + cw;
  box.Max[1] = 0.5f + ch;
  box.Max[2] = m;
}

// Multiplies in double so large counts cannot overflow int; the same clamp to at least 2 as in Box
// applies, so 0 by 0 counts as 4 samples.
bool KWorldSpaceCreate3DTraits::Check(const Block& block, std::string& why) {
  if (double(std::max(block.cellsAcross, 2)) * double(std::max(block.cellsUp, 2)) <= kMaxWorldSpaceSamples)
    return true;
  // why is written only on failure; on success it keeps whatever the caller passed in.
  why = "World Position Create 3D: the subdivisions ask for more than " +
        std::to_string(long(kMaxWorldSpaceSamples)) + " samples";
  return false;
}

// ---- surface data ----

KDataWorldSpaceCreate3D::KDataWorldSpaceCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) {
  // Binds an object made from a document to this class's registry; the scripted constructor
  // instead uses the registry it is handed.
  SetRegistry(&Reg);
}

KDataWorldSpaceCreate3D::KDataWorldSpaceCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                 const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {}

KDataWorldSpaceCreate3D::~KDataWorldSpaceCreate3D() = default;

Dovado::Data3D* KDataWorldSpaceCreate3D::CopyTagList(Dovado::TagList&) {
  // Copies through the defaulted copy constructor; the tags argument is not read.
  return new KDataWorldSpaceCreate3D(*this);
}

// ---- input set ----

KInputsWorldSpaceCreate3D::KInputsWorldSpaceCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                     const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsWorldSpaceCreate3D::~KInputsWorldSpaceCreate3D() = default;

// ---- operator ----

namespace {

KCreate3DLayout WorldSpaceLayout() {
  KCreate3DLayout layout;
  // Same text as KInputsWorldSpaceCreate3D::ClassID below; the two strings must change together.
  layout.inputsID = "VessikLantry.VX_InputsWorldSpaceCreate3D";
  layout.namedMaterialInput = true;
  return layout;
}

}  // namespace

KOperatorWorldSpaceCreate3D::KOperatorWorldSpaceCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                         const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, WorldSpaceLayout()) {}

KOperatorWorldSpaceCreate3D::~KOperatorWorldSpaceCreate3D() = default;

// ---- registration: the input set, the data class, the operator ----

Dovado::ID KInputsWorldSpaceCreate3D::ClassID("VessikLantry.VX_InputsWorldSpaceCreate3D", true);
static Dovado::ScriptInfoT<KInputsWorldSpaceCreate3D> __ScriptInfo_KInputsWorldSpaceCreate3D(
    1, KInputsWorldSpaceCreate3D::ClassID.Text(), "", "");
Dovado::Registry KInputsWorldSpaceCreate3D::Reg;
// The bool is kept only to force the call at static initialisation; ClassID, the script info and
// Reg above are built first because they are declared first.
static const bool s_WorldSpaceInputsEntered = KEnterCreate3DInputs(
    KInputsWorldSpaceCreate3D::Reg, KInputsWorldSpaceCreate3D::ClassID, __ScriptInfo_KInputsWorldSpaceCreate3D,
    typeid(KInputsWorldSpaceCreate3D), "KInputsWorldSpaceCreate3D", &KNewObject<KInputsWorldSpaceCreate3D>,
    "VessikLantryVX_InputsWorldSpaceCreate3D");

Dovado::ID KDataWorldSpaceCreate3D::ClassID("VessikLantry.VX_DataWorldPositionCreate3D", true);
static Dovado::ScriptInfoT<KDataWorldSpaceCreate3D> __ScriptInfo_KDataWorldSpaceCreate3D(
    1, KDataWorldSpaceCreate3D::ClassID.Text(), "", "");
Dovado::Registry KDataWorldSpaceCreate3D::Reg;
static const bool s_WorldSpaceDataEntered = KEnterCreate3DData(
    KDataWorldSpaceCreate3D::Reg, KDataWorldSpaceCreate3D::ClassID, __ScriptInfo_KDataWorldSpaceCreate3D,
    typeid(KDataWorldSpaceCreate3D), "KDataWorldSpaceCreate3D", &KNewObject<KDataWorldSpaceCreate3D>,
    "VessikLantryVX_DataWorldPositionCreate3D");

Dovado::ID KOperatorWorldSpaceCreate3D::ClassID("VessikLantry.VX_WorldPositionCreate3D", true);
static Dovado::ScriptInfoT<KOperatorWorldSpaceCreate3D> __ScriptInfo_KOperatorWorldSpaceCreate3D(
    1, KOperatorWorldSpaceCreate3D::ClassID.Text(), "", "");
Dovado::Registry KOperatorWorldSpaceCreate3D::Reg;
static const bool s_WorldSpaceCreateEntered = KEnterCreate3DOperator(
    KOperatorWorldSpaceCreate3D::Reg, KOperatorWorldSpaceCreate3D::ClassID, __ScriptInfo_KOperatorWorldSpaceCreate3D,
    typeid(KOperatorWorldSpaceCreate3D), "KOperatorWorldSpaceCreate3D", &KNewObject<KOperatorWorldSpaceCreate3D>,
    "World Position Create 3D", "3WsC", "Creates a plane with based on world space coordinates");
