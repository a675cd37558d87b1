/*
 * Implements the morph parameter value. It owns one KSpecification, copies it deeply on copy,
 * saves it with a version and a type tag, blends two values for keyframes, and passes hit tests
 * and selection on to it. Every edit goes through EditedCopy: it copies the whole value, runs a
 * lambda on the copy's specification, and returns the copy, leaving this value as it was. Values
 * built here look up their registry by the morph type ID, while host-made ones are handed it. The
 * static objects at the end register the type so that lookup can find it.
 */
#include "MW_Parameter.h"

#include <memory>

#include "KCore.h"
#include "KMemory.h"
#include "KRegistration.h"
#include "KSpecificationMesh.h"
#include "KSpecificationMorph.h"
#include "MW_ControlInfo.h"

namespace {

constexpr Dovado::ID kMorphType{"VessikLantry.VX_MorphParameter"};

// Values made by the plug-in itself find the type's entry once the plug-in has registered it.
void FindRegistry(MW_Parameter& p) {
  // Leaves an existing registry alone; otherwise it takes whatever the class registry holds for
  // the morph type at that moment.
  if (!p.GetRegistry()) p.SetRegistry(Dovado::ClassRegistry.Find(kMorphType));
}

}  // namespace

MW_Parameter::MW_Parameter(int kind, int a, int b) {
  // Kind 1 is a mesh of a rows and b columns; any other kind the morph layout of single points.
  if (kind == 1)
    specification = new KSpecificationMesh(a, b);
  else
    specification = new KSpecificationMorph(a, b, 1);
  FindRegistry(*this);
}

MW_Parameter::MW_Parameter(const MW_Parameter& other)
    : Dovado::Parameter(other),
      specification(other.specification ? static_cast<KSpecification*>(other.specification->Copy()) : nullptr) {
  FindRegistry(*this);
}

MW_Parameter::MW_Parameter(KSpecification* spec, bool copy)
    : specification(copy && spec ? static_cast<KSpecification*>(spec->Copy()) : spec) {
  FindRegistry(*this);
}

MW_Parameter::MW_Parameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)
    : Dovado::Parameter(reg, table, tags),
      specification(table.IsNil() ? new KSpecificationMorph(2, 2, 1) : new KSpecificationMorph(table)) {}

MW_Parameter::~MW_Parameter() { KSAFE_DELETE(specification); }

bool MW_Parameter::Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) {
  table.FindKey("Version") = Dovado::ScriptVal(1);
  table.FindKey("Type") = Dovado::ScriptVal("Morph");
  if (specification) specification->Save(table);
  // The base's keys are added last, after the morph-specific ones.
  return Dovado::Parameter::Save(table, tags);
}

Dovado::Parameter* MW_Parameter::Copy() { return new MW_Parameter(*this); }

Dovado::Parameter* MW_Parameter::InterpolateWith(double weight, Dovado::Parameter* other, Dovado::TagList*) {
  auto* o = dynamic_cast<MW_Parameter*>(other);
  // Gives null when other is not a morph parameter or either side lacks a specification.
  if (!specification || !o || !o->specification) return nullptr;
  // The specification receives 1 - weight: for a weight of 0.25 it is passed 0.75.
  std::unique_ptr<KSpecification> blended(
      static_cast<KSpecification*>(specification->InterpolateWith(o->specification, float(1.0 - weight))));
  // The host allocator answers null when memory is short, which must not pass for a type that
  // does not interpolate (the host would hold the earlier key).
  auto* mixed = KNeedMemory(new MW_Parameter(blended.get(), false));
  // Ownership moves to the new value only once it has been built; until then unique_ptr frees the
  // blend if an exception leaves this scope.
  blended.release();
  return mixed;
}

Dovado::ID MW_Parameter::GetDataType() const { return kMorphType; }

bool MW_Parameter::HitTest(void* info, KVector2& p, float distance, bool& wasSelected) {
  return specification && specification->HitTest(info, p, distance, wasSelected);
}

