/*
 * Supplies the colour lookup and the composite shapes, which are built only from the abstract
 * MoveTo and LineTo.
 */
#include "DrawHost.h"

bool DrawHost::ColorOf(DrawHostColor index, DrawHostRGBA& out) {
  static const DrawHostRGBA kTable[kColorCount] = {
      {255, 255, 255, 255}, {0, 0, 0, 255},     {128, 128, 128, 255}, {255, 0, 0, 255},   {0, 255, 0, 255},
      {0, 0, 255, 255},     {0, 128, 255, 255}, {0, 128, 255, 128},   {0, 128, 255, 64},  {0, 255, 128, 255},
      {0, 255, 128, 128},   {0, 255, 128, 64},  {255, 0, 0, 255},     {255, 0, 0, 128},   {255, 0, 0, 64}};
  if (index < 0 || index >= kColorCount) return false;
  out = kTable[index];
  return true;
}

void DrawHost::Line(const KVector3& a, const KVector3& b) {
  MoveTo(a);
  LineTo(b);
}

void DrawHost::Rectangle(const KVector3& a, const KVector3& b) {
  MoveTo(a);
  // Corners go a, (a.x, b.y), b, (b.x, a.y) and back to a; the two added corners take z = 0.
  LineTo(KVector3(a.x, b.y, 0.0f));
  LineTo(b);
  LineTo(KVector3(b.x, a.y, 0.0f));
  LineTo(a);
}
