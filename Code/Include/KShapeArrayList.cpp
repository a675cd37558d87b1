/*
 * Splits a shape into contour arrays and appends them back, makes their turning senses agree with
 * the first one's, and feeds their vertices straight to the edge-table writer, one contour per
 * array.
 */
#include "KShapeArrayList.h"

#include "KShape.h"
#include "KShapeTableWriter.h"

KShapeArrayList::KShapeArrayList(const KShape* s) {
  if (!s) return;
  // GetFirstShapeArray advances cursor. A contour of fewer than two vertices stops the loop, so
  // contours after it are not read.
  KShapePoint* cursor = s->first;
  while (KShapeArray* array = GetFirstShapeArray(cursor)) AddLast(array);
}

void KShapeArrayList::Orient() {
  const KShapeArray* reference = GetFirst();
  if (!reference) return;
  const bool sense = reference->Orientation();
  for (KListItem* item = reference->next; item; item = item->next) {
    auto* array = static_cast<KShapeArray*>(item);
    // OrientationSwap reverses only the vertices, so normals set earlier no longer line up with
    // them.
    if (array->Orientation() != sense) array->OrientationSwap();
  }
}

bool KShapeArrayList::AddToShape(KShape* s) const {
  if (Empty()) return false;
  for (const KListItem* item = first; item; item = item->next) {
    // Each array starts a contour of its own and closes it only when the array is closed.
    static_cast<const KShapeArray*>(item)->AddToShape(s, false, true);
  }
  return true;
}

ShapeTableStatus KShapeArrayList::ConvertTo(ShapeEdgeTables& tables, ShapeWindingMode mode, float offsetX,
                                            float offsetY, float scaleX, float scaleY) const {
  const KShapeTableWriter::Mapping m{offsetX, offsetY, scaleX, scaleY};
  const uint8_t winding = KShapeTableWriter::WindingByte(mode);
  // Each array is one contour, as its move point and closing point would make it in a shape.
  return KShapeTableWriter::Make(tables, [&](auto& sink) {
    for (const KListItem* item = first; item; item = item->next) {
      for (const KVector2& v : static_cast<const KShapeArray*>(item)->points) sink.Add(m.X(v.x), m.Y(v.y), winding);
      sink.EndContour();
    }
  });
}
