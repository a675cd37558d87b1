/*
 * Gathers streamed points into contours, passing each finished one to the callback: a move ends
 * the open one, a close flag ends it closed, and End flushes the last; a contour under two points
 * stops all further reading.
 */
#include "KShapeContourReader.h"

#include <utility>

KShapeContourReader::KShapeContourReader(std::function<void(const KShapeArray&)> e) : each(std::move(e)) {}

void KShapeContourReader::Add(const KVector2& p, ShapePointType type, bool close) {
  if (stopped) return;
  if (reading && type == SPT_Move) Finish(false);
  if (stopped) return;
  if (!reading) {
    contour.points.clear();
    contour.Add(p);
    first = remembered = p;
    reading = true;
  } else if (!(p == remembered || (close && p == first))) {
    contour.Add(p);
    remembered = p;
  }
  if (close) Finish(true);
}

void KShapeContourReader::End() {
  if (reading) Finish(false);
}

void KShapeContourReader::Finish(bool closed) {
  reading = false;
  if (contour.GetCount() < 2) {
    stopped = true;
    return;
  }
  contour.closed = closed;
  each(contour);
}
