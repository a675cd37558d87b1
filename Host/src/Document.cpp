// The document: its tools, values, connections, change notifications and undo log.
#include "Dovado/Document.h"

#include "Dovado/Preview.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Dovado/Link.h"
#include "Dovado/Memory.h"
#include "Dovado/Operator.h"
#include "Dovado/Parameter.h"
#include "Dovado/Plugin.h"
#include "Dovado/Registry.h"

namespace Dovado {

namespace {

struct DocumentList {
  std::mutex Mutex;
  std::vector<DovadoDoc*> Docs;
};

DocumentList& Documents() {
  static DocumentList* list = new DocumentList;  // outlives documents destroyed during exit
  return *list;
}

const Registry* ModuleEntry(const Object* object) { return object ? object->GetRegistry() : nullptr; }

// Objects made from a module's entries must go while the module's code is still loaded.
const bool s_HookAdded = [] {
  AddUnloadHook([](const PluginModule& module, void*) { DovadoDoc::DeleteModuleObjects(module.Handle); }, nullptr);
  return true;
}();

}  // namespace

DovadoDoc::DovadoDoc() {
  std::lock_guard<std::mutex> lock(Documents().Mutex);
  Documents().Docs.push_back(this);
}

DovadoDoc::~DovadoDoc() {
  m_Closing = true;
  m_InProgress.clear();
  for (PendingNote& note : m_Pending)
    if (note.Value) note.Value->Recycle();
  m_Pending.clear();
  ClearCache();
  while (!m_Tools.empty()) {
    Operator* op = m_Tools.back();
    try {
      DeleteTool(op);
    } catch (...) {
      // Memory ran out while the tool's neighbours heard of the disconnection: a destructor must
      // not throw, so the rest of its links are cut without a word.
      CutLinks(op);
      m_Tools.pop_back();
      delete op;
    }
  }
  std::lock_guard<std::mutex> lock(Documents().Mutex);
  auto& docs = Documents().Docs;
  docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end());
}

std::vector<DovadoDoc*> DovadoDoc::AllDocuments() {
  std::lock_guard<std::mutex> lock(Documents().Mutex);
  return Documents().Docs;
}

void DovadoDoc::Warn(const std::string& text) {
  if (std::find(m_Warnings.begin(), m_Warnings.end(), text) == m_Warnings.end()) m_Warnings.push_back(text);
}

// ---- tools ----

Operator* DovadoDoc::CreateTool(const ID& id, const char* name, std::string* error) {
  auto fail = [&](const std::string& why) -> Operator* {
    if (error) *error = why;
    return nullptr;
  };
  const Registry* reg = ClassRegistry.Find(id);
  if (!reg) return fail(std::string("unknown tool ID \"") + id.Text() + "\"");
  const NewFunc factory = reg->GetFactory();
  if (!factory) return fail(std::string("\"") + id.Text() + "\" is a base or type, not a tool (no factory)");
  if (!reg->IsReady()) return fail(std::string("\"") + id.Text() + "\" is not ready (its module did not initialise it)");
  const auto noMemory = [&] {
    return fail(std::string("not enough memory to create ") +
                (name && *name ? std::string("tool \"") + name + "\" (" + id.Text() + ")"
                               : std::string("a \"") + id.Text() + "\" tool"));
  };
  const TagList tags{{OBJ_Document, static_cast<const void*>(this)}};
  Object* object = nullptr;
  try {
    object = factory(reg, ScriptVal::NilValue(), tags);
  } catch (const std::bad_alloc&) {
    return noMemory();
  } catch (const std::exception& e) {
    return fail(std::string("creating \"") + id.Text() + "\" failed: " + e.what());
  } catch (...) {
    return fail(std::string("creating \"") + id.Text() + "\" failed");
  }
  if (!object) return noMemory();
  auto* op = dynamic_cast<Operator*>(object);
  if (!op) {
    delete object;
    return fail(std::string("\"") + id.Text() + "\" is not a tool");
  }
  try {
    const size_t allocated = Reuser::BlockSize(dynamic_cast<void*>(object));
    if (allocated && op->SizeOf() != allocated)
      Warn(std::string("\"") + id.Text() + "\": SizeOf() is " + std::to_string(op->SizeOf()) +
           " but its factory allocated " + std::to_string(allocated) + " bytes");
    AddTool(op, name);
  } catch (const std::bad_alloc&) {
    // Not yet among the document's tools: it goes again.
    if (std::find(m_Tools.begin(), m_Tools.end(), op) == m_Tools.end()) delete op;
    return noMemory();
  }
  return op;
}

