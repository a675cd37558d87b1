/*
 * Registers Heightfield Create 3D and supplies the traits that the shared create-3D frame calls
 * for it. Own gives each of the two maps a wrapper of its own and points the block at those
 * wrappers. Box takes its bounds from the block's size and the maps' reach. Check caps the vertex
 * count. The data classes start with width and height at 0, and SizeFromMaterial later fills them
 * from the material through KCreate3DMaterialSize. The three class entries are made during static
 * initialisation.
 */
#include "KOperatorHeightfieldCreate3D.h"

#include <algorithm>
#include <cmath>

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

// ---- traits ----

namespace {

// A wrapper of the image with a use of its own, or null.
std::shared_ptr<KImage> OwnedMap(const KImage* map) {
  // A null map, or one with no image, gives a null wrapper, so after Own the block's map pointer
  // is null as well.
  Dovado::Image* image = map ? map->FImage() : nullptr;
  if (!image) return nullptr;
  // The use is taken before the wrapper is built, so the wrapper's hold does not depend on the map
  // the block pointed at before.
  image->Use();
  return std::make_shared<KImage>(image, true);
}

}  // namespace

void KHeightfieldCreate3DTraits::Own(Block& block, Owned& owned) {
  owned.high = OwnedMap(block.mapHigh);
  owned.low = OwnedMap(block.mapLow);
  // From here the block refers only to wrappers that owned keeps alive, and no longer to the maps
  // it was handed.
  block.mapHigh = owned.high.get();
  block.mapLow = owned.low.get();
}

void KHeightfieldCreate3DTraits::Box(const Block& block, Dovado::AABB& box) {
  // fabs makes negative scales and offsets widen the box too; e.g. high 2 and -0.5 give 2.5, low
  // -1 and 0 give 1, so z runs from -2.5 to 2.5.
  const float e = std::max(std::fabs(block.highScale) + std::fabs(block.highOffset),
                           std::fabs(block.lowScale) + std::fabs(block.lowOffset));
  // The box is centred on the origin, so width 4 and height 2 give x from -2 to 2 and y from -1 to
  // 1; while the size is still 0 the box is flat in x and y.
  box.Min[0] = -block.width / 2.0f;
  box.Min[1] = -block.height / 2.0f;
  box.Min[2] = -e;
  box.Max[0] = block.width / 2.0f;
  box.Max[1] = block.height / 2.0f;
  box.Max[2] = e;
}

bool KHeightfieldCreate3DTraits::Check(const Block& block, std::string& why) {
  // The test is inclusive, so a mesh of exactly kMaxHeightfieldVertices still passes.
  if (K3ObjectHeightfieldSize(block) <= kMaxHeightfieldVertices) return true;
  // why is written only on failure; a passing check leaves it as the caller gave it.
  why = "Heightfield Create 3D: the subdivisions ask for more than " + std::to_string(long(kMaxHeightfieldVertices)) +
        " vertices";
  return false;
}

// ---- surface data ----

KDataHeightfieldCreate3D::KDataHeightfieldCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) {
  // The size stays 0 until SizeFromMaterial sets it from the material. Only this constructor sets
  // the registry.
  block.width = block.height = 0.0f;
  SetRegistry(&Reg);
}

KDataHeightfieldCreate3D::KDataHeightfieldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                   const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {
  block.width = block.height = 0.0f;
}

KDataHeightfieldCreate3D::~KDataHeightfieldCreate3D() = default;

bool KDataHeightfieldCreate3D::Init() {
  // The size is zeroed again before the base Init, so a re-init drops any size taken from an
  // earlier material.
  block.width = block.height = 0.0f;
  return KDataCreate3D::Init();
}

// The tag list is ignored; the copy is a member-wise copy of this object.
Dovado::Data3D* KDataHeightfieldCreate3D::CopyTagList(Dovado::TagList&) { return new KDataHeightfieldCreate3D(*this); }

// ---- input set ----

