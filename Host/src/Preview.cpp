// Preview controls: the host base every viewer control derives from.
#include "Dovado/Preview.h"

#include <algorithm>

#include "Dovado/Link.h"
#include "Dovado/Operator.h"
#include "HostEntry.h"

namespace Dovado {

// Constant-initialised: plug-in entries point at it from their own static initialisers.
ID PreviewControl::ClassID{"PreviewControl"};

namespace {

// Runs once during static initialisation of this file. The entry is a function-local static, so it
// is built on that single run and lives until static destruction, when its destructor takes it out
// of whatever list it joined.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&PreviewControl::ClassID, nullptr, CK_PreviewControl, "PreviewControl", nullptr,
                              nullptr, nullptr, nullptr});
}();

}  // namespace

// The document pointer comes from the OBJ_Document tag. SetInputs falls back on it when an input's
// owner gives no document.
PreviewControl::PreviewControl(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Object(reg, table, tags), m_Doc(static_cast<DovadoDoc*>(tags.GetPtr(OBJ_Document))) {
  (void)s_Entered;
}

// Each input still attached is told to drop this control, so no input keeps pointing at it once it
// is gone.
PreviewControl::~PreviewControl() {
  for (Input* input : m_Inputs) input->RemovePreviewControl(this);
}

// The default hooks below handle nothing: each returns false or does nothing, so a control that
// overrides none of them takes no part in events, drawing or commands.
bool PreviewControl::HandleEvent(const ID&, void*, TagList*) { return false; }

void PreviewControl::NotifyChanged(Input*, Parameter*, TagList*) {}

void PreviewControl::GLDrawControls(PreviewInfo*, TagList*) {}

bool PreviewControl::ControlDown(PreviewInfo*, const PreviewPoint&, TagList*) { return false; }

bool PreviewControl::ControlMove(PreviewInfo*, const PreviewPoint&, TagList*) { return false; }

bool PreviewControl::ControlUp(PreviewInfo*, const PreviewPoint&, TagList*) { return false; }

bool PreviewControl::ControlCommand(PreviewInfo*, int, void*, TagList*) { return false; }

// Repeating tags pile up through Add, while any other tag replaces its earlier value through Set.
// The result is always true.
bool PreviewControl::SetAttrsTagList(const TagList& tags) {
  for (const TagItem& item : tags.Flatten()) {
    if (TagRepeats(uint32_t(item.Tag)))
      m_Attrs.Add(item);
    else
      m_Attrs.Set(item);
  }
  return true;
}

bool PreviewControl::SetAttrsTagListNumber(int, const TagList&) { return false; }

void PreviewControl::GetAvailableEvents(EventList*, const ID&) {}

// The input is looked up by index under the read lock, and the lock is released before the value
// is set. An index out of range or a null value changes nothing.
void PreviewControl::SetInputs(Parameter* p, double time, int index, TagList*) {
  Input* input = nullptr;
  ObtainInputsReadLock();
  if (index >= 0 && index < int(m_Inputs.size())) input = m_Inputs[size_t(index)];
  ReleaseInputsReadLock();
  if (!input || !p) return;
  // Through the document, so the change is checked, journalled and counted for undo like any other.
  DovadoDoc* doc = input->GetOwner() ? input->GetOwner()->GetDoc() : nullptr;
  // With no owner document and no control document, the value goes straight to the input and so
  // bypasses the document's handling.
  if (!doc) doc = m_Doc;
  if (doc)
    doc->SetValue(input, p, time);
  else
    input->SetValue(p, time);
}

// No viewer draws yet.
void PreviewControl::UpdateDisplay(void*, void*) {}

// A duplicate input is not listed twice, but AddPreviewControl is still called. The lock is taken
// and released by hand, so a throwing push_back must release it before rethrowing.
void PreviewControl::AttachInput(Input* input) {
  if (!input) return;
  m_InputsLock.ObtainLock();
  try {
    if (std::find(m_Inputs.begin(), m_Inputs.end(), input) == m_Inputs.end()) m_Inputs.push_back(input);
  } catch (...) {
    m_InputsLock.ReleaseLock();
    throw;
  }
  m_InputsLock.ReleaseLock();
  input->AddPreviewControl(this);
}

// std::remove drops every copy of the input, and the input is told only after the lock is
// released.
void PreviewControl::DetachInput(Input* input) {
  if (!input) return;
  m_InputsLock.ObtainLock();
  m_Inputs.erase(std::remove(m_Inputs.begin(), m_Inputs.end(), input), m_Inputs.end());
  m_InputsLock.ReleaseLock();
  input->RemovePreviewControl(this);
}

}  // namespace Dovado
