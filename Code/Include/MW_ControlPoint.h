#pragma once
// One source/destination pair of a morph curve. Which of the two points an operation touches
// follows the context's mode: the source below mode 2, both at mode 2, the destination above.
#include "KControl.h"

class MW_ControlPoint : public KControl {
 public:
  // 0 dot, 1 square, 2 triangle.
  int type = 1;
  // point[0] source, point[1] destination.
  KVector2 point[2];
  // Position within the curve, set by MW_Control::SetIndices; not saved.
  int index = 0;

  explicit MW_ControlPoint(int type = 1) : type(type) {}
  MW_ControlPoint(const KVector2& source, const KVector2& destination, int type);
  MW_ControlPoint(const MW_ControlPoint& other);
  // "Flags", "Type", "X0", "Y0", "X1", "Y1"; absent, mistyped or non-finite values read as 0.
  explicit MW_ControlPoint(const Dovado::ScriptVal& table);

  using KControl::Copy;
  using KControl::Deselect;
  using KControl::Select;

  void Save(Dovado::ScriptVal& table) override;
  KControl* Copy() override;
  KControl* InterpolateWith(KControl* other, float t) override;
  bool HitTest(void* info, KVector2& p, float distance, bool& wasSelected) override;
  bool InBox(void* info, KVector2& low, KVector2& high) override;
  bool InFrustum(void* info, KFrustum& frustum) override;
  void Move(void* info, KVector2& delta) override;
  void Rotate(void* info, KVector2& center, KVector2& amount) override;
  void Size(void* info, KVector2& center, KVector2& amount) override;
  bool Constrain(void* info, KVector2& delta) override;
  void Copy(void* info, int from, int to) override;
  void Draw(void* info, DrawHost* host) override;

  KVector2& Source() { return point[0]; }
  KVector2& Destination() { return point[1]; }
};
