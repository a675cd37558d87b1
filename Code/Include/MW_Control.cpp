/*
 * Keeps one morph curve as a list of source/destination control points, with script load and save,
 * copying and interpolation. SetWarpData rebuilds an owned list of warp segments, either from
 * straight spans or from spline samples of both sides. Draw outlines the two sides in the same way
 * and then lets the base list draw the points.
 */
#include "MW_Control.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DrawHost.h"
#include "KCore.h"
#include "KSpline.h"
#include "MW_ControlInfo.h"

namespace {

// A curve's points on one side as spline control points, y divided by aspect; sampled with
// samples per span.
std::vector<KVector2> SplineSamples(const MW_Control& curve, int side, int samples, float aspect) {
  // The spline gets one control point per curve point, with y scaled by 1 / aspect.
  KSpline spline(curve.Count(), samples);
  int i = 0;
  for (MW_ControlPoint* p = curve.FirstPoint(); p; p = MW_Control::NextPoint(p), ++i)
    spline.SetCtrlPoint(i, p->point[side].x, p->point[side].y / aspect);
  spline.Sample();
  KVector2* points = nullptr;
  int n = 0;
  spline.Samples(&points, &n);
  return std::vector<KVector2>(points, points + n);
}

}  // namespace

// Only the points, flags and curved are copied. warpData starts null and index starts at 0.
MW_Control::MW_Control(const MW_Control& other) : KControlList(), curved(other.curved) {
  flags = other.flags;
  other.CopyList(this);
}

MW_Control::MW_Control(const Dovado::ScriptVal& table) : KControlList(table) {
  if (!table.IsTable()) return;
  const Dovado::ScriptVal& c = table.FindKey("Curved");
  if (c.IsBool()) curved = c.GetBool(true);
  const Dovado::ScriptVal& points = table.FindKey("Controls_Morph");
  if (!points.IsTable()) return;
  const int n = points.Size();
  for (int i = 1; i <= n; ++i) {
    const Dovado::ScriptVal& entry = points.FindKey(int64_t(i));
    if (entry.IsTable()) AddLast(new MW_ControlPoint(entry));
  }
}

MW_Control::~MW_Control() { KSAFE_DELETE(warpData); }

void MW_Control::Save(Dovado::ScriptVal& table) {
  KControl::Save(table);
  table.FindKey("Curved") = Dovado::ScriptVal(curved);
  Dovado::ScriptVal points = Dovado::ScriptVal::NewTable();
  int i = 1;
  for (MW_ControlPoint* p = FirstPoint(); p; p = NextPoint(p)) p->Save(points.FindKey(int64_t(i++)));
  table.FindKey("Controls_Morph") = std::move(points);
}

KControl* MW_Control::Copy() { return new MW_Control(*this); }

KControl* MW_Control::InterpolateWith(KControl* other, float t) {
  auto out = std::make_unique<MW_Control>();  // held: memory running out frees it
  out->flags = flags;
  auto* o = dynamic_cast<MW_Control*>(other);
  // The result is curved if either input is.
  out->curved = curved || (o && o->curved);
  InterpolateList(out.get(), o, t);
  return out.release();
}

MW_Control* MW_Control::SpacialInterpolateList(float t0, float t1) {
  auto out = std::make_unique<MW_Control>();  // held: memory running out frees it
  out->curved = curved;
  for (MW_ControlPoint* p = FirstPoint(); p; p = NextPoint(p)) {
    const KVector2 s = p->point[0], span = p->point[1] - p->point[0];
    // For example, t0 = 0 and t1 = 1 give the same pairs again, while t0 = t1 = 0.5 puts both
    // points at the midpoint.
    out->AddLast(new MW_ControlPoint(s + span * t0, s + span * t1, 1));
  }
  return out.release();
}

bool MW_Control::AllSelected(void*) {
  for (MW_ControlPoint* p = FirstPoint(); p; p = NextPoint(p))
    if (!p->Selected()) return false;
  return true;
}

bool MW_Control::RemoveItem(void*) {
  // Indices are renumbered before removal, so the survivors keep the numbers they had before the
  // delete.
  SetIndices();
  for (MW_ControlPoint* p = FirstPoint(); p;) {
    // The successor is fetched before p may be deleted.
    MW_ControlPoint* next = NextPoint(p);
    if (p->Selected()) delete static_cast<MW_ControlPoint*>(RemoveNode(p));
    p = next;
  }
  return true;
}

