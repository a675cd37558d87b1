/*
 * Holds one source/destination pair of a morph curve and handles its script load and save,
 * interpolation, editing and drawing. The selection, hit, box and frustum tests all use
 * MW_ControlInfo to decide which sides they act on, and a null context reads as the defaults.
 * Move, Rotate, Size, Constrain and Copy act only on selected points.
 */
#include "MW_ControlPoint.h"

#include <algorithm>
#include <cmath>

#include "DrawHost.h"
#include "KFrustum.h"
#include "MW_ControlInfo.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The points the context edits: side 0 below mode 3, side 1 from mode 2 on.
bool Edits(const void* info, int side) { return MW_ControlInfo::Of(info).Manipulate(side); }

}  // namespace

MW_ControlPoint::MW_ControlPoint(const KVector2& source, const KVector2& destination, int type) : type(type) {
  point[0] = source;
  point[1] = destination;
}

MW_ControlPoint::MW_ControlPoint(const MW_ControlPoint& other)
    : KControl(other), type(other.type), index(other.index) {
  point[0] = other.point[0];
  point[1] = other.point[1];
}

MW_ControlPoint::MW_ControlPoint(const Dovado::ScriptVal& table) : KControl(table) {
  const double t = KControlNumber(table, "Type", 0.0);
  // A Type outside the int range reads as 0.
  type = t >= -2147483648.0 && t <= 2147483647.0 ? int(t) : 0;
  point[0] = KVector2(float(KControlNumber(table, "X0", 0.0)), float(KControlNumber(table, "Y0", 0.0)));
  point[1] = KVector2(float(KControlNumber(table, "X1", 0.0)), float(KControlNumber(table, "Y1", 0.0)));
  // A number past float range turns infinite on the way in: no such value reaches a warp.
  for (KVector2& p : point) {
    if (!std::isfinite(p.x)) p.x = 0.0f;
    if (!std::isfinite(p.y)) p.y = 0.0f;
  }
}

void MW_ControlPoint::Save(Dovado::ScriptVal& table) {
  KControl::Save(table);
  table.FindKey("Type") = Dovado::ScriptVal(type);
  table.FindKey("X0") = Dovado::ScriptVal(double(point[0].x));
  table.FindKey("Y0") = Dovado::ScriptVal(double(point[0].y));
  table.FindKey("X1") = Dovado::ScriptVal(double(point[1].x));
  table.FindKey("Y1") = Dovado::ScriptVal(double(point[1].y));
}

KControl* MW_ControlPoint::Copy() { return new MW_ControlPoint(*this); }

KControl* MW_ControlPoint::InterpolateWith(KControl* other, float t) {
  auto* out = new MW_ControlPoint(*this);
  // Interpolating with anything other than a point returns an unchanged copy.
  if (const auto* o = dynamic_cast<MW_ControlPoint*>(other))
    for (int side = 0; side < 2; ++side) out->point[side] = point[side] + (o->point[side] - point[side]) * t;
  return out;
}

bool MW_ControlPoint::HitTest(void* info, KVector2& p, float distance, bool& wasSelected) {
  for (int side = 0; side < 2; ++side) {
    if (!Edits(info, side)) continue;
    // This is a square test of half-width distance. The first edited side that hits decides the
    // result, and wasSelected is only ever set to true.
    if (std::fabs(p.x - point[side].x) <= distance && std::fabs(p.y - point[side].y) <= distance) {
      if (Selected()) wasSelected = true;
      return true;
    }
  }
  return false;
}

bool MW_ControlPoint::InBox(void* info, KVector2& low, KVector2& high) {
  for (int side = 0; side < 2; ++side) {
    if (!Edits(info, side)) continue;
    const KVector2& q = point[side];
    if (low.x <= q.x && q.x <= high.x && low.y <= q.y && q.y <= high.y) return true;
  }
  return false;
}