KInputsHeightfieldCreate3D::KInputsHeightfieldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                       const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsHeightfieldCreate3D::~KInputsHeightfieldCreate3D() = default;

// ---- operator ----

namespace {

// Only the inputs ID is set; every other layout field keeps its default.
KCreate3DLayout HeightfieldLayout() {
  KCreate3DLayout layout;
  layout.inputsID = "VessikLantry.VX_InputsHeightfieldCreate3D";
  return layout;
}

}  // namespace

KOperatorHeightfieldCreate3D::KOperatorHeightfieldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                           const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, HeightfieldLayout()) {}

KOperatorHeightfieldCreate3D::~KOperatorHeightfieldCreate3D() = default;

void KOperatorHeightfieldCreate3D::SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material) {
  // A surface of another class is left untouched; for this class only width and height change.
  if (auto* data = dynamic_cast<KDataHeightfieldCreate3D*>(surface))
    KCreate3DMaterialSize(material, data->block.width, data->block.height);
}

// ---- registration: the input set, the data class, the operator ----

Dovado::ID KInputsHeightfieldCreate3D::ClassID("VessikLantry.VX_InputsHeightfieldCreate3D", true);
static Dovado::ScriptInfoT<KInputsHeightfieldCreate3D> __ScriptInfo_KInputsHeightfieldCreate3D(
    1, KInputsHeightfieldCreate3D::ClassID.Text(), "", "");
Dovado::Registry KInputsHeightfieldCreate3D::Reg;
// The bool exists only to force the entry to run at static initialisation; its value is not read
// here.
static const bool s_HeightfieldInputsEntered = KEnterCreate3DInputs(
    KInputsHeightfieldCreate3D::Reg, KInputsHeightfieldCreate3D::ClassID, __ScriptInfo_KInputsHeightfieldCreate3D,
    typeid(KInputsHeightfieldCreate3D), "KInputsHeightfieldCreate3D", &KNewObject<KInputsHeightfieldCreate3D>,
    "VessikLantryVX_InputsHeightfieldCreate3D");

Dovado::ID KDataHeightfieldCreate3D::ClassID("VessikLantry.VX_DataHeightfieldCreate3D", true);
static Dovado::ScriptInfoT<KDataHeightfieldCreate3D> __ScriptInfo_KDataHeightfieldCreate3D(
    1, KDataHeightfieldCreate3D::ClassID.Text(), "", "");
Dovado::Registry KDataHeightfieldCreate3D::Reg;
static const bool s_HeightfieldDataEntered = KEnterCreate3DData(
    KDataHeightfieldCreate3D::Reg, KDataHeightfieldCreate3D::ClassID, __ScriptInfo_KDataHeightfieldCreate3D,
    typeid(KDataHeightfieldCreate3D), "KDataHeightfieldCreate3D", &KNewObject<KDataHeightfieldCreate3D>,
    "VessikLantryVX_DataHeightfieldCreate3D");

Dovado::ID KOperatorHeightfieldCreate3D::ClassID("VessikLantry.VX_HeightfieldCreate3D", true);
static Dovado::ScriptInfoT<KOperatorHeightfieldCreate3D> __ScriptInfo_KOperatorHeightfieldCreate3D(
    1, KOperatorHeightfieldCreate3D::ClassID.Text(), "", "");
Dovado::Registry KOperatorHeightfieldCreate3D::Reg;
// Unlike Stitch, the operator gets an entry with its menu name, short code and description.
static const bool s_HeightfieldCreateEntered = KEnterCreate3DOperator(
    KOperatorHeightfieldCreate3D::Reg, KOperatorHeightfieldCreate3D::ClassID, __ScriptInfo_KOperatorHeightfieldCreate3D,
    typeid(KOperatorHeightfieldCreate3D), "KOperatorHeightfieldCreate3D", &KNewObject<KOperatorHeightfieldCreate3D>,
    "Heightfield Create 3D", "3HFlC", "Creates a height field from a map");
