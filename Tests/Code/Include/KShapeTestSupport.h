#pragma once
// Helpers of the shape tests: readable chains in and out, and a walk that checks a shape's
// links and counts agree with its points.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "KShape.h"

namespace shapetest {

struct Pt {
  float x, y;
  ShapePointType type;
  bool close;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y && type == o.type && close == o.close; }
};

inline std::ostream& operator<<(std::ostream& os, const Pt& p) {
  const char* names = "MLCB";
  return os << names[p.type & 3] << "(" << p.x << "," << p.y << (p.close ? ",close)" : ")");
}

inline std::vector<Pt> Chain(const KShape& s) {
  std::vector<Pt> out;
  for (const KShapePoint* p = s.first; p; p = p->next) out.push_back({p->x, p->y, p->type, p->close});
  return out;
}

inline void Build(KShape& s, const std::vector<Pt>& pts) {
  for (const Pt& p : pts) s.AddPoint(new KShapePoint(p.x, p.y, p.type, p.close));
}

// Links both ways, ends, and the three counts.
inline void ExpectConsistent(const KShape& s) {
  int n = 0, conic = 0, bezier = 0;
  const KShapePoint* prev = nullptr;
  for (const KShapePoint* p = s.first; p; prev = p, p = p->next) {
    EXPECT_EQ(p->prev, prev);
    ++n;
    conic += p->type == SPT_Conic;
    bezier += p->type == SPT_Bezier;
  }
  EXPECT_EQ(s.last, prev);
  EXPECT_EQ(s.count, n);
  EXPECT_EQ(s.conicCount, conic);
  EXPECT_EQ(s.bezierCount, bezier);
}

// A closed axis-aligned square as one contour, counter-clockwise with y up.
inline void AddSquare(KShape& s, float x0, float y0, float size) {
  s.MoveTo(KVector2(x0, y0));
  s.LineTo(KVector2(x0 + size, y0));
  s.LineTo(KVector2(x0 + size, y0 + size));
  s.LineTo(KVector2(x0, y0 + size), true);
}

}  // namespace shapetest
