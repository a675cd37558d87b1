/*
 * Wraps a KData set as a Dovado parameter object so that data can pass between tools. The object
 * owns its KData and deletes it on destruction. Copying the parameter copies the data, and the
 * script constructor starts from an empty set. The type registers itself with the catalogue during
 * static initialisation, and the constructors look the registry entry up by the same type ID.
 * Saving writes a version and a type tag before the base class's own fields.
 */
#include "KDataParameter.h"

#include "KCore.h"
#include "KRegistration.h"

namespace {

constexpr Dovado::ID kDataType{"VessikLantry.VX_DataParameter"};

}  // namespace

// With copy false the parameter takes ownership of source and deletes it later; with copy true the
// caller keeps source. A null source stays null.
KDataParameter::KDataParameter(KData* source, bool copy) : data(copy && source ? source->CopyOf() : source) {
  // The type's entry exists once the catalogue has registered it; until then the object still
  // reports its data type through GetDataType.
  SetRegistry(Dovado::ClassRegistry.Find(kDataType));
}

KDataParameter::KDataParameter(const KDataParameter& other)
    : Dovado::Parameter(other), data(other.data ? other.data->CopyOf() : nullptr) {
  // The copied registry is kept; the lookup runs only when the original had none.
  if (!GetRegistry()) SetRegistry(Dovado::ClassRegistry.Find(kDataType));
}

KDataParameter::KDataParameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                               const Dovado::TagList& tags)
    : Dovado::Parameter(reg, table, tags), data(new KData(0)) {}

KDataParameter::~KDataParameter() { KSAFE_DELETE(data); }

void KDataParameter::Use() const { Dovado::Parameter::Use(); }

void KDataParameter::Recycle() const { Dovado::Parameter::Recycle(); }

bool KDataParameter::Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) {
  // Version 1 and the Data type tag are written before the base class saves its own fields.
  table.FindKey("Version") = Dovado::ScriptVal(1u);
  table.FindKey("Type") = Dovado::ScriptVal("Data");
  return Dovado::Parameter::Save(table, tags);
}

Dovado::Parameter* KDataParameter::Copy() { return new KDataParameter(*this); }

// Returns nullptr: data parameters have no interpolated value.
Dovado::Parameter* KDataParameter::InterpolateWith(double, Dovado::Parameter*, Dovado::TagList*) { return nullptr; }

Dovado::ID KDataParameter::GetDataType() const { return kDataType; }

// ---- Registration ----

namespace {

// Factory the catalogue calls to create the parameter from a script table and tags.
Dovado::Object* KDataParameter_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                       const Dovado::TagList& tags) {
  return KNewObject<KDataParameter>(reg, table, tags);
}

}  // namespace

Dovado::ID KDataParameter::ClassID(kDataType.Text(), true);
static Dovado::ScriptInfoT<KDataParameter> __ScriptInfo_KDataParameter(1, KDataParameter::ClassID.Text(), "",
                                                                       "");
Dovado::Registry KDataParameter::Reg;
// Runs at static initialisation and enters the type, its script info and its factory into the
// catalogue under ClassID.
static const bool s_KDataParameterEntered =
    KEnterParameterType(KDataParameter::Reg, KDataParameter::ClassID, __ScriptInfo_KDataParameter, typeid(KDataParameter), "KDataParameter",
                        &KDataParameter_newfunc);
