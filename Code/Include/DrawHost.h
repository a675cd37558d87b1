#pragma once
// What the on-screen controls draw with: a colour from a fixed table and lines, squares, markers
// and the image frame, all given in world (normalised image) coordinates. The viewer's back end
// maps them to pixels.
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
  virtual ~DrawHost() = default;
  // Indices outside the table leave the colour as it is.
  virtual void SetColor(DrawHostColor index) = 0;
  virtual void MoveTo(const KVector2& at) = 0;
  virtual void LineTo(const KVector2& to) = 0;
  virtual void Line(const KVector2& from, KVector2& to) = 0;
  // A square outline reaching size pixels from the point on each side.
  virtual void Square(const KVector2& at, int size) = 0;
  // A small triangular marker at the point, pointing along the direction.
  virtual void Triangle(const KVector2& at, const KVector2& direction) = 0;
  // The frame of the normalised image area, moved n pixels outward.
  virtual void FrameBorder(int n) = 0;

  static constexpr int kColorCount = 15;
  // The table entry of an index; false outside the table.
  static bool ColorOf(DrawHostColor index, DrawHostRGBA& out);
};