bool MW_ControlPoint::InFrustum(void* info, KFrustum& frustum) {
  for (int side = 0; side < 2; ++side)
    if (Edits(info, side) && frustum.IsInside(KVector3(point[side].x, point[side].y, 0.0f))) return true;
  return false;
}

void MW_ControlPoint::Move(void* info, KVector2& delta) {
  if (!Selected()) return;
  for (int side = 0; side < 2; ++side)
    if (Edits(info, side)) point[side] += delta;
}

void MW_ControlPoint::Rotate(void* info, KVector2& center, KVector2& amount) {
  if (!Selected()) return;
  const float aspect = MW_ControlInfo::Of(info).aspect;
  // For example, amount (0.5, 0) gives an angle of pi/2, and amount.y counts a tenth as much as
  // amount.x.
  const float angle = (amount.y * 0.1f + amount.x) * kPi;
  KMatrix3 rotation;
  rotation.Rotate(angle);
  for (int side = 0; side < 2; ++side) {
    if (!Edits(info, side)) continue;
    // y is divided by aspect before the rotation and multiplied back afterwards, so the turn is
    // circular on the viewer.
    const KVector3 r = rotation * KVector3(point[side].x - center.x, (point[side].y - center.y) / aspect, 0.0f);
    point[side] = KVector2(center.x + r.x, center.y + r.y * aspect);
  }
}

void MW_ControlPoint::Size(void* info, KVector2& center, KVector2& amount) {
  if (!Selected()) return;
  // For example, amount (0.1, 0) gives a factor of 1.1, and (-1, 0) collapses the points onto
  // center.
  const float factor = amount.y * 0.1f + amount.x + 1.0f;
  for (int side = 0; side < 2; ++side)
    if (Edits(info, side)) point[side] = center + (point[side] - center) * factor;
}

bool MW_ControlPoint::Constrain(void* info, KVector2& delta) {
  if (!Selected()) return false;
  for (int side = 0; side < 2; ++side) {
    if (!Edits(info, side)) continue;
    const KVector2& q = point[side];
    // The clamp is applied in turn for each edited side, so the tightest bound wins. For example,
    // q.x = 0.9 with delta.x = 0.3 gives delta.x = 0.1, which keeps the point within 0..1.
    delta.x = std::max(std::min(delta.x, 1.0f - q.x), -q.x);
    delta.y = std::max(std::min(delta.y, 1.0f - q.y), -q.y);
  }
  return true;
}

// Acts whatever the mode: copying sources onto destinations in mode 4 still copies.
void MW_ControlPoint::Copy(void*, int from, int to) {
  if (!Selected() || from < 0 || from > 1 || to < 0 || to > 1) return;
  point[to] = point[from];
}

void MW_ControlPoint::Draw(void* info, DrawHost* host) {
  if (!host) return;
  const MW_ControlInfo& c = MW_ControlInfo::Of(info);
  const bool selected = Selected();
  // Links are drawn only in modes 1 to 3 with colours on, and only when both link ends name side 0
  // or 1.
  if (c.showLinks && !c.noColors && c.mode >= 1 && c.mode <= 3 && c.linkStart >= 0 && c.linkStart <= 1 &&
      c.linkEnd >= 0 && c.linkEnd <= 1) {
    host->SetColor(selected ? 12 : 13);
    host->Line(point[c.linkStart], point[c.linkEnd]);
  }
  for (int side = 0; side < 2; ++side) {
    if (!c.Show(side)) continue;
    if (!c.noColors) host->SetColor(side == 0 ? (selected ? 6 : 7) : (selected ? 9 : 10));
    const KVector2& q = point[side];
    // Type 2 draws a triangle and type 1 a square, with an extra size-3 square when selected. Type
    // 0 draws a zero-length line, and any other type draws nothing.
    if (type == 2) {
      host->Triangle(q, KVector2(1.0f, 0.0f));
    } else if (type == 1) {
      host->Square(q, 2);
      if (selected) host->Square(q, 3);
    } else if (type == 0) {
      KVector2 same = q;
      host->Line(q, same);
    }
  }
}
