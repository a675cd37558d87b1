#pragma once
// Helpers of the end-to-end shape tool tests: chains of shape tools in one document, the shape
// group an output hands on, and the coverage a rendered image holds.
#include <gtest/gtest.h>

#include <Dovado/Image.h>

#include <cmath>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KShapeParameter.h"

namespace ShapeScenes {

// A new group (one reference for the caller) of one list per square, each square of the given half
// size about (centre, 0).
inline KShapeParameter* SquaresAt(const std::vector<float>& centres, float half) {
  auto* group = new KShapeGroup();
  for (const float cx : centres) {
    auto* shape = new KShape();
    shape->MoveTo(KVector2(cx - half, -half));
    shape->LineTo(KVector2(cx + half, -half));
    shape->LineTo(KVector2(cx + half, half));
    shape->LineTo(KVector2(cx - half, half), true);
    group->Add(new KShapeList(), false);
    group->lists.back()->AddLast(shape);
  }
  return new KShapeParameter(group, false);
}

// The group a shape output handed on; null when the output is not a shape.
inline const KShapeGroup* GroupOf(const DovadoTesting::Held& out) {
  const auto* p = dynamic_cast<const KShapeParameter*>(out.Get());
  return p ? p->group : nullptr;
}

// Shapes and points of every list of a group.
inline int ShapeCount(const KShapeGroup& group) {
  int n = 0;
  for (const KShapeList* list : group.lists) n += list->Count();
  return n;
}

inline const KShape* FirstShape(const KShapeGroup& group) {
  const KShapeList* list = group.Get(0);
  return list ? list->GetFirst() : nullptr;
}

// The area a closed polygon encloses (the shoelace formula over every contour), absolute.
inline double PolygonArea(const KShape& shape) {
  double sum = 0.0;
  const KShapePoint* start = nullptr;
  for (const KShapePoint* p = shape.first; p; p = p->next) {
    if (p->type == SPT_Move || !start) start = p;
    const KShapePoint* q = p->next && p->next->type != SPT_Move ? p->next : start;
    sum += double(p->x) * q->y - double(q->x) * p->y;
  }
  return std::fabs(sum) / 2.0;
}

// The sum of one channel over the whole image, in pixels of full coverage.
inline double ChannelSum(const Dovado::Image* image, int channel) {
  double sum = 0.0;
  for (int y = 0; y < image->Height; ++y)
    for (int x = 0; x < image->Width; ++x) sum += double(DovadoTesting::ReadFltPixel(image, x, y).GetChannel(channel));
  return sum;
}

}  // namespace ShapeScenes
