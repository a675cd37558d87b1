#pragma once
// The shape value a tool input or output carries: shape lists in the order they were added. The
// group owns its lists; adding a list without copying hands it over, even when memory runs out
// while the group takes it (the list is freed then).
#include <cstdint>
#include <vector>

#include "KShape.h"
#include "KShapeEffectData.h"
#include "KShapeList.h"
#include "KStyle.h"
#include "KVector.h"

class KShapeEffectOutlineData;
class KImage;
class KShapeRenderData;

class KShapeGroup {
 public:
  std::vector<KShapeList*> lists;

  KShapeGroup() = default;
  // A deep copy.
  KShapeGroup(const KShapeGroup& other);
  // One list: list itself, or its copy. A null list gives an empty group.
  KShapeGroup(KShapeList* list, bool copy);
  // One new default list holding shape itself, or its copy.
  KShapeGroup(KShape* shape, bool copy);
  KShapeGroup& operator=(const KShapeGroup&) = delete;
  ~KShapeGroup();

  // Null is ignored.
  void Add(KShapeList* list, bool copy);
  // Appends a copy of every list of other.
  void Add(const KShapeGroup& other);
  int GetCount() const { return int(lists.size()); }
  // Null outside 0 .. GetCount() - 1.
  KShapeList* Get(int i) const;

  KShapeGroup* CopyOf() const;
  void Transform(const KMatrix4& m);
  void SetStyle(const KStyle& style);
  bool Inside(const KVector2& p) const;
  float LengthTotal() const;
  // Renders the lists in order. Shapes are drawn where they are: x in image widths from the
  // first pixel's corner, y in image widths scaled by the pixel aspect. Stops at the first
  // shape that cannot be scan-converted and gives its status (see KShapeList::Render).
  ShapeTableStatus Render(KImage* image, const KShapeRenderData& data) const;

  // The shape operations list by list.
  KShapeGroup* FlattenOf(int steps) const;
  KShapeGroup* DashDotOf(const KShapeEffectDashDotData& data) const;
  KShapeGroup* KillOf(const KShapeEffectKillData& data) const;
  KShapeGroup* OffsetStartOf(float start) const;
  KShapeGroup* ResampleOf(const KShapeEffectResampleData& data) const;
  KShapeGroup* SmoothOf(float smooth, float curvature) const;
  // The points SmoothOf gives, counted without making them.
  int64_t SmoothCount() const;
  // Shifts (and wraps) the range, then spreads it over the lists.
  KShapeGroup* WriteOnOf(const KShapeEffectWriteOnData& data) const;
  KShapeGroup* ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const;
  KShapeGroup* CloseOpenOf(int mode) const;
  KShapeGroup* DuplicateOf(const KShapeEffectDuplicateData& data) const;
  // Every subject shape is combined with the whole clip group of the record.
  KShapeGroup* BooleanOf(const KShapeEffectBooleanData& data) const;
  KShapeGroup* OffsetOf(const KShapeEffectOffsetData& data) const;
  KShapeGroup* ReplicateOf(const KShapeEffectReplicateData& data) const;
  KShapeGroup* OutlineOf(const KShapeEffectOutlineData& data) const;
  KShapeGroup* TriangulateOf(const KShapeEffectTriangulateData& data) const;
};