void DovadoDoc::AddTool(Operator* op, const char* name) {
  if (!op || std::find(m_Tools.begin(), m_Tools.end(), op) != m_Tools.end()) return;
  op->SetDoc(this);
  std::string chosen = name && *name ? name : "";
  if (chosen.empty()) {
    const Registry* reg = op->GetRegistry();
    std::string base = reg ? reg->GetShortName() : "";
    if (base.empty()) base = reg ? reg->GetID().Text() : "Tool";
    for (int n = 1; chosen.empty() || FindTool(chosen.c_str()); ++n) chosen = base + std::to_string(n);
  }
  op->SetName(chosen.c_str());
  m_Tools.push_back(op);
}

Operator* DovadoDoc::FindTool(const char* name) const {
  if (!name) return nullptr;
  for (Operator* op : m_Tools)
    if (std::strcmp(op->GetName(), name) == 0) return op;
  return nullptr;
}

void DovadoDoc::Unlink(Operator* op) {
  // Each disconnection takes the input off the output's list; no copy of the list is made, so
  // that a closing document allocates nothing here.
  for (Output* output : op->GetOutputs())
    for (size_t left = output->GetTargets().size(); left > 0 && !output->GetTargets().empty(); --left)
      Disconnect(output->GetTargets().front());
  CutLinks(op);
}

// Cuts the tool's links without telling anyone, and forgets its notes and results; allocates
// nothing.
void DovadoDoc::CutLinks(Operator* op) {
  for (Output* output : op->GetOutputs())
    for (size_t left = output->GetTargets().size(); left > 0 && !output->GetTargets().empty(); --left)
      output->GetTargets().front()->SetConnection(nullptr);
  for (Input* input : op->GetInputs()) input->SetConnection(nullptr);
  // Notes for a tool that is going away are never delivered.
  for (auto it = m_Pending.begin(); it != m_Pending.end();) {
    if (it->Target->GetOwner() == op) {
      if (it->Value) it->Value->Recycle();
      it = m_Pending.erase(it);
    } else {
      ++it;
    }
  }
  DropCacheOf(op);
}

bool DovadoDoc::DeleteTool(Operator* op) {
  // A tool whose request is running cannot go from under it.
  if (std::find(m_Tools.begin(), m_Tools.end(), op) == m_Tools.end() || m_InProgress.count(op)) return false;
  Unlink(op);
  m_Tools.erase(std::find(m_Tools.begin(), m_Tools.end(), op));
  delete op;
  return true;
}

void DovadoDoc::RenameTool(Operator* op, const char* name) {
  if (!op || !name) return;
  const std::string old = op->GetName();
  op->SetName(name);
  TagList tags{{EVTAG_Operator, static_cast<const void*>(op)}, {EVTAG_OldName, old.c_str()}, {EVTAG_NewName, name}};
  op->HandleEvent(EventID_Operator_Renamed, op, tags);
}

// ---- values and connections ----

bool DovadoDoc::SetValue(Input* input, Parameter* p, double time, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!input || !p) return fail("no input or no value");
  if (input->IsNest()) return fail(std::string("\"") + input->GetID().Text() + "\" is a nest and holds no value");
  if (!input->Accepts(p))
    return fail(std::string("input \"") + input->GetID().Text() + "\" takes " + input->GetDataType().Text() +
                ", not " + p->GetDataType().Text());
  input->SetValue(p, time);
  return true;
}

bool DovadoDoc::Connect(Operator* from, const char* output, Operator* to, const char* input, std::string* error) {
  Output* out = from ? from->FindOutput(output) : nullptr;
  Input* in = to ? to->FindInput(input) : nullptr;
  if (!out || !in) {
    if (error)
      *error = !out ? std::string("unknown output \"") + (output ? output : "") + "\""
                    : std::string("unknown input \"") + (input ? input : "") + "\"";
    return false;
  }
  return Connect(out, in, error);
}

