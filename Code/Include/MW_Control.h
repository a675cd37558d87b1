#pragma once
// One morph curve: a chain of source/destination pairs, drawn and warped as a Catmull-Rom curve
// when curved and at least three points long, else as straight spans. SetWarpData turns it into
// the warp segments the field and radial warps read.
#include "KControlList.h"
#include "MW_ControlPoint.h"
#include "MW_WarpData.h"

class MW_Control : public KControlList {
 public:
  bool curved = true;
  // Position within the specification, set by KSpecification::SetIndices.
  int index = 0;
  // Owned; null until SetWarpData.
  KList* warpData = nullptr;

  MW_Control() = default;
  MW_Control(const MW_Control& other);
  // "Flags", "Curved" (true unless a boolean says otherwise), then the point tables of
  // "Controls_Morph" by index 1, 2, ...; entries that are not tables are skipped.
  explicit MW_Control(const Dovado::ScriptVal& table);
  ~MW_Control() override;

  MW_ControlPoint* FirstPoint() const { return static_cast<MW_ControlPoint*>(first); }
  MW_ControlPoint* LastPoint() const { return static_cast<MW_ControlPoint*>(last); }
  static MW_ControlPoint* NextPoint(const MW_ControlPoint* p) { return static_cast<MW_ControlPoint*>(p->next); }
  MW_WarpData* FirstSegment() const { return warpData ? static_cast<MW_WarpData*>(warpData->first) : nullptr; }
  static MW_WarpData* NextSegment(const MW_WarpData* s) { return static_cast<MW_WarpData*>(s->next); }

  using KControlList::Copy;
  // "Flags", "Curved", "Controls_Morph".
  void Save(Dovado::ScriptVal& table) override;
  // Points, flags and curved; not the segments.
  KControl* Copy() override;
  KControl* InterpolateWith(KControl* other, float t) override;
  void Draw(void* info, DrawHost* host) override;

  // A new curve whose pairs lie t0 and t1 of the way from each source to its destination.
  virtual MW_Control* SpacialInterpolateList(float t0, float t1);
  virtual void SetCurved(bool b) { curved = b; }
  // True when every point is selected (an empty curve too).
  virtual bool AllSelected(void* info);
  // Removes and deletes every selected point.
  virtual bool RemoveItem(void* info);

  void SetIndices();
  // Appends a square pair with both points at p.
  void AddPoint(const KVector2& p, bool select);
  // Rebuilds the warp segments; y is divided by aspect, curved spans get samples (at least 1)
  // segments each.
  void SetWarpData(int samples, float aspect);
};
