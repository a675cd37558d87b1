#pragma once
// Preview controls: objects that draw an input's value over a viewer and edit it with the mouse,
// and the viewer information they are handed. A control's edits reach its inputs through
// SetInputs at the document's current time, as ordinary (undoable, animatable) value changes.
// Drawing uses OpenGL in viewer pixels; the viewer owns the GL state.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Document.h"
#include "Events.h"
#include "ID.h"
#include "Memory.h"
#include "Object.h"
#include "TagList.h"
#include "Types.h"

namespace Dovado {

class Input;
class Parameter;

// Key codes of PreviewInfo (letters are their upper-case character codes).
enum PreviewKey : int {
  KEY_Insert = 0x1000006,
  KEY_Control = 0x1000021,
  KEY_Alt = 0x1000023,
};

// What a viewer tells a control: the mapping between world coordinates and viewer pixels
// (pixel = origin + world x scale), the mouse, and the keys. Set by the viewer.
class PreviewInfo {
 public:
  double TransformXOut(double x) const { return OriginX + x * ScaleX; }
  double TransformYOut(double y) const { return OriginY + y * ScaleY; }
  double TransformXIn(double px) const { return (px - OriginX) / ScaleX; }
  double TransformYIn(double py) const { return (py - OriginY) / ScaleY; }
  // Lengths, without the origin.
  double AspectScaleXOut(double x) const { return x * ScaleX; }
  double AspectScaleYOut(double y) const { return y * ScaleY; }

  // Sets the drawing colour.
  void ColorFu(const Color& c) {
    CurrentColor = c;
    glColor4ub(c.R, c.G, c.B, c.A);
  }

  bool IsKeyHeld(int key) const { return std::find(KeysHeld.begin(), KeysHeld.end(), key) != KeysHeld.end(); }

  double OriginX = 0.0, OriginY = 0.0;
  double ScaleX = 1.0, ScaleY = 1.0;
  int Width = 0, Height = 0;   // viewer size in pixels
  PreviewPoint Mouse;          // world coordinates
  int KeyCode = 0;             // the key pressed with the mouse button, 0 for none
  std::vector<int> KeysHeld;
  Color CurrentColor;
};

// Base of viewer controls (kind 0x1B0000). Made through the registry for an input whose viewer
// control names its class; the tags may carry OBJ_Document.
class PreviewControl : public Object {
 public:
  PreviewControl(const Registry* reg, const ScriptVal& table, const TagList& tags);
  PreviewControl(const PreviewControl&) = delete;
  PreviewControl& operator=(const PreviewControl&) = delete;
  // Leaves the lists of the inputs it is attached to.
  ~PreviewControl() override;
  uint32_t SizeOf() override { return sizeof(PreviewControl); }

  // In this order. The bases handle nothing and draw nothing.
  // data points to an EventArgs.
  virtual bool HandleEvent(const ID& event, void* data, TagList* tags);
  virtual void NotifyChanged(Input* input, Parameter* p, TagList* tags);
  virtual void GLDrawControls(PreviewInfo* info, TagList* tags);
  // point in world coordinates; true: the control took the mouse.
  virtual bool ControlDown(PreviewInfo* info, const PreviewPoint& point, TagList* tags);
  virtual bool ControlMove(PreviewInfo* info, const PreviewPoint& point, TagList* tags);
  virtual bool ControlUp(PreviewInfo* info, const PreviewPoint& point, TagList* tags);
  // command is a ControlCommandID.
  virtual bool ControlCommand(PreviewInfo* info, int command, void* data, TagList* tags);
  // Attributes given to the control; kept, later ones replacing earlier ones of the same tag.
  virtual bool SetAttrsTagList(const TagList& tags);
  // Attributes of the control's number'th input.
  virtual bool SetAttrsTagListNumber(int number, const TagList& tags);
  // Appends the control's menu items for the menu id (NOID: the top level).
  virtual void GetAvailableEvents(EventList* list, const ID& id);

  // Sets p on the attached input number index at time; the input takes a reference of its own.
  void SetInputs(Parameter* p, double time, int index, TagList* tags);
  // Asks the viewers to redraw.
  void UpdateDisplay(void* a, void* b);

  // The attached inputs; walk them between ObtainInputsReadLock and ReleaseInputsReadLock.
  void ObtainInputsReadLock() { m_InputsLock.ObtainReadLock(); }
  void ReleaseInputsReadLock() { m_InputsLock.ReleaseReadLock(); }
  const std::vector<Input*>& GetInputs() const { return m_Inputs; }

  DovadoDoc* GetDoc() const { return m_Doc; }
  const TagList& GetAttrs() const { return m_Attrs; }

  // Host side: attaches the control to an input (and the input to the control), or detaches it.
  void AttachInput(Input* input);
  void DetachInput(Input* input);
  void SetDoc(DovadoDoc* doc) { m_Doc = doc; }

  static ID ClassID;

 private:
  DovadoDoc* m_Doc = nullptr;
  TagList m_Attrs;
  std::vector<Input*> m_Inputs;
  LockableObject m_InputsLock;
};

}  // namespace Dovado