bool DovadoDoc::Connect(Output* output, Input* input, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!output || !input) return fail("no output or no input");
  Operator* from = output->GetOwner();
  Operator* to = input->GetOwner();
  if (std::find(m_Tools.begin(), m_Tools.end(), from) == m_Tools.end() ||
      std::find(m_Tools.begin(), m_Tools.end(), to) == m_Tools.end())
    return fail("both tools must belong to this document");
  if (from == to) return fail(std::string("tool \"") + to->GetName() + "\" cannot feed itself");
  if (!input->AcceptsType(output->GetDataType()))
    return fail(std::string("input \"") + input->GetID().Text() + "\" does not accept " + output->GetDataType().Text() +
                " (output \"" + output->GetID().Text() + "\")");
  if (input->GetConnected() == output) return true;
  if (!to->OnConnect(input, output, nullptr))
    return fail(std::string("tool \"") + to->GetName() + "\" refused the connection to \"" + input->GetID().Text() + "\"");
  // A link that is replaced goes without a disconnection notice: the tool has just been told of
  // the output that takes its place, and a later notice of "no output" would undo that.
  input->SetConnection(output);
  to->OnConnected(input, output, nullptr);
  Invalidate(to);
  // The input is told what it now receives; a render failure here leaves no error behind.
  // Failures stay remembered across these renders: a flow connecting a fan-in level by level
  // would otherwise run a failing tool again for every link made below it.
  Parameter* upstream = nullptr;
  {
    // Put back also when memory runs out during the render.
    struct Connecting {
      DovadoDoc& Doc;
      std::string LastError;
      ~Connecting() {
        Doc.m_Connecting = false;
        Doc.m_LastError.swap(LastError);
      }
    } connecting{*this, m_LastError};
    m_Connecting = true;
    upstream = Render(from, output, m_CurrentTime);
  }
  const ParamRef held(upstream);
  Notify(input, upstream);
  return true;
}

bool DovadoDoc::Disconnect(Input* input) {
  if (!input || !input->GetConnected()) return false;
  Operator* to = input->GetOwner();
  to->OnConnect(input, nullptr, nullptr);  // a disconnection cannot be refused
  input->SetConnection(nullptr);
  to->OnConnected(input, nullptr, nullptr);
  if (!m_Closing) Invalidate(to);  // a closing document has emptied its cache already
  Notify(input, nullptr);
  return true;
}

// ---- notifications ----

void DovadoDoc::Notify(Input* input, Parameter* p) {
  if (m_Closing || !input || std::find(m_Tools.begin(), m_Tools.end(), input->GetOwner()) == m_Tools.end())
    return;  // a tool still being built is not told about its own defaults
  if (p) p->Use();
  m_Pending.push_back(PendingNote{input, p});
  if (!m_Delivering) Deliver();
}

void DovadoDoc::Deliver() {
  m_Delivering = true;
  while (!m_Pending.empty()) {
    const PendingNote note = m_Pending.front();
    m_Pending.pop_front();
    try {
      note.Target->GetOwner()->NotifyChanged(note.Target, note.Value, m_CurrentTime, nullptr);
    } catch (const std::exception& e) {
      Warn(std::string("tool \"") + note.Target->GetOwner()->GetName() + "\" threw while notified: " + e.what());
    } catch (...) {
      Warn(std::string("tool \"") + note.Target->GetOwner()->GetName() + "\" threw while notified");
    }
    // The viewer controls attached to the input, and those watching it, hear of it too.
    const std::vector<PreviewControl*> controls = note.Target->GetPreviewControls();
    for (PreviewControl* control : controls) control->NotifyChanged(note.Target, note.Value, nullptr);
    if (note.Value) note.Value->Recycle();
  }
  m_Delivering = false;
}

// ---- undo ----

void DovadoDoc::StartUndo(const char* name) {
  if (m_UndoDepth++ == 0) {
    m_UndoName = name ? name : "";
    m_UndoChanges = 0;
  }
}

void DovadoDoc::EndUndo() {
  if (m_UndoDepth == 0) return;
  if (--m_UndoDepth == 0 && m_UndoChanges > 0) m_UndoLog.push_back(m_UndoName);
}

void DovadoDoc::NoteChange() {
  if (m_UndoDepth > 0) ++m_UndoChanges;
}

// ---- unloading modules ----

void DovadoDoc::DropModule(void* module) {
  // Cached results and queued notes may be of the module's types; both can be made again.
  ClearCache();
  for (PendingNote& note : m_Pending)
    if (note.Value) note.Value->Recycle();
  m_Pending.clear();
  std::vector<Operator*> doomed;
  for (Operator* op : m_Tools) {
    const Registry* reg = ModuleEntry(op);
    if (reg && reg->GetModule() == module) doomed.push_back(op);
  }
  for (Operator* op : doomed) DeleteTool(op);
  for (Operator* op : m_Tools)
    for (Input* input : op->GetInputs()) input->DropValuesOfModule(module);
}

void DovadoDoc::DeleteModuleObjects(void* module) {
  if (!module) return;
  for (DovadoDoc* doc : AllDocuments()) doc->DropModule(module);
}

}  // namespace Dovado
