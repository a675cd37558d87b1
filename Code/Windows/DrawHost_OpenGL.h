#pragma once
// The drawing back end of the viewer controls: maps image coordinates to the viewer's pixels with
// the host's preview information and draws immediate-mode OpenGL lines in the present context.
// Built for one redraw, inside the host's draw callback.
#include "DrawHost.h"

namespace Dovado {
class PreviewInfo;
}

class DrawHost_OpenGL : public DrawHost {
 public:
  explicit DrawHost_OpenGL(Dovado::PreviewInfo* info);

  using DrawHost::Cross;
  using DrawHost::Line;
  using DrawHost::LineTo;
  using DrawHost::MoveTo;
  using DrawHost::Point;
  using DrawHost::Rectangle;
  using DrawHost::Square;
  using DrawHost::Triangle;

  void SetColor(DrawHostColor index) override;
  void MoveTo(const KVector3& p) override;
  void LineTo(const KVector3& p) override;
  void Point(const KVector3&) override {}
  void FrameBorder(int n) override;
  void Square(const KVector3& at, int s) override;
  void Cross(const KVector3&) override {}
  void Triangle(const KVector3& at, const KVector3& direction) override;

  // A point's viewer pixel: scaled from the origin and truncated toward zero.
  KVector3 Map(const KVector3& p) const;

 private:
  Dovado::PreviewInfo* info;
};