void MW_Control::SetIndices() {
  int i = 0;
  for (MW_ControlPoint* p = FirstPoint(); p; p = NextPoint(p)) p->index = i++;
}

void MW_Control::AddPoint(const KVector2& p, bool select) {
  auto* point = new MW_ControlPoint(p, p, 1);
  if (select) point->KControl::Select(nullptr);
  AddLast(point);
}

void MW_Control::SetWarpData(int samples, float aspect) {
  KSAFE_DELETE(warpData);
  // A fresh list is made even for an empty curve, so that warpData is non-null after any call.
  warpData = new KList();
  // A zero, negative, NaN or infinite aspect becomes 1.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  const int n = Count();
  if (n == 0) return;
  auto warp = [aspect](const KVector2& v) { return KVector2(v.x, v.y / aspect); };
  if (n == 1) {
    const MW_ControlPoint* p = FirstPoint();
    const KVector2 s = warp(p->point[0]), d = warp(p->point[1]);
    // A single pair gives one degenerate segment whose two ends coincide.
    warpData->AddLast(new MW_WarpData(s, s, d, d));
    return;
  }
  float total = 0.0f;
  auto add = [&](const KVector2& a, const KVector2& b, const KVector2& c, const KVector2& e) {
    auto* segment = new MW_WarpData(a, b, c, e);
    total += segment->length;
    warpData->AddLast(segment);
  };
  // Two points, or a straight curve, give n - 1 segments, one for each neighbouring pair.
  if (n == 2 || !curved) {
    for (MW_ControlPoint *p = FirstPoint(), *q = NextPoint(p); q; p = q, q = NextPoint(q))
      add(warp(p->point[0]), warp(q->point[0]), warp(p->point[1]), warp(q->point[1]));
  } else {
    // A count typed below the slider's soft lower end still gives every span one segment.
    const int perSpan = std::max(samples, 1);
    const std::vector<KVector2> s = SplineSamples(*this, 0, perSpan, aspect);
    const std::vector<KVector2> d = SplineSamples(*this, 1, perSpan, aspect);
    // Source and destination samples are paired by index, up to the shorter of the two lists.
    for (size_t i = 1; i < s.size() && i < d.size(); ++i) add(s[i - 1], s[i], d[i - 1], d[i]);
  }
  // Weights are divided by the summed segment lengths. If all lengths are 0, the weights are left
  // as they are.
  if (total > 0.0f)
    for (MW_WarpData* w = FirstSegment(); w; w = NextSegment(w)) w->weight /= total;
}

void MW_Control::Draw(void* info, DrawHost* host) {
  if (!host) return;
  const MW_ControlInfo& c = MW_ControlInfo::Of(info);
  const int n = Count();
  // A two-point curve is drawn straight even when curved is set. Colours 6 and 9 mark spans with
  // both ends selected.
  if (n == 2 || (n >= 2 && !curved)) {
    for (MW_ControlPoint *p = FirstPoint(), *q = NextPoint(p); q; p = q, q = NextPoint(q)) {
      const bool selected = p->Selected() && q->Selected();
      if (!c.noColors) host->SetColor(selected ? 6 : 7);
      if (c.mode < 4) host->Line(p->point[0], q->point[0]);
      if (!c.noColors) host->SetColor(selected ? 9 : 10);
      if (c.mode > 0) host->Line(p->point[1], q->point[1]);
    }
  } else if (n >= 3) {
    const int samples = std::max(c.samples, 1);
    for (int side = 0; side < 2; ++side) {
      if (!c.Show(side)) continue;
      if (!c.noColors) host->SetColor(side == 0 ? 7 : 10);
      // The outline uses aspect 1, so it is drawn in stored coordinates rather than warp
      // coordinates.
      const std::vector<KVector2> s = SplineSamples(*this, side, samples, 1.0f);
      if (s.empty()) continue;
      host->MoveTo(s[0]);
      for (size_t i = 1; i < s.size(); ++i) host->LineTo(s[i]);
    }
  }
  KControlList::Draw(info, host);
}
