/*
 * Implements the morph viewer control. It keeps its own copy of the current parameter and draws it
 * through an OpenGL host. Mouse presses, drags and box selects become edited copies, and each copy
 * goes to the watched host input through SetParameter. On a press the current value is copied into
 * dragBase, and every move is built from that base plus the offset from the press point, so moves
 * never pile up. The settled flag stops NotifyChanged from replacing the value during a drag or a
 * history pass, and ready makes SetParameter drop values while SetAttrsTagList rebuilds the
 * display.
 */
#include "MW_PreviewControl.h"

#include <Dovado/Document.h>
#include <Dovado/Link.h>
#include <Dovado/Parameter.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <cmath>

#include "DrawHost_OpenGL.h"
#include "KRegistration.h"
#include "MW_Parameter.h"

using Dovado::ID;
using Dovado::TagList;

// Event IDs, private to this unit; made before the events that name them.
static Dovado::ID EMW_ControlAdd("ControlAdd", true);
static Dovado::ID EMW_ControlDelete("ControlDelete", true);
static Dovado::ID EMW_SourceDestination("SourceDestination", true);
static Dovado::ID EMW_Linear("Linear", true);
static Dovado::ID EMW_Smooth("Smooth", true);
static Dovado::ID EMW_CopySource("CopySource", true);
static Dovado::ID EMW_CopyDestination("CopyDestination", true);
static Dovado::ID EMW_ShowLinks("ShowLinks", true);

namespace {

constexpr int kKeyS = 0x53;
constexpr int kKeyT = 0x54;

// Releases a held parameter and empties the slot.
void Release(MW_Parameter*& p) {
  // Recycle gives back this slot's reference; clearing the slot makes a second call do nothing.
  if (p) p->Recycle();
  p = nullptr;
}

// The lock held for a scope.
class Locked {
 public:
  // The lock is taken in the constructor and released in the destructor, so an early return from a
  // locked block still releases it.
  explicit Locked(Dovado::LockableObject& lock) : m_Lock(lock) { m_Lock.ObtainLock(); }
  ~Locked() { m_Lock.ReleaseLock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Dovado::LockableObject& m_Lock;
};

}  // namespace

MW_PreviewControl::MW_PreviewControl(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const TagList& tags)
    : Dovado::PreviewControl(reg, table, tags) {
  const TagList none;
  // Subscribes this control to each of its eight menu events; the destructor removes it from all
  // of them.
  for (const ID* event : {&EMW_ControlAdd, &EMW_ControlDelete, &EMW_Linear, &EMW_Smooth, &EMW_SourceDestination,
                          &EMW_CopySource, &EMW_CopyDestination, &EMW_ShowLinks})
    Dovado::AddToEventTagList(*event, this, none);
}

MW_PreviewControl::~MW_PreviewControl() {
  // Detaches from the watched input before the held parameters are released.
  if (watched) watched->RemovePreviewControl(this);
  Release(parameter);
  Release(dragBase);
  Dovado::RemoveFromAllEvents(this);
}

double MW_PreviewControl::Now() const {
  const Dovado::DovadoDoc* doc = GetDoc();
  // Without a document, edits go to time 0.
  return doc ? doc->GetCurrentTime() : 0.0;
}

bool MW_PreviewControl::Held(const Dovado::PreviewInfo* info, int key) const {
  // A key counts as held when it is this event's own key or is still down.
  return info && (info->KeyCode == key || info->IsKeyHeld(key));
}


MW_Parameter* MW_PreviewControl::CurrentCopy() {
  Locked lock(parameterLock);
  // The copy is made under the lock, so a replacement on another thread cannot free the value
  // halfway through.
  return parameter ? static_cast<MW_Parameter*>(parameter->Copy()) : nullptr;
}

void MW_PreviewControl::SetParameter(MW_Parameter* p, double time) {
  if (!p) return;
  // While ready is false the value is dropped, but its reference is still given back.
  if (!ready) {
    p->Recycle();
    return;
  }
  {
    Locked lock(parameterLock);
    Release(parameter);
    parameter = p;
    // The history pass runs under the parameter lock, before the value goes out.
    PropagateHistory(p, time);
  }
  // The value handed to the input is the same object now stored in parameter.
  SetInputs(p, time, 0, nullptr);
}

// The history is walked with the inputs and then dropped; replaying it on other keyframes is
// left to the host.
void MW_PreviewControl::PropagateHistory(MW_Parameter* p, double) {
  if (!p || !p->specification || p->specification->history.Empty()) return;
  // With settled false, NotifyChanged leaves parameter alone while the inputs are walked.
  settled = false;
  ObtainInputsReadLock();
  for (Dovado::Input* input : GetInputs()) (void)input;
  ReleaseInputsReadLock();
  // Cleared so the same edits are not walked again with the next value.
  p->specification->history.Clear();
  settled = true;
}

bool MW_PreviewControl::SetAttrsTagList(const TagList& tags) {
  // ready is false only for the length of UpdateDisplay, so SetParameter drops any value that
  // arrives from inside it.
  ready = false;
  UpdateDisplay(nullptr, nullptr);
  ready = true;
  // Without INP_WatchedInput in the tags, the current watched input is kept.
  if (auto* input = static_cast<Dovado::Input*>(tags.GetPtr(Dovado::INP_WatchedInput))) {
    // Switching to a different input detaches from the old one first; passing the same input again
    // adds it once more.
    if (watched && watched != input) watched->RemovePreviewControl(this);
    watched = input;
    watched->AddPreviewControl(this);
  }
  return Dovado::PreviewControl::SetAttrsTagList(tags);
}

// Numbered attribute sets are never accepted.
bool MW_PreviewControl::SetAttrsTagListNumber(int, const TagList&) { return false; }

void MW_PreviewControl::NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, TagList*) {
  if (!p) return;
  if (input && input == watched) {
    const auto* number = dynamic_cast<Dovado::Number*>(p);
    // Only finite values within plus or minus 1e9 pass, so the int cast below cannot overflow;
    // 7.9, for example, becomes 7 samples.
    if (!number || !std::isfinite(number->Value) || std::fabs(number->Value) > 1e9) return;
    const int samples = int(number->Value);
    // An unchanged count skips the base notification.
    if (samples == context.samples) return;
    context.samples = samples;
  } else {
    // During a drag or a history pass the host's echo is ignored, so the drag keeps building on
    // its own base.
    if (!settled) return;
    auto* morph = dynamic_cast<MW_Parameter*>(p);
    if (!morph) return;
    Locked lock(parameterLock);
    Release(parameter);
    // Stores a copy; p itself remains the host's.
    parameter = static_cast<MW_Parameter*>(morph->Copy());
  }
  Dovado::PreviewControl::NotifyChanged(input, p, nullptr);
}

