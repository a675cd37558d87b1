/*
 * Builds the compound controls on the list base. A quad keeps its four points and four lines as
 * members, linking them into its list on construction and unlinking them before the list's own
 * cleanup. An arrow links two points and the line between them the same way, and deletes only the
 * points it made. The curve manipulator's list owns six handles. Update or Move copies their
 * positions into a spline, and per-segment flags mark which spans to redraw.
 */
#include "KControlCompound.h"

#include "DrawHost.h"
#include "KSpline.h"

KControlQuad::KControlQuad() {
  for (int i = 0; i < 4; ++i) lines[i].SetPoints(&points[i], &points[(i + 1) % 4]);
  for (KControlPoint& p : points) AddLast(&p);
  for (KControlLine& l : lines) AddLast(&l);
}

KControlQuad::~KControlQuad() {
  // Unlinked here because these members live inside the object; the list's destructor runs
  // afterwards and must not find them.
  for (KControlPoint& p : points) RemoveNode(&p);
  for (KControlLine& l : lines) RemoveNode(&l);
}

KControl* KControlQuad::Copy() {
  // A fresh quad already links its own points and lines, so only flags, positions and types are
  // carried over, never pointers.
  auto* out = new KControlQuad();
  out->flags = flags;
  for (int i = 0; i < 4; ++i) {
    out->points[i].flags = points[i].flags;
    out->points[i].position = points[i].position;
    out->points[i].type = points[i].type;
    out->lines[i].flags = lines[i].flags;
  }
  return out;
}

void KControlQuad::SetPos(KVector2& a, KVector2& b, KVector2& c, KVector2& d) {
  points[0].position = a;
  points[1].position = b;
  points[2].position = c;
  points[3].position = d;
}

void KControlQuad::SetPos(KVector2* four) {
  for (int i = 0; i < 4; ++i) points[i].position = four[i];
}

void KControlQuad::GetPos(KVector2* four) const {
  for (int i = 0; i < 4; ++i) four[i] = points[i].position;
}

void KControlArrow::Link() {
  line.SetPoints(start, end);
  AddLast(start);
  AddLast(end);
  AddLast(&line);
}

KControlArrow::KControlArrow() : start(new KControlPoint(1)), end(new KControlPoint(1)), ownsPoints(true) { Link(); }

KControlArrow::KControlArrow(KVector2& from, KVector2& to)
    : start(new KControlPoint(from, 1)), end(new KControlPoint(to, 1)), ownsPoints(true) {
  Link();
}

KControlArrow::KControlArrow(KControlPoint* from, KControlPoint* to) : start(from), end(to) {
  // An arrow needs two points: missing ones are made and owned here, the given ones are not.
  if (!start) {
    start = new KControlPoint(1);
    madeStart = true;
  }
  if (!end) {
    end = new KControlPoint(1);
    madeEnd = true;
  }
  // The arrow owns the points as a pair only when it made both; madeStart and madeEnd still let
  // the destructor free a single made point.
  ownsPoints = madeStart && madeEnd;
  Link();
}

KControlArrow::KControlArrow(const KControlArrow& other)
    : KControlList(),
      start(new KControlPoint(*other.start)),
      end(new KControlPoint(*other.end)),
      ownsPoints(true) {
  flags = other.flags;
  line.flags = other.line.flags;
  Link();
}

KControlArrow::~KControlArrow() {
  RemoveNode(start);
  RemoveNode(end);
  RemoveNode(&line);
  if (ownsPoints || madeStart) delete start;
  if (ownsPoints || madeEnd) delete end;
}

void KControlArrow::GetPosition(KVector2& from, KVector2& to) const {
  from = start->position;
  to = end->position;
}

void KControlArrow::SetPosition(KVector2& from, KVector2& to) {
  start->position = from;
  end->position = to;
}

CurveManipulator::CurveManipulator()
    : spline(std::make_unique<KSpline>(6, 8)), segments(std::make_unique<int[]>(size_t(6 + 3))) {
  // Heap handles appended to the list, which owns them; the spline receives their positions only
  // once Update runs.
  for (int i = 0; i < count; ++i) AddLast(new KControlPoint(1));
  // The flags start clear, the two slots before segment 0 included.
  for (int i = 0; i < count + 3; ++i) segments[size_t(i)] = 0;
}

CurveManipulator::~CurveManipulator() = default;

void CurveManipulator::Update() {
  int i = 0;
  for (KControl* c = FirstControl(); c && i < count; c = NextControl(c), ++i) {
    const KVector2& p = static_cast<KControlPoint*>(c)->position;
    spline->SetCtrlPoint(i, p.x, p.y);
  }
  spline->Sample();
}

void CurveManipulator::Linear(float x0, float y0, float x1, float y1) {
  // The range is split into count - 1 gaps. From (0, 0) to (1, 1) with six handles, each step is
  // (0.2, 0.2), so the last handle lands on (1, 1).
  const KVector2 step((x1 - x0) / float(count - 1), (y1 - y0) / float(count - 1));
  KVector2 at(x0, y0);
  for (KControl* c = FirstControl(); c; c = NextControl(c)) {
    static_cast<KControlPoint*>(c)->position = at;
    at = at + step;
  }
  Update();
}

void CurveManipulator::Move(void* info, KVector2& delta) {
  // Moves the selected handles first (points move only while selected), then feeds only those back
  // into the spline before resampling.
  KControlList::Move(info, delta);
  int i = 0;
  for (KControl* c = FirstControl(); c && i < count; c = NextControl(c), ++i)
    if (c->Selected()) {
      const KVector2& p = static_cast<KControlPoint*>(c)->position;
      spline->SetCtrlPoint(i, p.x, p.y);
    }
  spline->Sample();
}

bool CurveManipulator::Constrain(void* info, KVector2& delta) { return KControlList::Constrain(info, delta); }

void CurveManipulator::Draw(void* info, DrawHost* host) {
  if (!host) return;
  drawspline(host, 0);
  KControlList::Draw(info, host);
}

void CurveManipulator::drawspline(DrawHost* host, int onlyTouched) {
  KVector2* samples = nullptr;
  int n = 0;
  if (!onlyTouched) {
    spline->Samples(&samples, &n);
    drawsamples(host, samples, n);
    return;
  }
  // Segment i runs from handle i to handle i + 1, so six handles give segments 0 to 4.
  for (int i = 0; i + 1 < count; ++i) {
    if (!Touched(i)) continue;
    spline->Samples(i, samples, n);
    drawsamples(host, samples, n);
  }
}

void CurveManipulator::drawsamples(DrawHost* host, KVector2* samples, int n) {
  if (!host || !samples || n <= 0) return;
  host->MoveTo(samples[0]);
  for (int i = 1; i < n; ++i) host->LineTo(samples[i]);
}

void CurveManipulator::clearsegments() {
  // Clears segments 0 to count - 2; each is stored two slots up because segment -2 maps to slot 0.
  for (int i = 0; i + 1 < count; ++i) segments[size_t(i + 2)] = 0;
}

void CurveManipulator::touchcontrol(int i) {
  if (i < 0 || i >= count) return;
  // Handle 0 flags segments -2 to 1, in slots 0 to 3. Handle 5 flags segments 3 to 6, in slots 5
  // to 8, the last of the nine allocated.
  for (int s = i - 2; s <= i + 1; ++s) segments[size_t(s + 2)] = 1;
}
