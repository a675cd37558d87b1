#pragma once
// Shapes drawn with shared styles and a shared matrix. Rendering uses the first of the eight
// style slots; the others travel with the list. matrix collects the inverse of every
// transformation applied to the list's shapes. The list owns its shapes.
#include "KList.h"
#include "KShape.h"
#include "KStyle.h"
#include "KVector.h"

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
};
