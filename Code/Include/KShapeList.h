#pragma once
// Shapes drawn with shared styles and a shared matrix. Rendering uses the first of the eight
// style slots; the others travel with the list. matrix collects the inverse of every
// transformation applied to the list's shapes. The list owns its shapes.
#include "KList.h"
#include "KShapeEffectData.h"
#include "KShape.h"
#include "KStyle.h"
#include "KVector.h"

class KImage;
class KShapeEffectOutlineData;
class KShapeRenderData;

class KShapeList : public KList {
 public:
  static constexpr int kStyleCount = 8;

  KStyle styles[kStyleCount];
  KMatrix4 matrix;

  // Empty, with from's styles and matrix (defaults and the identity for null).
  explicit KShapeList(const KShapeList* from = nullptr);

  KShape* GetFirst() const { return static_cast<KShape*>(first); }
  KShapeList* CopyOf() const;
  // Appends a copy of every shape of other.
  void Merge(const KShapeList* other);
  void SetStyle(const KStyle& style);
  void Transform(const KMatrix4& m);
  bool Inside(const KVector2& p) const;
  float LengthTotal() const;
  // Draws every shape into the image with the first style: its fill (closed shapes, or all
  // when the data forces open ones), then its pen outline, each merged over the pixels. Stops
  // at the first fill or outline that cannot be scan-converted and gives its status.
  ShapeTableStatus Render(KImage* image, const KShapeRenderData& data) const;

  // Traces one channel of image into one new shape of closed curves, in units of the image
  // width; with flatten set, every shape of the list is flattened afterwards.
  void Trace(KImage* image, int channel, float threshold, bool flatten, int steps);

  // The shape operations shape by shape; each result has this list's styles and matrix.
  KShapeList* FlattenOf(int steps) const;
  KShapeList* DashDotOf(const KShapeEffectDashDotData& data) const;
  KShapeList* KillOf(const KShapeEffectKillData& data) const;
  KShapeList* OffsetStartOf(float start) const;
  KShapeList* ResampleOf(const KShapeEffectResampleData& data) const;
  KShapeList* SmoothOf(float smooth, float curvature) const;
  KShapeList* WriteOnOf(const KShapeEffectWriteOnData& data) const;
  KShapeList* ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const;
  KShapeList* CloseOpenOf(int mode) const;
  KShapeList* DuplicateOf(const KShapeEffectDuplicateData& data) const;
  KShapeList* BooleanOf(const KShapeEffectBooleanData& data) const;
  KShapeList* OffsetOf(const KShapeEffectOffsetData& data) const;
  KShapeList* ReplicateOf(const KShapeEffectReplicateData& data) const;
  KShapeList* OutlineOf(const KShapeEffectOutlineData& data) const;
  KShapeList* TriangulateOf(const KShapeEffectTriangulateData& data) const;
};