void MW_PreviewControl::GLDrawControls(Dovado::PreviewInfo* info, TagList* tags) {
  {
    Locked lock(parameterLock);
    if (parameter && parameter->specification && info) {
      // Drawing stays under the lock, so the specification cannot be swapped out mid-draw.
      DrawHost_OpenGL host(info);
      parameter->specification->Draw(&context, &host);
    }
  }
  Dovado::PreviewControl::GLDrawControls(info, tags);
}

bool MW_PreviewControl::ControlDown(Dovado::PreviewInfo* info, const Dovado::PreviewPoint& point, TagList* tags) {
  {
    Locked lock(parameterLock);
    // With nothing to edit, the press goes to the base control.
    if (!parameter || !info) return Dovado::PreviewControl::ControlDown(info, point, tags);
  }
  KVector2 p(float(point.X), float(point.Y));
  Dovado::DovadoDoc* doc = GetDoc();
  // With Insert held or the Add toggle on, the press adds a point at p as one undo step and skips
  // selection and dragging.
  if (Held(info, Dovado::KEY_Insert) || context.insert) {
    if (doc) doc->StartUndo("Insert points");
    MW_Parameter* added = nullptr;
    {
      Locked lock(parameterLock);
      // Checked again after relocking, because parameter can change between the two locked blocks.
      if (parameter) added = parameter->AddItemOf(&context, p);
    }
    // When there was no parameter, added is null and SetParameter does nothing.
    SetParameter(added, Now());
    if (doc) doc->EndUndo();
    return true;
  }
  downAt = p;
  // Example: one image unit spanning 800 pixels, with a grab-distance preference of 4, gives pick
  // 4 / 800 = 0.005 image units; the max with 1 keeps zero or tiny widths from dividing.
  const double pixels = std::trunc(info->TransformXOut(1.0) - info->TransformXOut(0.0));
  const float pick = float(double(Dovado::GetPrefLong(Dovado::PREF_GrabDistance)) / std::max(std::fabs(pixels), 1.0));
  // Control held makes this selection additive; Alt held turns on the axis constraint.
  context.additive = Held(info, Dovado::KEY_Control);
  axisConstraint = Held(info, Dovado::KEY_Alt);
  // With kKeyS or kKeyT held, the press starts a size or rotate drag with no hit test; otherwise a
  // miss falls through to the base control.
  if (!Held(info, kKeyS) && !Held(info, kKeyT)) {
    bool hit = false;
    {
      Locked lock(parameterLock);
      hit = parameter && parameter->Select(&context, p, pick);
    }
    if (!hit) return Dovado::PreviewControl::ControlDown(info, point, tags);
  }
  // dragState 2 marks a drag in progress, and ControlMove edits only in that state.
  dragState = 2;
  settled = false;
  // The base is copied before dragLock is taken, so the two locks are never held at once.
  MW_Parameter* base = CurrentCopy();
  {
    Locked lock(dragLock);
    Release(dragBase);
    dragBase = base;
  }
  // The undo step opens on the first move, so a click without movement leaves no undo entry.
  undoOpen = false;
  Dovado::PreviewControl::ControlDown(info, point, tags);
  return true;
}

