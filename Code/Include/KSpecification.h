#pragma once
// A warp described by controls: the base of the morph specification. Besides its controls (the
// curves) it keeps the edit history, the number of samples per span of curved curves, and
// whether the image frame is drawn.
#include "KControlList.h"
#include "KHistory.h"

class KEffectWarp;
class MW_Control;

class KSpecification : public KControlList {
 public:
  // -1 here, 0 for a morph specification, 1 for a mesh.
  int specificationType = -1;
  KHistory history;
  int subdivisions = 0;
  bool frame = true;

  KSpecification() = default;
  explicit KSpecification(const Dovado::ScriptVal& table) : KControlList(table) {}

  MW_Control* FirstCurve() const;
  static MW_Control* NextCurve(const MW_Control* c);

  // The curves, then the frame in white when the frame flag is set.
  void Draw(void* info, DrawHost* host) override;

  // New specifications the caller owns.
  virtual KSpecification* SpacialInterpolate(float t1, float t2) = 0;
  // Appends each curve's spatial interpolation to out.
  virtual void SpacialInterpolateList(KSpecification* out, float t1, float t2);
  // Sets the curved flag of every selected curve.
  virtual void SetCurved(bool curved);
  virtual void Apply(KEffectWarp*) {}
  virtual void ApplyHistory(void*, KHistory*) {}
  virtual bool AddItem(void*, KVector2*, int) { return false; }
  virtual bool RemoveItem(void*) { return false; }

  void SetIndices();
  // A new curve of count points at points[0], each recorded as a created curve.
  bool CreateItem(KVector2* points, int count, bool selected);
};
