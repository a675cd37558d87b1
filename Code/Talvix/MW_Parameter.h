#pragma once
// The host value that carries a morph specification between the Morph tool, its saved settings,
// its keyframes and the viewer control that edits it. Every edit makes a new value (the *Of
// operations), so that edits reach the host as ordinary, undoable value changes.
#include <Dovado/Parameter.h>

#include "KSpecification.h"

class MW_Parameter : public Dovado::Parameter {
 public:
  // Owned; a morph specification (or, for kind 1, a mesh once that exists).
  KSpecification* specification = nullptr;

  // Kind 1 makes a mesh specification of a rows and b columns; any other kind a morph
  // specification of a x b single points.
  MW_Parameter(int kind, int a, int b);
  MW_Parameter(const MW_Parameter& other);
  // Keeps a copy of spec when copy is true, else takes spec over.
  MW_Parameter(KSpecification* spec, bool copy);
  // The host's creation and loading form: a nil table gives the 2 x 2 starting layout, any other
  // value the specification it holds.
  MW_Parameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  MW_Parameter& operator=(const MW_Parameter&) = delete;
  ~MW_Parameter() override;

  uint32_t SizeOf() override { return sizeof(MW_Parameter); }
  // "Version" 1, "Type" "Morph", then the specification's own keys.
  bool Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) override;
  Dovado::Parameter* Copy() override;
  // Lies 1 - weight of the way from this value to other.
  Dovado::Parameter* InterpolateWith(double weight, Dovado::Parameter* other, Dovado::TagList* tags) override;
  Dovado::ID GetDataType() const override;

  virtual bool HitTest(void* info, KVector2& p, float distance, bool& wasSelected);
  // Unless the context is additive, a click that does not land on a selected control first
  // deselects everything.
  virtual bool Select(void* info, KVector2& p, float distance);
  virtual bool Select(void* info, KVector2& low, KVector2& high);
  // New values (one reference for the caller) with the edit applied; this one is unchanged.
  virtual MW_Parameter* MoveOf(void* info, KVector2& delta);
  virtual MW_Parameter* RotateOf(void* info, KVector2& center, KVector2& amount);
  virtual MW_Parameter* SizeOf(void* info, KVector2& center, KVector2& amount);
  virtual MW_Parameter* CopyOf(void* info, int from, int to);
  virtual MW_Parameter* CurvedOf(void* info, bool curved);
  virtual MW_Parameter* AddItemOf(void* info, KVector2& p);
  virtual MW_Parameter* DeleteOf(void* info);
  virtual MW_Parameter* HistoryApplyOf(void* info, MW_Parameter* other);

  // The type's registration: ID "VessikLantry.VX_MorphParameter".
  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 private:
  template <class Edit>
  MW_Parameter* EditedCopy(Edit&& edit);
};
