// A plug-in that registers the way real plug-ins do (raw tag arrays over a temporary TagList,
// parents referred to by the address of an ID that is constructed later), with a few entries the
// loader has to refuse.
#include "Dovado/Parameter.h"
#include "Dovado/Registry.h"

using namespace Dovado;

namespace {

class ProbeValue : public Parameter {
 public:
  ProbeValue(const Registry* reg, const ScriptVal& table, const TagList& tags) : Parameter(reg, table, tags) {}
  uint32_t SizeOf() override { return sizeof(ProbeValue); }
};

Object* ProbeValue_newfunc(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(ProbeValue));
  if (!memory) return nullptr;
  try {
    return new (memory) ProbeValue(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

extern ID LateParentID;
extern ID MissingParentID;
extern ID ValueClassID;

// RegInit that only succeeds once every ID of the module is constructed: the loader must call it
// after dlopen has returned.
bool ProbeRegInit(Registry*) { return !LateParentID.IsNull() && !ValueClassID.IsNull(); }
bool FailingRegInit(Registry*) { return false; }

uint64_t Fn(const void* f) { return TagPtr(f); }

void Enter(Registry& reg, const ID& id, const uint64_t* pairs) {
  const TagList tags(pairs, false);
  reg._Init(&ClassRegistry, id, tags);
}

Registry ValueReg, BaseReg, OrphanReg, NoFactoryReg, FailingReg;

const bool s_Registered = [] {
  const uint64_t value[] = {REG_InitFunc, Fn(reinterpret_cast<const void*>(&ProbeRegInit)),
                            REG_ClassKind, CK_ParameterType,
                            REG_ParentClassID, TagPtr(&Parameter::ClassID),
                            REG_ClassName, TagText("ProbeValue"),
                            REG_Factory, Fn(reinterpret_cast<const void*>(&ProbeValue_newfunc)),
                            0, 0};
  Enter(ValueReg, ID("Probe.Value", true), value);
  const uint64_t base[] = {REG_InitFunc, Fn(reinterpret_cast<const void*>(&ProbeRegInit)),
                           REG_ClassKind, CK_OperatorBase,
                           REG_ParentClassID, TagPtr(&LateParentID),
                           0, 0};
  Enter(BaseReg, ID("Probe.Base", true), base);
  const uint64_t orphan[] = {REG_ClassKind, CK_ParameterType,
                             REG_ParentClassID, TagPtr(&MissingParentID),
                             REG_Factory, Fn(reinterpret_cast<const void*>(&ProbeValue_newfunc)),
                             0, 0};
  Enter(OrphanReg, ID("Probe.Orphan", true), orphan);
  const uint64_t noFactory[] = {REG_ClassKind, CK_ParameterType, REG_ParentClassID, TagPtr(&Parameter::ClassID), 0, 0};
  Enter(NoFactoryReg, ID("Probe.NoFactory", true), noFactory);
  const uint64_t failing[] = {REG_InitFunc, Fn(reinterpret_cast<const void*>(&FailingRegInit)), REG_ClassKind,
                              CK_OperatorBase, 0, 0};
  Enter(FailingReg, ID("Probe.InitFails", true), failing);
  return true;
}();

// Constructed after the entries above: until then their parent pointers lead to zero bits.
ID LateParentID("Probe.Value", true);
ID MissingParentID("Probe.Nowhere", true);
ID ValueClassID("Probe.Value", true);

}  // namespace
