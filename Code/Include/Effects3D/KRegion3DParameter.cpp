#include "Effects3D/KRegion3DParameter.h"

#include "KCore.h"
#include "KRegistration.h"

namespace {

constexpr Dovado::ID kRegionType{"VessikLantry.VX_Region3DParameter"};

}  // namespace

KRegion3DParameter::KRegion3DParameter(KRegion3D* source, bool copy)
    : region(copy && source ? source->CopyOf() : source) {
  // The type's entry exists once the catalogue has registered it; until then the object still
  // reports its data type through GetDataType.
  SetRegistry(Dovado::ClassRegistry.Find(kRegionType));
}

KRegion3DParameter::KRegion3DParameter(const KRegion3DParameter& other)
    : Dovado::Parameter(other), region(other.region ? other.region->CopyOf() : nullptr) {
  if (!GetRegistry()) SetRegistry(Dovado::ClassRegistry.Find(kRegionType));
}

KRegion3DParameter::KRegion3DParameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                       const Dovado::TagList& tags)
    : Dovado::Parameter(reg, table, tags), region(new KRegion3D(KRT_None)) {}

KRegion3DParameter::~KRegion3DParameter() {
  while (GiveBackImageUse()) {
  }
  KSAFE_DELETE(region);
}

// Each host use of the parameter also holds a use of the region's image. They are counted so
// that exactly the uses taken are given back, whether the parameter ends through its last
// Recycle or is destroyed directly; the region keeps its own use until it is deleted.
bool KRegion3DParameter::GiveBackImageUse() const {
  int32_t n = imageUses.load(std::memory_order_relaxed);
  while (n > 0 && !imageUses.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
  }
  if (n <= 0) return false;
  region->Recycle();
  return true;
}

void KRegion3DParameter::Use() const {
  if (region) {
    region->Use();
    imageUses.fetch_add(1, std::memory_order_relaxed);
  }
  Dovado::Parameter::Use();
}

void KRegion3DParameter::Recycle() const {
  // Before the base: the last Recycle destroys this object.
  GiveBackImageUse();
  Dovado::Parameter::Recycle();
}

bool KRegion3DParameter::Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) {
  table.FindKey("Version") = Dovado::ScriptVal(1u);
  table.FindKey("Type") = Dovado::ScriptVal("Region3D");
  return Dovado::Parameter::Save(table, tags);
}

Dovado::Parameter* KRegion3DParameter::Copy() { return new KRegion3DParameter(*this); }

Dovado::Parameter* KRegion3DParameter::InterpolateWith(double, Dovado::Parameter*, Dovado::TagList*) {
  return nullptr;
}

Dovado::ID KRegion3DParameter::GetDataType() const { return kRegionType; }

// ---- Registration ----

namespace {

Dovado::Object* KRegion3DParameter_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                           const Dovado::TagList& tags) {
  return KNewObject<KRegion3DParameter>(reg, table, tags);
}

}  // namespace

Dovado::ID KRegion3DParameter::ClassID(kRegionType.Text(), true);
static Dovado::ScriptInfoT<KRegion3DParameter> __ScriptInfo_KRegion3DParameter(1, KRegion3DParameter::ClassID.Text(),
                                                                               "", "");
Dovado::Registry KRegion3DParameter::Reg;
static const bool s_KRegion3DParameterEntered =
    KEnterParameterType(KRegion3DParameter::Reg, KRegion3DParameter::ClassID, __ScriptInfo_KRegion3DParameter,
                        typeid(KRegion3DParameter), "KRegion3DParameter", &KRegion3DParameter_newfunc);
