#pragma once
// The host value that carries one data set between tools. It owns its data set (null allowed)
// and is never changed after creation; copies are deep. Saved settings hold no data: a loaded
// composition gets its data back when the upstream tool renders again.
#include <Dovado/Parameter.h>

#include "KData.h"

class KDataParameter : public Dovado::Parameter {
 public:
  KData* data = nullptr;

  // With copy and a data set, holds a deep copy; otherwise takes data itself (null stays null).
  KDataParameter(KData* data, bool copy);
  KDataParameter(const KDataParameter& other);
  // The host's factory form, also used when a composition loads: always an empty data set,
  // whatever the table holds.
  KDataParameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataParameter& operator=(const KDataParameter&) = delete;
  ~KDataParameter() override;

  uint32_t SizeOf() override { return sizeof(KDataParameter); }
  void Use() const override;
  void Recycle() const override;
  // Writes "Version" 1 and "Type" "Data"; the data set itself is not saved.
  bool Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) override;
  Dovado::Parameter* Copy() override;
  // Data sets are never blended between keyframes: null.
  Dovado::Parameter* InterpolateWith(double weight, Dovado::Parameter* other, Dovado::TagList* tags) override;
  Dovado::ID GetDataType() const override;

  // The type's registration: ID "VessikLantry.VX_DataParameter", entered while the plug-in loads.
  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