bool MW_PreviewControl::ControlMove(Dovado::PreviewInfo* info, const Dovado::PreviewPoint& point, TagList* tags) {
  Dovado::PreviewControl::ControlMove(info, point, tags);
  if (!info) return false;
  const double sx = info->AspectScaleXOut(1.0);
  // The aspect is refreshed on every move, drag or not; a zero x scale keeps the old value.
  if (sx != 0.0) context.aspect = float(info->AspectScaleYOut(1.0) / sx);
  if (dragState != 2) return false;
  {
    Locked lock(dragLock);
    if (!dragBase) return false;
  }
  Dovado::DovadoDoc* doc = GetDoc();
  if (!undoOpen && doc) {
    doc->StartUndo("Moving points");
    undoOpen = true;
  }
  axisConstraint = Held(info, Dovado::KEY_Alt);
  // Offsets are always measured from the press point against the drag base, so each move replaces
  // the last one instead of adding to it.
  KVector2 delta = KVector2(float(point.X), float(point.Y)) - downAt;
  // For example, a delta of (3, -10) becomes (0, -10); equal magnitudes keep both components.
  if (axisConstraint) {
    if (std::fabs(delta.x) < std::fabs(delta.y))
      delta.x = 0.0f;
    else if (std::fabs(delta.y) < std::fabs(delta.x))
      delta.y = 0.0f;
  }
  MW_Parameter* moved = nullptr;
  {
    Locked lock(dragLock);
    if (!dragBase) return false;
    // Rotate and size both work about the press point; kKeyT is checked first, so it wins when
    // both keys are held.
    if (Held(info, kKeyT))
      moved = dragBase->RotateOf(&context, downAt, delta);
    else if (Held(info, kKeyS))
      moved = dragBase->SizeOf(&context, downAt, delta);
    else
      moved = dragBase->MoveOf(&context, delta);
  }
  SetParameter(moved, Now());
  return true;
}

bool MW_PreviewControl::ControlUp(Dovado::PreviewInfo* info, const Dovado::PreviewPoint& point, TagList* tags) {
  Dovado::DovadoDoc* doc = GetDoc();
  // Closes the undo step that the first move opened, if there was one.
  if (undoOpen && doc) doc->EndUndo();
  undoOpen = false;
  const bool base = Dovado::PreviewControl::ControlUp(info, point, tags);
  dragState = 0;
  // From here, echoes from the host update the parameter again.
  settled = true;
  return base;
}

