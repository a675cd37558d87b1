/*
 * A grid specification whose source and destination points start evenly spread over the unit
 * square. Copy, InterpolateWith and SpacialInterpolate start from EmptyLike, which builds a fresh
 * mesh of the same size, and then set the positions. Draw samples a spline through each row and
 * each column, first for one side of the points and then for the other. Apply passes every
 * destination through the warp.
 */
#include "KSpecificationMesh.h"

#include "DrawHost.h"
#include "KEffectWarp.h"
#include "KSpline.h"
#include "MW_ControlInfo.h"

KSpecificationMesh::KSpecificationMesh(int rowCount, int columnCount) : KSpecificationGrid(rowCount, columnCount) {
  // Type 1 marks a mesh.
  specificationType = 1;
  // The steps are rounded to float and added up in float, so the last point may miss 1 by an ulp.
  const float stepX = columns > 1 ? float(1.0 / double(columns - 1)) : 0.0f;
  const float stepY = rows > 1 ? float(1.0 / double(rows - 1)) : 0.0f;
  // With 3 columns, stepX is 0.5, so x runs 0, 0.5, 1. With 1 column, stepX is 0 and every x is 0.
  float y = 0.0f;
  for (int r = 0; r < rows; ++r) {
    float x = 0.0f;
    for (int c = 0; c < columns; ++c) {
      MW_ControlPoint* p = GetGridItem(c, r);
      p->Source() = KVector2(x, y);
      p->Destination() = KVector2(x, y);
      x += stepX;
    }
    y += stepY;
  }
}

// The new mesh copies the flags, types and subdivisions, but its positions are the evenly spread
// ones from the constructor; callers overwrite them.
KSpecificationMesh* KSpecificationMesh::EmptyLike() const {
  auto* out = new KSpecificationMesh(rows, columns);
  for (size_t i = 0; i < items.size(); ++i) {
    out->items[i]->flags = items[i]->flags;
    out->items[i]->type = items[i]->type;
  }
  out->subdivisions = subdivisions;
  return out;
}

KControl* KSpecificationMesh::Copy() {
  KSpecificationMesh* out = EmptyLike();
  for (size_t i = 0; i < items.size(); ++i) {
    out->items[i]->Source() = items[i]->Source();
    out->items[i]->Destination() = items[i]->Destination();
  }
  return out;
}

KControl* KSpecificationMesh::InterpolateWith(KControl* other, float t) {
  auto* mesh = dynamic_cast<KSpecificationMesh*>(other);
  KSpecificationMesh* out = EmptyLike();
  const bool sameSize = mesh && mesh->rows == rows && mesh->columns == columns;
  for (size_t i = 0; i < items.size(); ++i) {
    const MW_ControlPoint* a = items[i];
    // A mesh of another size has nothing to blend towards: the copy keeps this one's positions.
    const MW_ControlPoint* b = sameSize ? mesh->items[i] : a;
    // Both sides are blended linearly: t = 0 gives this mesh's positions and t = 1 gives the other
    // mesh's.
    for (int side = 0; side < 2; ++side) out->items[i]->point[side] = a->point[side] + (b->point[side] - a->point[side]) * t;
  }
  return out;
}

KSpecification* KSpecificationMesh::SpacialInterpolate(float t1, float t2) {
  KSpecificationMesh* out = EmptyLike();
  for (size_t i = 0; i < items.size(); ++i) {
    const KVector2 s = items[i]->Source(), d = items[i]->Destination();
    // The new source lies t1 of the way from source to destination, and the new destination lies
    // t2 of the way. For example, t1 = 0 and t2 = 1 leave both points unchanged.
    out->items[i]->Source() = s * (1.0f - t1) + d * t1;
    out->items[i]->Destination() = s * (1.0f - t2) + d * t2;
  }
  return out;
}

KSpline* KSpecificationMesh::GetHorizontalSpline(int which, int row, int samples) const {
  // The spline has one control per column; the caller owns it, and DrawSpline deletes it.
  auto* spline = new KSpline(columns, samples);
  for (int c = 0; c < columns; ++c) {
    const KVector2& p = GetGridItem(c, row)->point[which ? 1 : 0];
    spline->SetCtrlPoint(c, p.x, p.y);
  }
  spline->Sample();
  return spline;
}

KSpline* KSpecificationMesh::GetVerticalSpline(int which, int column, int samples) const {
  auto* spline = new KSpline(rows, samples);
  for (int r = 0; r < rows; ++r) {
    const KVector2& p = GetGridItem(column, r)->point[which ? 1 : 0];
    spline->SetCtrlPoint(r, p.x, p.y);
  }
  spline->Sample();
  return spline;
}

namespace {

void DrawSpline(KSpline* spline, DrawHost* host) {
  KVector2* samples = nullptr;
  int n = 0;
  spline->Samples(&samples, &n);
  // With no samples, nothing is drawn.
  if (n > 0) host->MoveTo(samples[0]);
  for (int i = 1; i < n; ++i) host->LineTo(samples[i]);
  // The spline is freed here, so each one is used for exactly one draw.
  delete spline;
}

}  // namespace

void KSpecificationMesh::Draw(void* info, DrawHost* host) {
  if (!host) return;
  const MW_ControlInfo& context = MW_ControlInfo::Of(info);
  const int samples = context.samples;
  for (int which = 0; which < 2; ++which) {
    // Side 0 is skipped when mode is 4 or above, and side 1 when mode is below 1; modes 1 to 3
    // draw both sides.
    if (which == 0 ? context.mode >= 4 : context.mode < 1) continue;
    host->SetColor(which == 0 ? 7 : 10);
    for (int r = 0; r < rows; ++r) DrawSpline(GetHorizontalSpline(which, r, samples), host);
    for (int c = 0; c < columns; ++c) DrawSpline(GetVerticalSpline(which, c, samples), host);
  }
  // The base class draws the controls and the frame over the mesh lines.
  KSpecification::Draw(info, host);
}

void KSpecificationMesh::Apply(KEffectWarp* warp) {
  if (!warp) return;
  for (MW_ControlPoint* p : items) {
    KVector2 out(0.0f, 0.0f);
    // The warp writes the mapped destination into out, which then replaces the destination.
    warp->F(out, p->Destination());
    p->Destination() = out;
  }
}

// A mesh's points are fixed: replaying another key's edits changes nothing.
void KSpecificationMesh::ApplyHistory(void*, KHistory*) {}
