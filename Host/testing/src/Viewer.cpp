/*
 * Drives a preview control without a window. The constructor finds the control named by the
 * input's INP_PreviewControl, makes it for the document, attaches it and sends it the current
 * values; the destructor detaches and deletes it. Mouse and box-select calls first write position
 * and keys into the shared PreviewInfo, which each control call reads. Menu events go through
 * SendEvent, not straight to the control, and DrawOffscreen renders into an OSMesa buffer that is
 * widened to a 16-bit image.
 */
#include "DovadoTesting/Viewer.h"

#include <GL/osmesa.h>

#include <memory>
#include <type_traits>
#include <string>

#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

Viewer::Viewer(Dovado::DovadoDoc& doc, Dovado::Input* input, int width, int height, double originX, double originY,
               double scaleX, double scaleY)
    : m_Doc(doc), m_Input(input) {
  if (!input) throw HarnessError("viewer: no input");
  // Sizes run from 1 to 8192 pixels a side, the same range DrawOffscreen accepts, so Draw cannot
  // fail on size.
  if (width < 1 || height < 1 || width > 8192 || height > 8192) throw HarnessError("viewer: size out of range");
  const Dovado::ID id = input->GetAttrs().GetID(Dovado::INP_PreviewControl);
  if (id.IsNull()) throw HarnessError(std::string("input ") + input->GetID().Text() + " has no viewer control");
  const Dovado::Registry* entry = Dovado::ClassRegistry.Find(id);
  if (!entry) throw HarnessError(std::string("viewer control ") + id.Text() + " is not registered");
  Dovado::Object* made = entry->New(Dovado::ScriptVal::NilValue(), Dovado::TagList{{Dovado::OBJ_Document, &doc}});
  m_Control = dynamic_cast<Dovado::PreviewControl*>(made);
  // An object of another type is deleted here, since nothing else holds it.
  if (!m_Control) {
    delete made;
    throw HarnessError(std::string("viewer control ") + id.Text() + " could not be made");
  }
  m_Info.Width = width;
  m_Info.Height = height;
  m_Info.OriginX = originX;
  m_Info.OriginY = originY;
  m_Info.ScaleX = scaleX;
  m_Info.ScaleY = scaleY;
  // The control is attached and given the input's attributes before any value is sent to it.
  m_Control->AttachInput(input);
  m_Control->SetAttrsTagList(input->GetAttrs());
  // The control starts from what the inputs hold now; later changes reach it through the
  // document, which tells the controls attached to (or watching) an input.
  const double now = doc.GetCurrentTime();
  // When the input names a watched input, that input's value goes to the control first, then the
  // input's own value.
  if (auto* watched = static_cast<Dovado::Input*>(input->GetAttrs().GetPtr(Dovado::INP_WatchedInput))) {
    // Held releases each value after NotifyChanged returns.
    Held value(watched->GetValueAt(now));
    m_Control->NotifyChanged(watched, value.Get(), nullptr);
  }
  Held value(input->GetValueAt(now));
  m_Control->NotifyChanged(input, value.Get(), nullptr);
}

Viewer::~Viewer() {
  // Detaches before deleting, the reverse of the constructor's attach.
  m_Control->DetachInput(m_Input);
  delete m_Control;
}

void Viewer::Press(double x, double y, const std::vector<int>& keys) {
  m_Info.Mouse.X = x;
  m_Info.Mouse.Y = y;
  m_Info.KeysHeld = keys;
  // The first held key doubles as the key code of the press; with no keys it is 0.
  m_Info.KeyCode = keys.empty() ? 0 : keys.front();
}

bool Viewer::MouseDown(double x, double y, const std::vector<int>& keys) {
  Press(x, y, keys);
  return m_Control->ControlDown(&m_Info, m_Info.Mouse, nullptr);
}

bool Viewer::MouseMove(double x, double y, const std::vector<int>& keys) {
  Press(x, y, keys);
  return m_Control->ControlMove(&m_Info, m_Info.Mouse, nullptr);
}

bool Viewer::MouseUp(double x, double y, const std::vector<int>& keys) {
  Press(x, y, keys);
  return m_Control->ControlUp(&m_Info, m_Info.Mouse, nullptr);
}

bool Viewer::BoxSelect(double ax, double ay, double bx, double by, const std::vector<int>& keys) {
  // The mouse is left at the end corner b, as if the drag stopped there. Both corners go to
  // CCMD_Select as a two-point array.
  Press(bx, by, keys);
  Dovado::PreviewPoint corners[2];
  corners[0].X = ax;
  corners[0].Y = ay;
  corners[1].X = bx;
  corners[1].Y = by;
  return m_Control->ControlCommand(&m_Info, Dovado::CCMD_Select, corners, nullptr);
}

int Viewer::Event(const Dovado::ID& event, intptr_t data, int checked) { return Dovado::SendEvent(event, data, checked); }

std::vector<Dovado::EventList::Item> Viewer::Menu() {
  Dovado::EventList list;
  // NOID asks for the top-level list.
  m_Control->GetAvailableEvents(&list, Dovado::NOID);
  std::vector<Dovado::EventList::Item> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.At(i));
  return items;
}

Dovado::Image* Viewer::Draw() {
  return DrawOffscreen(m_Info.Width, m_Info.Height, [this] { m_Control->GLDrawControls(&m_Info, nullptr); });
}

Dovado::Image* DrawOffscreen(int w, int h, const std::function<void()>& draw) {
  if (w < 1 || h < 1 || w > 8192 || h > 8192) throw HarnessError("offscreen drawing: size out of range");
  std::vector<unsigned char> buffer(size_t(w) * size_t(h) * 4, 0);
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
  if (!context) throw HarnessError("offscreen drawing: no GL context");
  // The context is destroyed on every exit from here, throws included.
  const std::unique_ptr<std::remove_pointer<OSMesaContext>::type, void (*)(OSMesaContext)> owned(context,
                                                                                                 OSMesaDestroyContext);
  if (!OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, w, h))
    throw HarnessError("offscreen drawing: the GL context refused its buffer");
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Half-pixel offsets put pixel centres on whole numbers: with w = 4, x runs from -0.5 to 3.5, so
  // pixel 0 spans -0.5 to 0.5.
  glOrtho(-0.5, w - 0.5, -0.5, h - 0.5, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  // glFinish makes sure all drawing has reached the buffer before it is read.
  glFinish();
  return MakeImage(w, h, [&](int x, int y) {
    const unsigned char* p = &buffer[(size_t(y) * size_t(w) + size_t(x)) * 4];
    Dovado::Pixel px;
    // Multiplying by 257 stretches 8 bits to 16 exactly: 255 becomes 65535 and 128 becomes 32896.
    px.R = uint32_t(p[0]) * 257u;
    px.G = uint32_t(p[1]) * 257u;
    px.B = uint32_t(p[2]) * 257u;
    px.A = uint32_t(p[3]) * 257u;
    return px;
  });
}

}  // namespace DovadoTesting
