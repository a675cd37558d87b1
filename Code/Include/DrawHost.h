#pragma once
// What the on-screen controls draw with: a colour from a fixed table and lines, squares, markers
// and the image frame, all given in the normalised image coordinates the controls keep. The
// back end maps them to viewer pixels. Two-dimensional forms draw at z = 0.
#include "KVector.h"

// Indices into the colour table: 0 white, 1 black, 2 grey, 3 red, 4 green, 5 blue, 6 to 8 light
// blue at alpha 255, 128 and 64, 9 to 11 (0, 255, 128) at those alphas, 12 to 14 red at those
// alphas.
using DrawHostColor = int;

struct DrawHostRGBA {
  unsigned char r, g, b, a;
};

class DrawHost {
 public:
  // Pixel position of image coordinate (0, 0).
  KVector2 origin{0.0f, 0.0f};
  // Pixels per image unit plus one, in x and y.
  KVector2 size{1.0f, 1.0f};
  // Subtracted from a point before scaling, and the divisor after.
  KVector3 offset{0.0f, 0.0f, 0.0f};
  KVector3 scale{1.0f, 1.0f, 1.0f};
  // The present pen position in pixels.
  KVector3 pen{0.0f, 0.0f, 0.0f};

  DrawHost() = default;
  DrawHost(const DrawHost&) = delete;
  DrawHost& operator=(const DrawHost&) = delete;
  virtual ~DrawHost() = default;

  // Indices outside the table leave the colour as it is.
  virtual void SetColor(DrawHostColor index) = 0;
  virtual void MoveTo(const KVector3& p) = 0;
  virtual void LineTo(const KVector3& p) = 0;
  virtual void Point(const KVector3& p) = 0;
  virtual void Line(const KVector3& a, const KVector3& b);
  virtual void Rectangle(const KVector3& a, const KVector3& b);
  virtual void MoveTo(const KVector2& p) { MoveTo(KVector3(p.x, p.y, 0.0f)); }
  virtual void LineTo(const KVector2& p) { LineTo(KVector3(p.x, p.y, 0.0f)); }
  virtual void Point(const KVector2& p) { Point(KVector3(p.x, p.y, 0.0f)); }
  virtual void Line(const KVector2& a, KVector2& b) { Line(KVector3(a.x, a.y, 0.0f), KVector3(b.x, b.y, 0.0f)); }
  virtual void Rectangle(const KVector2& a, const KVector2& b) {
    Rectangle(KVector3(a.x, a.y, 0.0f), KVector3(b.x, b.y, 0.0f));
  }
  // The frame of the normalised image area, moved n pixels outward.
  virtual void FrameBorder(int n) = 0;
  // A square outline reaching size pixels from the point on each side.
  virtual void Square(const KVector3& at, int size) = 0;
  virtual void Cross(const KVector3& at) = 0;
  // A small triangular marker at the point, pointing along the direction.
  virtual void Triangle(const KVector3& at, const KVector3& direction) = 0;
  virtual void Square(const KVector2& at, int s) { Square(KVector3(at.x, at.y, 0.0f), s); }
  virtual void Cross(const KVector2& at) { Cross(KVector3(at.x, at.y, 0.0f)); }
  virtual void Triangle(const KVector2& at, const KVector2& direction) {
    Triangle(KVector3(at.x, at.y, 0.0f), KVector3(direction.x, direction.y, 0.0f));
  }

  static constexpr int kColorCount = 15;
  // The table entry of an index; false outside the table.
  static bool ColorOf(DrawHostColor index, DrawHostRGBA& out);
};
