/*
 * Defines the traits of Fold Create 3D and instantiates its data class, input set and operator.
 * Own replaces the block's fold map with a KImage kept alive through shared ownership. Box sizes
 * the bounds from width, height and cell counts, and Check refuses grids above kMaxFoldCells.
 * Width and height start at zero and are set from the material's size by SizeFromMaterial.
 * Registration runs at static initialisation, inputs first.
 */
#include "KOperatorFoldCreate3D.h"

#include <algorithm>
#include <cmath>

#include "KRegistration.h"
#include "VXF_Create3DRegistration.h"

// ---- traits ----

void KFoldCreate3DTraits::Own(Block& block, Owned& owned) {
  // The old map is dropped first, so a block with no map, or whose map gives no image, ends with
  // both pointers null.
  owned.map.reset();
  Dovado::Image* image = block.foldMap ? block.foldMap->FImage() : nullptr;
  block.foldMap = nullptr;
  if (!image) return;
  // The image gets a Use before the KImage is built around it; the block then points at the owned
  // wrapper, never at the incoming map.
  image->Use();
  owned.map = std::make_shared<KImage>(image, true);
  block.foldMap = owned.map.get();
}

void KFoldCreate3DTraits::Box(const Block& block, Dovado::AABB& box) {
  // Counts below 1 are treated as 1, which avoids division by zero. For example, width 2 over 4
  // cells gives cw 0.5, so x spans -1.5 to 1.5, and z spans plus or minus the larger cell size.
  const float cw = block.width / float(std::max(block.cellsAcross, 1));
  const float ch = block.height / float(std::max(block.cellsUp, 1));
  const float m = std::max(cw, ch);
  box.Min[0] = -block.width / 2.0f - cw;
  box.Min[1] = -block.height / 2.0f - ch;
  box.Min[2] = -m;
  box.Max[0] = block.width / 2.0f + cw;
  box.Max[1] = block.height / 2.0f + ch;
  box.Max[2] = m;
}

bool KFoldCreate3DTraits::Check(const Block& block, std::string& why) {
  // The product is computed in double so it cannot overflow int; for example, 2000 by 2000 cells
  // gives 4,000,000, which is then compared with kMaxFoldCells.
  if (double(std::max(block.cellsAcross, 1)) * double(std::max(block.cellsUp, 1)) <= kMaxFoldCells) return true;
  why = "Fold Create 3D: the subdivisions ask for more than " + std::to_string(long(kMaxFoldCells)) + " cells";
  return false;
}

// ---- surface data ----

KDataFoldCreate3D::KDataFoldCreate3D(Dovado::DovadoDoc* doc) : KDataCreate3D(doc) {
  // The size stays zero until a material supplies one.
  block.width = block.height = 0.0f;
  SetRegistry(&Reg);
}

KDataFoldCreate3D::KDataFoldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                     const Dovado::TagList& tags)
    : KDataCreate3D(reg, table, tags) {
  block.width = block.height = 0.0f;
}

KDataFoldCreate3D::~KDataFoldCreate3D() = default;

bool KDataFoldCreate3D::Init() {
  // The size is reset before the base Init, so a reinitialised surface does not keep an earlier
  // material's size.
  block.width = block.height = 0.0f;
  return KDataCreate3D::Init();
}

Dovado::Data3D* KDataFoldCreate3D::CopyTagList(Dovado::TagList&) { return new KDataFoldCreate3D(*this); }

// ---- input set ----

KInputsFoldCreate3D::KInputsFoldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                         const Dovado::TagList& tags)
    : KInputsCreate3D(reg, table, tags) {}

KInputsFoldCreate3D::~KInputsFoldCreate3D() = default;

// ---- operator ----

namespace {

KCreate3DLayout FoldLayout() {
  KCreate3DLayout layout;
  // This string must match the class ID KInputsFoldCreate3D registers below.
  layout.inputsID = "Samples.VX_DataFoldCreateInputs3D";
  return layout;
}

}  // namespace

KOperatorFoldCreate3D::KOperatorFoldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                             const Dovado::TagList& tags)
    : KOperatorCreate3D(reg, table, tags, FoldLayout()) {}

KOperatorFoldCreate3D::~KOperatorFoldCreate3D() = default;

// Width the third size value, height the second x the fourth / the first: a texture's aspect.
void KOperatorFoldCreate3D::SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material) {
  auto* fold = dynamic_cast<KDataFoldCreate3D*>(surface);
  if (!fold) return;
  // If GetMtlSize leaves an entry unset, that entry reads as 1.
  float size[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  material->GetMtlSize(size);
  // The negated test also rejects NaN and guards the division below; in that case the surface
  // keeps its size. For example, size {2, 3, 4, 1} gives width 4 and height 3 times 1 over 2,
  // which is 1.5.
  if (!(size[0] > 0.0f)) return;
  fold->block.width = size[2];
  fold->block.height = size[1] * size[3] / size[0];
}

// ---- registration: the input set, the data class, the operator ----

Dovado::ID KInputsFoldCreate3D::ClassID("Samples.VX_DataFoldCreateInputs3D", true);
static Dovado::ScriptInfoT<KInputsFoldCreate3D> __ScriptInfo_KInputsFoldCreate3D(1, KInputsFoldCreate3D::ClassID.Text(),
                                                                                  "", "");
Dovado::Registry KInputsFoldCreate3D::Reg;
// Each registration runs at static initialisation; the bools exist only to force the calls.
static const bool s_FoldInputsEntered = KEnterCreate3DInputs(
    KInputsFoldCreate3D::Reg, KInputsFoldCreate3D::ClassID, __ScriptInfo_KInputsFoldCreate3D,
    typeid(KInputsFoldCreate3D), "KInputsFoldCreate3D", &KNewObject<KInputsFoldCreate3D>,
    "SamplesVX_InputsFoldCreate3D");

Dovado::ID KDataFoldCreate3D::ClassID("Samples.VX_DataFoldCreate3D", true);
static Dovado::ScriptInfoT<KDataFoldCreate3D> __ScriptInfo_KDataFoldCreate3D(1, KDataFoldCreate3D::ClassID.Text(), "",
                                                                              "");
Dovado::Registry KDataFoldCreate3D::Reg;
static const bool s_FoldDataEntered =
    KEnterCreate3DData(KDataFoldCreate3D::Reg, KDataFoldCreate3D::ClassID, __ScriptInfo_KDataFoldCreate3D,
                       typeid(KDataFoldCreate3D), "KDataFoldCreate3D", &KNewObject<KDataFoldCreate3D>,
                       "SamplesVX_DataFoldCreate3D");

Dovado::ID KOperatorFoldCreate3D::ClassID("Samples.VX_FoldCreate3D", true);
static Dovado::ScriptInfoT<KOperatorFoldCreate3D> __ScriptInfo_KOperatorFoldCreate3D(
    1, KOperatorFoldCreate3D::ClassID.Text(), "", "");
Dovado::Registry KOperatorFoldCreate3D::Reg;
static const bool s_FoldCreateEntered = KEnterCreate3DOperator(
    KOperatorFoldCreate3D::Reg, KOperatorFoldCreate3D::ClassID, __ScriptInfo_KOperatorFoldCreate3D,
    typeid(KOperatorFoldCreate3D), "KOperatorFoldCreate3D", &KNewObject<KOperatorFoldCreate3D>, "Fold Create 3D",
    "3FldC", "Creates a foldable object");
