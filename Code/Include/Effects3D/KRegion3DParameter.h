#pragma once
// The host value that carries one soft 3-D region between tools. It owns its region (null
// allowed), which is never changed after it was handed to the host; copies are deep. Saved
// settings hold no region: a loaded composition holds a region that contains every point until
// the producing tool renders again.
#include <Dovado/Parameter.h>

#include <atomic>
#include <cstdint>

#include "Effects3D/KRegion3D.h"

class KRegion3DParameter : public Dovado::Parameter {
 public:
  KRegion3D* region = nullptr;

  // With copy and a region, holds a deep copy; otherwise takes region itself (null stays null).
  KRegion3DParameter(KRegion3D* region, bool copy);
  KRegion3DParameter(const KRegion3DParameter& other);
  // The host's factory form, also used when a composition loads: always a new region of type 0,
  // whatever the table holds.
  KRegion3DParameter(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KRegion3DParameter& operator=(const KRegion3DParameter&) = delete;
  ~KRegion3DParameter() override;

  uint32_t SizeOf() override { return sizeof(KRegion3DParameter); }
  // Each use of the parameter also holds a use of the region's image, when it has one; each
  // Recycle gives one back.
  void Use() const override;
  void Recycle() const override;
  // Writes "Version" 1 and "Type" "Region3D"; the region itself is not saved.
  bool Save(Dovado::ScriptVal& table, const Dovado::TagList& tags) override;
  Dovado::Parameter* Copy() override;
  // Regions are never blended between keyframes: null.
  Dovado::Parameter* InterpolateWith(double weight, Dovado::Parameter* other, Dovado::TagList* tags) override;
  Dovado::ID GetDataType() const override;

  // The type's registration: ID "VessikLantry.VX_Region3DParameter", entered while the plug-in loads.
  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 private:
  bool GiveBackImageUse() const;

  mutable std::atomic<int32_t> imageUses{0};
};
