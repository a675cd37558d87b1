#pragma once
// A headless viewer for one tool input: it makes the viewer control that the input's
// INP_PreviewControl names, attaches it to the input, hands it the input's attributes and
// present value, and then plays the user: mouse presses with keys held, box selection, menu
// events, the menu itself, and a drawing of the control into an offscreen OpenGL buffer.
//
// Drawing needs libOSMesa linked ahead of libGL, so that the GL calls of the control (made in a
// module linked with libGL) reach the offscreen context.
#include <cstdint>
#include <functional>
#include <vector>

#include "Dovado/Dovado.h"

namespace DovadoTesting {

// Runs draw with an offscreen GL context of width x height pixels current, set up so that pixel
// centres lie on whole coordinates (glOrtho(-0.5, w - 0.5, -0.5, h - 0.5, -1, 1)) and cleared to
// transparent black; hands back what it drew as a new 16-bit image, row 0 at the bottom.
Dovado::Image* DrawOffscreen(int width, int height, const std::function<void()>& draw);

class Viewer {
 public:
  // A viewer of width x height pixels in which world (x, y) shows at pixel
  // (originX + x * scaleX, originY + y * scaleY). Throws HarnessError when the input names no
  // viewer control or the control cannot be made.
  Viewer(Dovado::DovadoDoc& doc, Dovado::Input* input, int width, int height, double originX, double originY,
         double scaleX, double scaleY);
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;
  ~Viewer();

  Dovado::PreviewControl* Control() const { return m_Control; }
  Dovado::PreviewInfo& Info() { return m_Info; }

  // World coordinates; keys are held during the call (the first one is the key of the press).
  bool MouseDown(double x, double y, const std::vector<int>& keys = {});
  bool MouseMove(double x, double y, const std::vector<int>& keys = {});
  bool MouseUp(double x, double y, const std::vector<int>& keys = {});
  // A drag of the selection box from a to b (CCMD_Select).
  bool BoxSelect(double ax, double ay, double bx, double by, const std::vector<int>& keys = {});
  // The user picks a menu item: the event goes to every control subscribed to it. Returns how
  // many handled it.
  int Event(const Dovado::ID& event, intptr_t data, int checked);
  // The control's top-level menu.
  std::vector<Dovado::EventList::Item> Menu();
  // The control's drawing over transparent black, as a new 16-bit image (one reference for the
  // caller), row 0 at the bottom.
  Dovado::Image* Draw();

 private:
  void Press(double x, double y, const std::vector<int>& keys);

  Dovado::DovadoDoc& m_Doc;
  Dovado::Input* m_Input;
  Dovado::PreviewControl* m_Control = nullptr;
  Dovado::PreviewInfo m_Info;
};

}  // namespace DovadoTesting
