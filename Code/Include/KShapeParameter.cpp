/*
 * Implements the parameter's constructors, saving and copying, and enters the type into the host's
 * catalogue while the plug-in initialises. The object owns its group: the destructor deletes it,
 * and every copy made through the copy constructor gets its own group from CopyOf. The factory
 * function builds objects through the table-form constructor. The catalogue entry is created from
 * ClassID, the script info and Reg, so those statics must already exist when the entry is made.
 */
#include "KShapeParameter.h"

#include "KCore.h"
#include "KRegistration.h"

namespace {

constexpr Dovado::ID kShapeType{"VessikLantry.VX_ShapeParameter"};

}  // namespace

// When copy is false, the parameter takes ownership of source and deletes it later, so the caller
// must not free it.
KShapeParameter::KShapeParameter(KShapeGroup* source, bool copy)
    : group(copy && source ? source->CopyOf() : source) {
  // The type's entry exists once the catalogue has registered it; until then the object still
  // reports its data type through GetDataType.
  SetRegistry(Dovado::ClassRegistry.Find(kShapeType));
}

KShapeParameter::KShapeParameter(const KShapeParameter& other)
    : Dovado::Parameter(other), group(other.group ? other.group->CopyOf() : nullptr) {
  // The base copy may already carry the source's registry entry; the lookup is needed only when it
  // does not.
  if (!GetRegistry()) SetRegistry(Dovado::ClassRegistry.Find(kShapeType));
}

KShapeParameter::KShapeParameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                 const Dovado::TagList& tags)
    : Dovado::Parameter(reg, table, tags), group(new KShapeGroup()) {}

KShapeParameter::~KShapeParameter() { KSAFE_DELETE(group); }

bool KShapeParameter::Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) {
  // These keys are written before the base class saves, so the base class works on a table that
  // already holds them.
  table.FindKey("Version") = Dovado::ScriptVal(1u);
  table.FindKey("Type") = Dovado::ScriptVal("Shape");
  return Dovado::Parameter::Save(table, tags);
}

Dovado::Parameter* KShapeParameter::Copy() { return new KShapeParameter(*this); }

// The weight and the other parameter are ignored.
Dovado::Parameter* KShapeParameter::InterpolateWith(double, Dovado::Parameter*, Dovado::TagList*) { return nullptr; }

Dovado::ID KShapeParameter::GetDataType() const { return kShapeType; }

// ---- Registration ----

namespace {

Dovado::Object* KShapeParameter_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                        const Dovado::TagList& tags) {
  return KNewObject<KShapeParameter>(reg, table, tags);
}

}  // namespace

// Statics in one file are initialised in the order they are defined, so ClassID has to come before
// the script info that reads its text.
Dovado::ID KShapeParameter::ClassID(kShapeType.Text(), true);
static Dovado::ScriptInfoT<KShapeParameter> __ScriptInfo_KShapeParameter(1, KShapeParameter::ClassID.Text(), "",
                                                                         "");
Dovado::Registry KShapeParameter::Reg;
// The flag only makes the entry happen during static initialisation; nothing else reads it.
static const bool s_KShapeParameterEntered =
    KEnterParameterType(KShapeParameter::Reg, KShapeParameter::ClassID, __ScriptInfo_KShapeParameter, typeid(KShapeParameter), "KShapeParameter",
                        &KShapeParameter_newfunc);
