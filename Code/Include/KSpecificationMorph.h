#pragma once
// The morph specification: curves of source/destination pairs that the Morph tool warps along,
// edited in the viewer through the morph parameter and its preview control.
#include "KSpecification.h"

class KSpecificationMorph : public KSpecification {
 public:
  // No curves, empty history, no subdivisions, frame on.
  KSpecificationMorph();
  // A saved specification: "Flags" and the curves of "Controls_Specification" by index 1, 2, ...
  explicit KSpecificationMorph(const Dovado::ScriptVal& table);
  // A starting layout: type 1 a grid of single points, type 2 rows of two-point segments; the
  // grid spans 0 to 1 with columns x rows curves.
  KSpecificationMorph(int columns, int rows, int type);

  using KControlList::Copy;
  // "Version" 1, "Flags", "Controls_Specification"; history, subdivisions and frame are not saved.
  void Save(Dovado::ScriptVal& table) override;
  KControl* Copy() override;
  // Curves blended pairwise; the receiver's subdivisions and history; frame off.
  KControl* InterpolateWith(KControl* other, float t) override;
  KSpecification* SpacialInterpolate(float t1, float t2) override;
  void ApplyHistory(void* info, KHistory* history) override;
  bool AddItem(void* info, KVector2* points, int count) override;
  bool RemoveItem(void* info) override;
};
