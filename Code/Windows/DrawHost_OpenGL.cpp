/*
 * Maps image coordinates into the viewer's pixels and draws outlines with immediate-mode OpenGL
 * lines in whatever context is current. The constructor fixes origin and size from where the
 * preview places image coordinates 0 and 1. Map then scales points by those together with offset
 * and scale, and every drawing call passes its points through Map. MoveTo and LineTo share the
 * pen, which is kept already mapped, so a path must start with MoveTo.
 */
#include "DrawHost_OpenGL.h"

#include <Dovado/Preview.h>

#include <cmath>

DrawHost_OpenGL::DrawHost_OpenGL(Dovado::PreviewInfo* previewInfo) : info(previewInfo) {
  if (!info) return;
  const double x0 = info->TransformXOut(0.0), y0 = info->TransformYOut(0.0);
  origin = KVector2(float(x0), float(y0));
  // Size is the span plus one, so the size - 1 in Map gives back the span: corners mapped to 10
  // and 209 give a size of 200 and 199 pixels between them.
  size = KVector2(float(info->TransformXOut(1.0) - x0 + 1.0), float(info->TransformYOut(1.0) - y0 + 1.0));
}

KVector3 DrawHost_OpenGL::Map(const KVector3& p) const {
  const float x = (size.x - 1.0f) * (p.x - offset.x) / scale.x + origin.x;
  const float y = (size.y - 1.0f) * (p.y - offset.y) / scale.y + origin.y;
  return KVector3(std::trunc(x), std::trunc(y), 0.0f);
}

void DrawHost_OpenGL::SetColor(DrawHostColor index) {
  DrawHostRGBA c;
  if (!info || !ColorOf(index, c)) return;
  info->ColorFu(Dovado::Color(c.r, c.g, c.b, c.a));
}

void DrawHost_OpenGL::MoveTo(const KVector3& p) { pen = Map(p); }

void DrawHost_OpenGL::LineTo(const KVector3& p) {
  const KVector3 q = Map(p);
  glBegin(GL_LINES);
  glVertex2f(pen.x, pen.y);
  glVertex2f(q.x, q.y);
  glEnd();
  pen = q;
}

void DrawHost_OpenGL::Square(const KVector3& at, int s) {
  const KVector3 c = Map(at);
  const float d = float(s);
  glBegin(GL_LINE_LOOP);
  glVertex2f(c.x - d, c.y - d);
  glVertex2f(c.x - d, c.y + d);
  glVertex2f(c.x + d, c.y + d);
  glVertex2f(c.x + d, c.y - d);
  glEnd();
}

// From the corner (0, 0) to the corner (1, 1), each moved n pixels away from the other.
void DrawHost_OpenGL::FrameBorder(int n) {
  const KVector3 a = Map(KVector3(0.0f, 0.0f, 0.0f)), b = Map(KVector3(1.0f, 1.0f, 0.0f));
  // The signs push the border outward even when the viewer flips an axis and (1, 1) maps above or
  // left of (0, 0).
  const float sx = b.x >= a.x ? 1.0f : -1.0f, sy = b.y >= a.y ? 1.0f : -1.0f;
  const float x0 = a.x - sx * float(n), y0 = a.y - sy * float(n);
  const float x1 = b.x + sx * float(n), y1 = b.y + sy * float(n);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x0, y0);
  glVertex2f(x0, y1);
  glVertex2f(x1, y1);
  glVertex2f(x1, y0);
  glEnd();
}

// A closed triangle of about four pixels, its tip along the direction (taken in pixels, so
// that it points the same way on screen).
void DrawHost_OpenGL::Triangle(const KVector3& at, const KVector3& direction) {
  const KVector3 c = Map(at);
  float dx = direction.x * (size.x - 1.0f), dy = direction.y * (size.y - 1.0f);
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero, NaN or infinite length makes the triangle point along +x instead of dividing by it.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    dx = 1.0f;
    dy = 0.0f;
  } else {
    dx /= length;
    dy /= length;
  }
  glBegin(GL_LINE_LOOP);
  glVertex2f(c.x + 4.0f * dx, c.y + 4.0f * dy);
  glVertex2f(c.x - 3.0f * dx - 3.0f * dy, c.y - 3.0f * dy + 3.0f * dx);
  glVertex2f(c.x - 3.0f * dx + 3.0f * dy, c.y - 3.0f * dy - 3.0f * dx);
  glEnd();
}
