/*
 * Keeps shapes that share eight style slots and a matrix, and draws them. A copy starts as an
 * empty list with the same styles and matrix, then Merge appends a copy of each shape. Transform
 * moves every shape by m while matrix gathers m's inverse. Render walks the shapes in order and
 * styles each from the first slot. It scan-converts the shape's fill, then its pen outline, each
 * into a fresh channel merged into the image, and stops at the first status other than STS_Made.
 */
#include "KShapeList.h"

#include <memory>

#include "KImage.h"
#include "KImageChannel.h"
#include "KShapeEffectOutlineData.h"
#include "KShapeRenderData.h"

KShapeList::KShapeList(const KShapeList* from) {
  // A null source leaves the styles and matrix at their member defaults.
  if (!from) return;
  for (int i = 0; i < kStyleCount; ++i) styles[i] = from->styles[i];
  matrix = from->matrix;
}

KShapeList* KShapeList::CopyOf() const {
  auto copy = std::make_unique<KShapeList>(this);
  copy->Merge(this);
  return copy.release();
}

void KShapeList::Merge(const KShapeList* other) {
  if (!other) return;
  // Bounded by the count so that merging a list into itself ends.
  const KListItem* item = other->first;
  for (int n = other->count; n > 0 && item; --n, item = item->next) {
    AddLast(static_cast<const KShape*>(item)->CopyOf());
  }
}

void KShapeList::SetStyle(const KStyle& style) {
  for (KStyle& s : styles) s = style;
}

void KShapeList::Transform(const KMatrix4& m) {
  matrix *= m.Inverse();
  for (KListItem* item = first; item; item = item->next) static_cast<KShape*>(item)->Transform(m);
}

bool KShapeList::Inside(const KVector2& p) const {
  for (const KListItem* item = first; item; item = item->next) {
    if (static_cast<const KShape*>(item)->Inside(p)) return true;
  }
  return false;
}

float KShapeList::LengthTotal() const {
  float total = 0.0f;
  for (const KListItem* item = first; item; item = item->next) total += static_cast<const KShape*>(item)->Length();
  return total;
}

namespace {

// A fill or outline that cannot be scan-converted composes nothing.
ShapeTableStatus RenderFill(KImage* image, const KShape& shape, KStyle& style, const KShapeRenderData& data) {
  KImageChannel channel(image, data.subSampling, nullptr, true);
  channel.SetStyleFill(&style.fill);
  const ShapeTableStatus status = channel.ShapeFill(&shape, data.winding, nullptr);
  if (status == STS_Made) channel.PutToImage(CM_Merge, style.channelFill);
  return status;
}

// The pen's thickness counts in hundredths of the image width.
ShapeTableStatus RenderPen(KImage* image, const KShape& shape, KStyle& style, const KShapeRenderData& data) {
  KImageChannel channel(image, data.subSampling, nullptr, true);
  channel.SetStyleFill(&style.pen);
  KShapeEffectOutlineData record;
  record.winding = -1;
  record.curvePrecision = 16;
  record.pen = style.pen;
  // Only the record's pen is scaled; the channel's fill style set above still points at the
  // unscaled style.pen.
  record.pen.thickness *= 0.01f;
  const ShapeTableStatus status = channel.OutlineFill(shape, record, nullptr);
  if (status == STS_Made) channel.PutToImage(CM_Merge, style.channelPen);
  return status;
}

}  // namespace

ShapeTableStatus KShapeList::Render(KImage* image, const KShapeRenderData& data) const {
  // Without an image or its pixel buffer nothing is drawn, and the call still reports STS_Made.
  if (!image || !image->image) return STS_Made;
  for (const KListItem* item = first; item; item = item->next) {
    const auto& shape = *static_cast<const KShape*>(item);
    // The first slot is copied for each shape, so what UpdateStyle and Init change stays with this
    // shape and the list's styles are left as they are.
    KStyle style = styles[0];
    shape.UpdateStyle(style);
    style.Init();
    ShapeTableStatus status = STS_Made;
    if (style.channelFill.enabled && (data.forceFillOpen || shape.IsClosed(false))) {
      status = RenderFill(image, shape, style, data);
    }
    // The pen is tried only when the fill was made or skipped. The first failing status is
    // returned at once, and later shapes are not drawn.
    if (status == STS_Made && style.channelPen.enabled) status = RenderPen(image, shape, style, data);
    if (status != STS_Made) return status;
  }
  return STS_Made;
}