bool MW_PreviewControl::ControlCommand(Dovado::PreviewInfo* info, int command, void* data, TagList* tags) {
  // Only a select command that carries data is handled here, and the data is read as two corner
  // points.
  if (command != Dovado::CCMD_Select || !data) return Dovado::PreviewControl::ControlCommand(info, command, data, tags);
  const auto* corners = static_cast<const Dovado::PreviewPoint*>(data);
  // The corners are ordered into minima and maxima whatever way the box was dragged: (5,1) and
  // (2,4) give low (2,1) and high (5,4).
  KVector2 low(float(std::min(corners[0].X, corners[1].X)), float(std::min(corners[0].Y, corners[1].Y)));
  KVector2 high(float(std::max(corners[0].X, corners[1].X)), float(std::max(corners[0].Y, corners[1].Y)));
  context.additive = Held(info, Dovado::KEY_Control);
  Locked lock(parameterLock);
  if (parameter) parameter->Select(&context, low, high);
  // Returns true even without a parameter, so the base never handles the box.
  return true;
}

template <class Edit>
void MW_PreviewControl::Apply(Edit&& edit) {
  MW_Parameter* result = nullptr;
  {
    Locked lock(parameterLock);
    // edit gives a new value or null, and SetParameter ignores null.
    if (parameter) result = edit(*parameter);
  }
  SetParameter(result, Now());
}

bool MW_PreviewControl::HandleEvent(const ID& event, void* data, TagList* tags) {
  const auto* args = static_cast<const Dovado::EventArgs*>(data);
  // Missing args read as value 0 and unchecked.
  const intptr_t value = args ? args->Data : 0;
  const bool checked = args && args->Checked == 1;
  bool handled = true;
  if (event == EMW_ControlAdd) {
    context.insert = checked;
  } else if (event == EMW_ControlDelete) {
    Dovado::DovadoDoc* doc = GetDoc();
    // Delete gets an undo step of its own; the other menu edits do not open one here.
    if (doc) doc->StartUndo("Delete points");
    Apply([this](MW_Parameter& p) { return p.DeleteOf(&context); });
    if (doc) doc->EndUndo();
  } else if (event == EMW_Linear || event == EMW_Smooth) {
    const bool curved = event == EMW_Smooth;
    Apply([this, curved](MW_Parameter& p) { return p.CurvedOf(&context, curved); });
  } else if (event == EMW_CopySource) {
    // CopyOf(0, 1) serves the "Copy source (to destination)" item and CopyOf(1, 0) the reverse
    // one.
    Apply([this](MW_Parameter& p) { return p.CopyOf(&context, 0, 1); });
  } else if (event == EMW_CopyDestination) {
    Apply([this](MW_Parameter& p) { return p.CopyOf(&context, 1, 0); });
  } else if (event == EMW_SourceDestination) {
    // Out-of-range modes are kept; the controls compare them as they are.
    context.mode = int(value);
  } else if (event == EMW_ShowLinks) {
    context.showLinks = checked;
  } else {
    handled = false;
  }
  // Redraws only for events this control answered; the base control still sees every event.
  if (handled) UpdateDisplay(nullptr, nullptr);
  const bool base = Dovado::PreviewControl::HandleEvent(event, data, tags);
  return handled || base;
}

void MW_PreviewControl::GetAvailableEvents(Dovado::EventList* list, const ID& id) {
  Dovado::PreviewControl::GetAvailableEvents(list, id);
  // Items are added only for the null ID, after the base's own items.
  if (!list || !id.IsNull()) return;
  const auto toggle = [list](const ID& event, const char* name, intptr_t data, const char* tip, bool on) {
    list->AddEventTagList(event, name, data, TagList{{Dovado::EVTAG_Checked, on ? 1 : 0}, {Dovado::EVTAG_Help, tip}});
  };
  const auto plain = [list](const ID& event, const char* name, const char* tip) {
    list->AddEventTagList(event, name, 0, TagList{{Dovado::EVTAG_Help, tip}});
  };
  static const char* const kModes[5][2] = {
      {"Source only", "Manipulate source"},
      {"Source", "Manipulate source (but also see destination)"},
      {"Source and Destination", "Manipulate source and destination together"},
      {"Destination", "Manipulate destination (but also see source)"},
      {"Destination only", "Manipulate destination"}};
  // Five toggles share one event; each carries its index as data, HandleEvent stores that index in
  // context.mode, and the current mode is shown checked.
  for (int m = 0; m < 5; ++m) toggle(EMW_SourceDestination, kModes[m][0], m, kModes[m][1], context.mode == m);
  plain(EMW_Linear, "Linear", "Make linear");
  plain(EMW_Smooth, "Smooth", "Make smooth");
  toggle(EMW_ControlAdd, "Add", 0, "Add elements while clicking (or hold [Insert])", context.insert);
  plain(EMW_ControlDelete, "Delete", "Delete selected elements");
  plain(EMW_CopySource, "Copy source", "Copy source (to destination)");
  plain(EMW_CopyDestination, "Copy destination", "Copy destination (to source)");
  toggle(EMW_ShowLinks, "Show links", 0, "Show links between source and destination", context.showLinks);
}

