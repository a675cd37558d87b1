#pragma once
// The basic on-screen controls: a single handle, and a line between two handles. A line made by
// the constructors leaves its end points to their owner; a line made by Copy() owns the two
// points it copied, so that copies of compound controls leave nothing behind.
#include "KControl.h"
#include "KVector.h"

class KControlPoint : public KControl {
 public:
  KVector2 position;
  // 0 dot, 1 square handle, 2 triangle marker.
  unsigned int type = 1;

  explicit KControlPoint(unsigned int type) : type(type) {}
  KControlPoint(KVector2& at, unsigned int type) : position(at), type(type) {}
  KControlPoint(const KControlPoint& other) : KControl(other), position(other.position), type(other.type) {}

  using KControl::Copy;
  KControl* Copy() override { return new KControlPoint(*this); }
  KControl* InterpolateWith(KControl* other, float t) override;
  // A square of half size radius around the point.
  bool HitTest(void* info, KVector2& p, float radius, bool& hitSelected) override;
  bool InBox(void* info, KVector2& low, KVector2& high) override;
  bool InFrustum(void* info, KFrustum& frustum) override;
  void Move(void* info, KVector2& delta) override;
  void Rotate(void* info, KVector2& center, KVector2& amount) override;
  void Size(void* info, KVector2& center, KVector2& amount) override;
  // Keeps a selected point inside [0, 1] by limiting delta.
  bool Constrain(void* info, KVector2& delta) override;
  void Draw(void* info, DrawHost* host) override;
};

class KControlLine : public KControl {
 public:
  KControlPoint* first = nullptr;
  KControlPoint* second = nullptr;

  KControlLine() = default;
  KControlLine(KControlPoint* a, KControlPoint* b) : first(a), second(b) {}
  // The same two points, not owned.
  KControlLine(const KControlLine& other) : KControl(other), first(other.first), second(other.second) {}
  KControlLine& operator=(const KControlLine&) = delete;
  ~KControlLine() override;

  void SetPoints(KControlPoint* a, KControlPoint* b) {
    first = a;
    second = b;
  }
  bool OwnsPoints() const { return owns; }

  using KControl::Copy;
  // A new line on two new points copied from the end points; the line owns them.
  KControl* Copy() override;
  // A new line on the same two points; other and t are not used.
  KControl* InterpolateWith(KControl* other, float t) override;
  // Both end points hit.
  bool HitTest(void* info, KVector2& p, float radius, bool& hitSelected) override;
  bool InBox(void* info, KVector2& low, KVector2& high) override;
  bool InFrustum(void* info, KFrustum& frustum) override;
  // The end points move as controls of their own.
  void Move(void*, KVector2&) override {}
  void Rotate(void*, KVector2&, KVector2&) override {}
  void Size(void*, KVector2&, KVector2&) override {}
  bool Constrain(void* info, KVector2& delta) override;
  void Draw(void* info, DrawHost* host) override;

 private:
  bool owns = false;
};
