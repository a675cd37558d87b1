// A plug-in for the tests of loading while memory runs short. Its static initialisers make one of
// each kind of registration object the host offers (interned IDs, script information with texts
// too long to be kept in place, a type link, a named event, registry entries whose tags hold texts
// and an ID) and one of its entries has a RegInit that allocates, so that failing each allocation
// of a load in turn reaches every one of them. It defines no unique symbols, so closing it unmaps
// it and every load runs its initialisers anew.
#include <memory>
#include <vector>

#include "Dovado/Events.h"
#include "Dovado/Operator.h"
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

// What the base's RegInit sets up once the module is loaded, and its cleanup gives back. Defined
// before the entries, so that it is destroyed after them.
std::unique_ptr<std::vector<double>> g_Table;

bool TableRegInit(Registry*) {
  g_Table = std::make_unique<std::vector<double>>(256, 1.0);
  return true;
}

void TableRegCleanup(Registry*) { g_Table.reset(); }

uint64_t Fn(const void* f) { return TagPtr(f); }

ID ValueClassID("LoadProbe.Value", true);
ID BaseClassID("LoadProbe.Base", true);
ScriptInfoT<ProbeValue> ValueScript(1, ValueClassID.Text(), "a first text longer than a short string keeps in place",
                                    "a second text longer than a short string keeps in place");
InternalEvent ProbeEvent;
Registry ValueReg, BaseReg;

const bool s_Registered = [] {
  SetTypeInfo(typeid(ProbeValue), typeid(Parameter));
  ProbeEvent.InitEventTagList("An event whose name is longer than a short string", ID("LoadProbe.Event"), TagList());
  const uint64_t value[] = {REG_ClassKind,     CK_ParameterType,
                            REG_ParentClassID, TagPtr(&Parameter::ClassID),
                            REG_ScriptInfo,    TagPtr(&ValueScript),
                            REG_ClassName,     TagText("ProbeValue"),
                            REG_Name,          TagText("A value of the plug-in that tests loading"),
                            REG_OutputType,    TagID(ID("LoadProbe.Value")),
                            REG_Factory,       Fn(reinterpret_cast<const void*>(&ProbeValue_newfunc)),
                            0,                 0};
  ValueReg._Init(&ClassRegistry, ValueClassID, TagList(value, false));
  const uint64_t base[] = {REG_InitFunc,      Fn(reinterpret_cast<const void*>(&TableRegInit)),
                           REG_CleanupFunc,   Fn(reinterpret_cast<const void*>(&TableRegCleanup)),
                           REG_ClassKind,     CK_OperatorBase,
                           REG_ParentClassID, TagPtr(&ThreadedOperator::ClassID),
                           REG_Help,          TagText("A base whose RegInit sets up a table of its own"),
                           0,                 0};
  BaseReg._Init(&ClassRegistry, BaseClassID, TagList(base, false));
  return true;
}();

}  // namespace