// ---- Registration ----

namespace {

Dovado::Object* MW_PreviewControl_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                          const TagList& tags) {
  return KNewObject<MW_PreviewControl>(reg, table, tags);
}

bool EnterControl(Dovado::Registry& reg, const ID& id, const Dovado::ScriptInfo& scriptInfo) {
  return KRegisterGuarded(id.Text(), [&] {
    // Records that MW_PreviewControl derives from PreviewControl before the registry entry is
    // made.
    Dovado::SetTypeInfo(typeid(MW_PreviewControl), typeid(Dovado::PreviewControl));
    KRegPairs pairs;
    KAddHead(pairs, &Dovado::Object::RegInit, &Dovado::Object::RegCleanup, Dovado::CK_PreviewControl,
             &Dovado::PreviewControl::ClassID, &scriptInfo, "MW_PreviewControl");
    // The factory entry builds controls through KNewObject with the host's registry, table and
    // tags.
    pairs.AddFunc(RegTag_Factory, &MW_PreviewControl_newfunc);
    pairs.Enter(reg, id);
  });
}

}  // namespace

ID MW_PreviewControl::ClassID("VessikLantry.VX_MorphControl", true);
static Dovado::ScriptInfoT<MW_PreviewControl> __ScriptInfo_MW_PreviewControl(1, MW_PreviewControl::ClassID.Text(), "",
                                                                              "");
Dovado::Registry MW_PreviewControl::Reg;
// Runs at static initialisation, after ClassID, the script info and Reg above, which are declared
// first.
static const bool s_MW_PreviewControlEntered =
    EnterControl(MW_PreviewControl::Reg, MW_PreviewControl::ClassID, __ScriptInfo_MW_PreviewControl);

Dovado::InternalEvent Event_Morph_ControlAdd;
Dovado::InternalEvent Event_Morph_ControlDelete;
Dovado::InternalEvent Event_Morph_SourceDestination;
Dovado::InternalEvent Event_Morph_Linear;
Dovado::InternalEvent Event_Morph_Smooth;
Dovado::InternalEvent Event_Morph_CopySource;
Dovado::InternalEvent Event_Morph_CopyDestination;
Dovado::InternalEvent Event_Morph_Links;

// Binds each exported event to the same ID that HandleEvent compares against, under its menu name.
static const bool s_MorphEventsNamed = [] {
  const TagList none;
  Event_Morph_ControlAdd.InitEventTagList("Add elements", EMW_ControlAdd, none);
  Event_Morph_ControlDelete.InitEventTagList("Delete elements", EMW_ControlDelete, none);
  Event_Morph_SourceDestination.InitEventTagList("Manipulate source or destination", EMW_SourceDestination, none);
  Event_Morph_Linear.InitEventTagList("Make linear", EMW_Linear, none);
  Event_Morph_Smooth.InitEventTagList("Make smooth", EMW_Smooth, none);
  Event_Morph_CopySource.InitEventTagList("Copy source to destination", EMW_CopySource, none);
  Event_Morph_CopyDestination.InitEventTagList("Copy destination to source", EMW_CopyDestination, none);
  Event_Morph_Links.InitEventTagList("Show links", EMW_ShowLinks, none);
  return true;
}();