bool MW_Parameter::Select(void* info, KVector2& p, float distance) {
  if (!specification) return false;
  // A non-additive click deselects everything unless it lands on a control that is already
  // selected, so clicking inside a selection keeps it for dragging.
  if (!MW_ControlInfo::Of(info).additive) {
    bool wasSelected = false;
    const bool hit = specification->HitTest(info, p, distance, wasSelected);
    if (!hit || !wasSelected) specification->Deselect(info);
  }
  return specification->Select(info, p, distance);
}

bool MW_Parameter::Select(void* info, KVector2& low, KVector2& high) {
  if (!specification) return false;
  // A box selection starts from nothing unless the context is additive.
  if (!MW_ControlInfo::Of(info).additive) specification->Deselect(info);
  return specification->Select(info, low, high);
}

template <class Edit>
MW_Parameter* MW_Parameter::EditedCopy(Edit&& edit) {
  // The host allocator answers null when memory is short: the edit fails then, rather than
  // passing for one that changed nothing.
  auto* out = KNeedMemory(new MW_Parameter(*this));
  try {
    // A copy without a specification comes back unedited.
    if (out->specification) edit(*out->specification);
  } catch (...) {
    // The copy's reference is given back before rethrowing, so a failed edit leaves no value
    // behind.
    out->Recycle();
    throw;
  }
  return out;
}

MW_Parameter* MW_Parameter::MoveOf(void* info, KVector2& delta) {
  return EditedCopy([&](KSpecification& s) { s.Move(info, delta); });
}

MW_Parameter* MW_Parameter::RotateOf(void* info, KVector2& center, KVector2& amount) {
  return EditedCopy([&](KSpecification& s) { s.Rotate(info, center, amount); });
}

MW_Parameter* MW_Parameter::SizeOf(void* info, KVector2& center, KVector2& amount) {
  return EditedCopy([&](KSpecification& s) { s.Size(info, center, amount); });
}

MW_Parameter* MW_Parameter::CopyOf(void* info, int from, int to) {
  // from and to are passed straight to the specification; the control uses 0 to 1 and 1 to 0.
  return EditedCopy([&](KSpecification& s) { s.Copy(info, from, to); });
}

MW_Parameter* MW_Parameter::CurvedOf(void*, bool curved) {
  return EditedCopy([&](KSpecification& s) { s.SetCurved(curved); });
}

MW_Parameter* MW_Parameter::AddItemOf(void* info, KVector2& p) {
  return EditedCopy([&](KSpecification& s) { s.AddItem(info, &p, 1); });
}

MW_Parameter* MW_Parameter::DeleteOf(void* info) {
  return EditedCopy([&](KSpecification& s) { s.RemoveItem(info); });
}

MW_Parameter* MW_Parameter::HistoryApplyOf(void* info, MW_Parameter* other) {
  return EditedCopy([&](KSpecification& s) {
    // A null other, or one without a specification, gives an unchanged copy.
    if (other && other->specification) s.ApplyHistory(info, &other->specification->history);
  });
}

// ---- Registration ----

namespace {

Dovado::Object* MW_Parameter_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                     const Dovado::TagList& tags) {
  return KNewObject<MW_Parameter>(reg, table, tags);
}

}  // namespace

// Built from kMorphType's text, so the registered ID and GetDataType always agree.
Dovado::ID MW_Parameter::ClassID(kMorphType.Text(), true);
static Dovado::ScriptInfoT<MW_Parameter> __ScriptInfo_MW_Parameter(1, MW_Parameter::ClassID.Text(), "", "");
Dovado::Registry MW_Parameter::Reg;
// Runs at static initialisation, after ClassID, the script info and Reg above; once it has run,
// FindRegistry can find the entry.
static const bool s_MW_ParameterEntered = KEnterParameterType(MW_Parameter::Reg, MW_Parameter::ClassID,
                                                              __ScriptInfo_MW_Parameter, typeid(MW_Parameter),
                                                              "MW_Parameter", &MW_Parameter_newfunc);
