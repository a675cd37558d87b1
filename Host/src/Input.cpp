// Inputs: attributes, visibility, static values and keyframes, defaults, hard limits and the
// connection to an upstream output.
#include <cmath>
#include <new>

#include "Dovado/Document.h"
#include "Dovado/Journal.h"
#include "Dovado/Link.h"
#include "Dovado/Operator.h"
#include "Dovado/Parameter.h"

namespace Dovado {

namespace {

// Any time no more than 1 above TIME_UNDEFINED counts as undefined, not only the exact value.
bool IsUndefinedTime(double time) { return time <= TIME_UNDEFINED + 1.0; }

// A null parameter or a parameter without a registry never matches.
bool OfModule(const Parameter* p, void* module) {
  return p && p->GetRegistry() && p->GetRegistry()->GetModule() == module;
}

// A value the host allocator could not make: null would read as an input without a value (or a
// type that does not interpolate), so memory running short throws instead.
template <class T>
T* Made(T* value) {
  if (!value) throw std::bad_alloc();
  return value;
}

}  // namespace

Input::Input(Operator* owner, const char* name, const ID& id, const TagList& tags, bool nest)
    : Link(owner, name, id, tags), m_Nest(nest) {}

// Disconnecting first removes this input from the upstream output's target list before the keys
// and static value are recycled.
Input::~Input() {
  SetConnection(nullptr);
  RemoveKeys();
  if (m_Static) m_Static->Recycle();
}

bool Input::SetAttrsTagList(const TagList& tags) {
  Journal::RecordTags(JournalEntry::SetAttrs, this, tags);
  MergeAttrs(tags);
  return true;
}

// The argument is the host's redraw hint; the stand-in has no panel to redraw.
void Input::Show(int) { SetAttrsTagList(TagList{{INP_Visible, 1}}); }
void Input::Hide(int) { SetAttrsTagList(TagList{{INP_Visible, 0}}); }

// Nest inputs accept no type at all, and a null type is never accepted.
bool Input::AcceptsType(const ID& type) const {
  if (m_Nest || type.IsNull()) return false;
  for (const ID& accepted : GetDataTypes()) {
    if (accepted == type) return true;
    // A mask input reads the alpha of any image.
    if (accepted == CLSID_DataType_Mask && type == CLSID_DataType_Image) return true;
  }
  return false;
}

bool Input::Accepts(const Parameter* p) const { return p && AcceptsType(p->GetDataType()); }

// The negated test also catches NaN, which becomes the minimum when one is set; with only a
// maximum, NaN passes. With limits 0 and 1, -2 gives 0 and 3 gives 1.
double Input::Clamp(double v) const {
  if (m_Attrs.Has(INP_MinAllowed) && !(v >= m_Attrs.GetDouble(INP_MinAllowed))) v = m_Attrs.GetDouble(INP_MinAllowed);
  if (m_Attrs.Has(INP_MaxAllowed) && v > m_Attrs.GetDouble(INP_MaxAllowed)) v = m_Attrs.GetDouble(INP_MaxAllowed);
  return v;
}

// The result is always a reference the caller holds: either a new clamped Number or p with one
// more use. The caller's own reference to p stays its own.
Parameter* Input::Prepare(Parameter* p) const {
  if (auto* number = dynamic_cast<Number*>(p)) {
    const double v = Clamp(number->Value);
    if (v != number->Value) return new Number(v);  // the caller's value stays as it was
  }
  p->Use();
  return p;
}

void Input::SetValue(Parameter* p, double time) {
  if (!p) return;
  DovadoDoc* doc = m_Owner ? m_Owner->GetDoc() : nullptr;
  if (!Accepts(p)) {
    if (doc)
      doc->Warn(std::string("input ") + m_ID.Text() + " refused a value of type " + p->GetDataType().Text());
    return;
  }
  // Once keys exist, a timed value becomes a key. An undefined time still replaces the static
  // value, which GetValueAt reads only while there are no keys.
  if (!IsUndefinedTime(time) && !m_Keys.empty()) {
    SetKey(p, time);
    return;
  }
  Parameter* kept = Prepare(p);
  if (!kept) return;  // out of memory while clamping: the old value stays
  // The old value is recycled only after Prepare took a use of the new one, so setting the same
  // parameter again keeps it alive.
  if (m_Static) m_Static->Recycle();
  m_Static = kept;
  JournalEntry entry(JournalEntry::SetValue);
  entry.Object = this;
  entry.Value = kept;
  entry.Time = time;
  Journal::Record(entry);
  Changed(kept);
}

// A key at exactly the same time is replaced, and its old value is recycled.
void Input::SetKey(Parameter* p, double time) {
  if (!p || !Accepts(p) || IsUndefinedTime(time)) return;
  Parameter* kept = Prepare(p);
  if (!kept) return;
  auto found = m_Keys.find(time);
  if (found != m_Keys.end()) {
    found->second->Recycle();
    found->second = kept;
  } else {
    m_Keys.emplace(time, kept);
  }
  JournalEntry entry(JournalEntry::SetValue);
  entry.Object = this;
  entry.Value = kept;
  entry.Time = time;
  Journal::Record(entry);
  Changed(kept);
}

void Input::RemoveKeys() {
  for (auto& key : m_Keys) key.second->Recycle();
  m_Keys.clear();
}

void Input::Changed(Parameter* p) {
  DovadoDoc* doc = m_Owner ? m_Owner->GetDoc() : nullptr;
  if (!doc) return;
  doc->NoteChange();
  doc->Invalidate(m_Owner);
  doc->Notify(this, p);
}

// Returns a counted reference, either an existing value given one more use or a newly made one.
// Times before the first key hold the first key, times after the last key hold the last key, and
// an exact hit returns that key.
Parameter* Input::GetValueAt(double time) {
  if (m_Nest) return nullptr;
  if (!m_Keys.empty()) {
    auto after = m_Keys.lower_bound(time);
    Parameter* held = nullptr;
    if (after == m_Keys.end())
      held = m_Keys.rbegin()->second;
    else if (after == m_Keys.begin() || after->first == time)
      held = after->second;
    if (held) {
      held->Use();
      return held;
    }
    // Here after is neither the first nor the end entry, so before is valid. With keys at 10 and
    // 20, time 15 gives f = 0.5.
    auto before = std::prev(after);
    const double f = (time - before->first) / (after->first - before->first);
    // A null mix together with a changed shortfall count means memory ran out. A null mix with an
    // unchanged count means the type has no interpolation.
    const uint64_t shortfalls = MemoryShortfalls();
    Parameter* mixed = before->second->InterpolateWith(1.0 - f, after->second, nullptr);
    if (mixed) return mixed;
    if (MemoryShortfalls() != shortfalls) throw std::bad_alloc();
    before->second->Use();  // a type without interpolation holds the earlier key
    return before->second;
  }
  if (m_Static) {
    m_Static->Use();
    return m_Static;
  }
  return MakeDefault();
}

// The number default is clamped to the allowed range. Types with no default, or a registry that
// makes no Parameter, give null.
Parameter* Input::MakeDefault() const {
  const ID type = GetDataType();
  if (type == CLSID_DataType_Number) return Made(new Number(Clamp(m_Attrs.GetDouble(INP_Default, 0.0))));
  if (type == CLSID_DataType_Point)
    return Made(new Point(m_Attrs.GetDouble(INP_DefaultX), m_Attrs.GetDouble(INP_DefaultY)));
  if (type == CLSID_DataType_Text) return Made(new Text(StringT<char>(m_Attrs.GetText(INP_DefaultText, ""))));
  if (type == CLSID_DataType_ID) return Made(new IDValue(m_Attrs.GetID(INP_DefaultID)));
  if (type == CLSID_DataType_LookUpTable) return Made(new LookUpTable());
  // A registered parameter type makes its own new value, from a nil table.
  const Registry* entry = ClassRegistry.Find(type);
  if (entry && entry->IsReady() && entry->GetKind() == CK_ParameterType) {
    const uint64_t shortfalls = MemoryShortfalls();
    Object* made = entry->New(ScriptVal::NilValue(), TagList());
    if (auto* value = dynamic_cast<Parameter*>(made)) return value;
    delete made;
    if (MemoryShortfalls() != shortfalls) throw std::bad_alloc();
  }
  return nullptr;
}

// A connected input always renders upstream. Connected but without a document, it yields null
// rather than its own value.
Parameter* Input::GetSourceTagList(double time, uint32_t flags, TagList*) {
  DovadoDoc* doc = m_Owner ? m_Owner->GetDoc() : nullptr;
  if (m_Connected && doc) {
    RenderOptions options;
    options.Quick = (flags & REQF_Quick) != 0;
    return doc->Render(m_Connected->GetOwner(), m_Connected, time, options);
  }
  if (m_Connected) return nullptr;
  return GetValueAt(time);
}

// Connecting again to the current output returns early, so the target list never gets a duplicate.
// A null output only disconnects.
void Input::SetConnection(Output* output) {
  if (m_Connected == output) return;
  // The new output lists this input first: when memory runs out there, the link stays as it was
  // and both ends agree.
  if (output) output->m_Targets.push_back(this);
  if (m_Connected) {
    auto& targets = m_Connected->m_Targets;
    for (auto it = targets.begin(); it != targets.end(); ++it)
      if (*it == this) {
        targets.erase(it);
        break;
      }
  }
  m_Connected = output;
}

// A null control or one already listed is ignored.
void Input::AddPreviewControl(PreviewControl* control) {
  if (!control) return;
  for (PreviewControl* c : m_Controls)
    if (c == control) return;
  m_Controls.push_back(control);
}

// Removes the first match only; a control not in the list is ignored.
void Input::RemovePreviewControl(PreviewControl* control) {
  for (auto it = m_Controls.begin(); it != m_Controls.end(); ++it)
    if (*it == control) {
      m_Controls.erase(it);
      return;
    }
}

void Input::DropValuesOfModule(void* module) {
  if (OfModule(m_Static, module)) {
    m_Static->Recycle();
    m_Static = nullptr;
  }
  // erase returns the next entry, so the loop advances only when nothing was removed.
  for (auto it = m_Keys.begin(); it != m_Keys.end();) {
    if (OfModule(it->second, module)) {
      it->second->Recycle();
      it = m_Keys.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Dovado
