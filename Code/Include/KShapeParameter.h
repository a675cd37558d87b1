#pragma once
// The host value that carries one shape group between tools. It owns its group (null allowed)
// and is never changed after creation; copies are deep. Saved settings hold no shapes: a loaded
// composition gets them back when the upstream tool renders again.
#include <Dovado/Parameter.h>

#include "KShapeGroup.h"

class KShapeParameter : public Dovado::Parameter {
 public:
  KShapeGroup* group = nullptr;

  // With copy and a group, holds a deep copy; otherwise takes group itself (null stays null).
  KShapeParameter(KShapeGroup* group, bool copy);
  KShapeParameter(const KShapeParameter& other);
  // The host's factory form, also used when a composition loads: always an empty group,
  // whatever the table holds.
  KShapeParameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KShapeParameter& operator=(const KShapeParameter&) = delete;
  ~KShapeParameter() override;

  uint32_t SizeOf() override { return sizeof(KShapeParameter); }
  // Writes "Version" 1 and "Type" "Shape"; the shapes themselves are not saved.
  bool Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) override;
  Dovado::Parameter* Copy() override;
  // Shapes are never blended between keyframes: null.
  Dovado::Parameter* InterpolateWith(double weight, Dovado::Parameter* other, Dovado::TagList* tags) override;
  Dovado::ID GetDataType() const override;

  // The type's registration: ID "VessikLantry.VX_ShapeParameter", entered while the plug-in loads.
  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
