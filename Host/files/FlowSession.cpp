// Building a document from a flow file, and rendering it.
#include "FlowSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "Dovado/Image.h"
#include "Dovado/Link.h"
#include "Dovado/Scene3DTools.h"
#include "Dovado/Operator.h"
#include "Dovado/Plugin.h"
#include "FramePattern.h"
#include "ImageFile.h"
#include "Loader.h"
#include "ValueText.h"

namespace Dovado {

namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A name relative to the current folder when it exists there, else beside the flow file when it
// exists there; otherwise as given, so that the message about it names what the flow says.
std::string Resolve(const std::string& given, const std::string& folder) {
  // Returns the name unchanged when it is empty, absolute or found from the current folder;
  // otherwise it tries the flow's folder. Example: "lut.png" missing here, flow folder "/shots/a"
  // holding it, gives "/shots/a/lut.png".
  if (given.empty() || given[0] == '/' || FileOrSequenceExists(given)) return given;
  const std::string beside = folder + "/" + given;
  return FileOrSequenceExists(beside) ? beside : given;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Examples: "a.png" gives ".", "/a.png" gives "/", "out/x/a.png" gives "out/x".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True for any kind of entry, not only files.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string NotAFolder(const std::string& path) { return Quote(path) + " is a file, not a folder"; }

// Makes each missing folder along the path, prefix by prefix. The search starts at 1 so that a
// leading "/" yields no empty prefix. Example: "out/x" tries "out", then "out/x". An empty path
// makes nothing and succeeds.
bool MakeFolders(const std::string& path, std::string& why) {
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    // An existing entry on the way that is not a folder stops the walk with a message naming it.
    if (!part.empty() && !IsFolder(part) && Exists(part)) {
      why = NotAFolder(part);
      return false;
    }
    // EEXIST is tolerated because the folder may appear between the IsFolder check and mkdir.
    if (!part.empty() && !IsFolder(part) && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      why = part + ": cannot make the folder: " + std::strerror(errno);
      return false;
    }
    // The last pass, with end at npos, has handled the whole path.
    if (end == std::string::npos) return true;
  }
}

// True when from feeds to, directly or through other tools.
bool Feeds(const Operator* from, const Operator* to) {
  // Depth-first walk over every output's targets. The seen set stops tools reached by several
  // paths from being walked again. Feeds(x, x) is true at once.
  std::set<const Operator*> seen;
  std::vector<const Operator*> todo{from};
  while (!todo.empty()) {
    const Operator* current = todo.back();
    todo.pop_back();
    if (current == to) return true;
    if (!seen.insert(current).second) continue;
    for (const Output* output : current->GetOutputs())
      for (const Input* target : output->GetTargets()) todo.push_back(target->GetOwner());
  }
  return false;
}

// Comma-separated link IDs for messages, "none" when the tool has no links of that kind.
template <class L>
std::string LinkList(const std::vector<L*>& links) {
  std::string list;
  for (const L* link : links) list += (list.empty() ? "" : ", ") + std::string(link->GetID().Text());
  return list.empty() ? "none" : list;
}

std::string ToolText(const Operator* op) {
  return "tool " + Quote(op->GetName()) + " (" + op->GetClassID().Text() + ")";
}

// The target as written, link unquoted, e.g. "morph.Morph Setup".
std::string RefText(const FlowStatement& st) { return st.Target.Tool + (st.Target.Link.empty() ? "" : "." + st.Target.Link); }

}  // namespace

FlowSession::FlowSession() : m_Doc(new DovadoDoc) {}

FlowSession::~FlowSession() {
  // Staged but uncommitted files are removed first. The document is reset so its tools are deleted
  // while the plug-in code is still loaded. Modules are then unloaded in the reverse of their load
  // order.
  Discard();
  m_Doc.reset();
  for (auto it = m_Modules.rbegin(); it != m_Modules.rend(); ++it) UnloadPlugin(*it);
}

std::vector<std::string> FlowSession::Warnings() const {
  // Loader problems come first, then the document's warnings.
  std::vector<std::string> all = m_PluginProblems;
  all.insert(all.end(), m_Doc->GetWarnings().begin(), m_Doc->GetWarnings().end());
  return all;
}

// ---- building ----

namespace {

// Memory that runs out outside a request (making a value's text, writing a file) ends the
// statement, named by its file and line like any other failure.
std::string OutOfMemory(const FlowStatement& st) {
  // Example: "out of memory at blur.Size: nothing of this run was written".
  return std::string("out of memory") + (st.Target.Tool.empty() ? "" : " at " + RefText(st)) +
         ": nothing of this run was written";
}

}  // namespace

// Applies statements in file order and stops at the first that fails. The document keeps whatever
// earlier statements made. NotifyLoaded runs only when every statement succeeded.
bool FlowSession::Build(const FlowFile& flow, std::string& error) {
  Loader::Enter();
  for (const FlowStatement& st : flow.Statements) {
    std::string why;
    // Set before Apply so clamp warnings raised inside it name this statement.
    m_Where = flow.Path + ":" + std::to_string(st.Line);
    bool applied = false;
    try {
      applied = Apply(flow, st, why);
    } catch (const std::bad_alloc&) {
      why = OutOfMemory(st);
    }
    if (!applied) {
      error = flow.Path + ":" + std::to_string(st.Line) + ": " + why;
      return false;
    }
  }
  NotifyLoaded();
  return true;
}

bool FlowSession::Apply(const FlowFile& flow, const FlowStatement& st, std::string& why) {
  switch (st.What) {
    case FlowStatement::Plugin: return OpenPlugin(flow, st, why);
    case FlowStatement::Format: m_Doc->SetFormat(st.Picture); return true;
    case FlowStatement::Tool: return MakeTool(flow, st, why);
    case FlowStatement::Connect: return ConnectTools(st, why);
    case FlowStatement::Set: {
      Input* input = FindInput(st.Target, why);
      if (input) input->RemoveKeys();  // a set value replaces earlier keyframes
      // Relies on the reader giving a set statement exactly one value.
      return input && SetText(flow, input, st.Values.front(), TIME_UNDEFINED, why);
    }
    case FlowStatement::Color: return SetColor(st, why);
    case FlowStatement::Curve: return SetCurve(st, why);
    case FlowStatement::Key: return SetKeys(flow, st, why);
    case FlowStatement::Param: return SetParam(st, why);
    // Only checks that the named link exists. Rendering and printing happen in Run.
    case FlowStatement::Render:
    case FlowStatement::Print: return CheckOutput(st, why);
  }
  // Reached only for a What outside the listed kinds.
  return true;
}

bool FlowSession::OpenPlugin(const FlowFile& flow, const FlowStatement& st, std::string& why) {
  std::string path = Resolve(st.Path, flow.Folder);
  if (path.find('/') == std::string::npos) path = "./" + path;  // a bare name would search the library path
  if (!FileOrSequenceExists(path)) {
    why = "plug-in " + Quote(st.Path) + " not found (looked in the current folder and beside the flow file)";
    return false;
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {  // loading a FIFO would wait for ever
    why = "plug-in " + Quote(st.Path) + " is not a file";
    return false;
  }
  // If push_back could grow the vector after LoadPlugin succeeded, running out of memory there
  // would lose the module. Reserving first avoids that.
  m_Modules.reserve(m_Modules.size() + 1);  // so that a loaded module is always kept, to be unloaded
  PluginModule* module = Dovado::LoadPlugin(path.c_str(), &why);
  if (!module) return false;
  m_Modules.push_back(module);
  // Problems are prefixed with the resolved path, which can differ from the name the flow gives.
  for (const std::string& problem : module->Problems) m_PluginProblems.push_back(path + ": " + problem);
  return true;
}

bool FlowSession::MakeTool(const FlowFile& flow, const FlowStatement& st, std::string& why) {
  // On failure the reason comes from CreateTool through why.
  Operator* op = m_Doc->CreateTool(ID(st.ClassID.c_str()), st.Name.c_str(), &why);
  if (!op) return false;
  // Settings are looked up by the new tool's name. The first bad setting ends the statement, and
  // the tool stays in the document.
  for (const FlowSetting& setting : st.Settings) {
    Input* input = FindInput(FlowRef{st.Name, setting.Input}, why);
    if (!input || !SetText(flow, input, setting.Value, TIME_UNDEFINED, why)) return false;
  }
  return true;
}

Input* FlowSession::FindInput(const FlowRef& ref, std::string& why) const {
  const Operator* op = m_Doc->FindTool(ref.Tool.c_str());
  if (!op) {
    why = "unknown tool " + Quote(ref.Tool);
    return nullptr;
  }
  // An empty link means main input 1.
  Input* input = ref.Link.empty() ? op->FindMainInput(1) : op->FindInput(ref.Link.c_str());
  if (!input)
    why = ToolText(op) + " has no " + (ref.Link.empty() ? "main input" : "input " + Quote(ref.Link)) +
          " (inputs: " + LinkList(op->GetInputs()) + ")";
  return input;
}

Output* FlowSession::FindOutput(const FlowRef& ref, std::string& why) const {
  const Operator* op = m_Doc->FindTool(ref.Tool.c_str());
  if (!op) {
    why = "unknown tool " + Quote(ref.Tool);
    return nullptr;
  }
  Output* output = ref.Link.empty() ? op->FindMainOutput(1) : op->FindOutput(ref.Link.c_str());
  // A tool with no main output but exactly one output uses that one. For example, a single output
  // not marked main still serves "render mesh".
  if (!output && ref.Link.empty() && op->GetOutputs().size() == 1) output = op->GetOutputs().front();
  if (!output)
    why = ToolText(op) + " has no " + (ref.Link.empty() ? "main output" : "output " + Quote(ref.Link)) +
          " (outputs: " + LinkList(op->GetOutputs()) + ")";
  return output;
}

void FlowSession::Remember(Input* input) {
  // Keeps the order of first setting and never lists an input twice.
  if (std::find(m_SetInputs.begin(), m_SetInputs.end(), input) == m_SetInputs.end()) m_SetInputs.push_back(input);
}

bool FlowSession::SetText(const FlowFile& flow, Input* input, const FlowToken& value, double time, std::string& why) {
  // Converts the token by the input's type. Nests are refused before any conversion.
  if (input->IsNest()) {
    why = "input " + Quote(input->GetID().Text()) + " is a nest and holds no value";
    return false;
  }
  Parameter* p = ValueFromText(*input, value.Text, value.Quoted, why);
  if (!p) return false;
  // Holds the value so it is released on every return, including when SetValue fails.
  const ParamRef held(p);
  auto* text = dynamic_cast<Text*>(p);
  // Only text values of file-control inputs are resolved, after the text passed ValueFromText as
  // given. Resolving then finds names beside the flow file.
  if (text && input->GetAttrs().GetID(INP_InputControl) == CLSID_InputControl_File)
    text->Value = StringT<char>(Resolve(value.Text, flow.Folder).c_str());
  const std::string clamped = ClampWarning(*input, p);
  if (!clamped.empty()) m_Doc->Warn(m_Where + ": " + clamped);
  bool ok = true;
  // With no time the document sets the value and may refuse it through why. With a time the
  // keyframe is set directly and always counts as success.
  if (time == TIME_UNDEFINED)
    ok = m_Doc->SetValue(input, p, TIME_UNDEFINED, &why);
  else
    input->SetKey(p, time);
  if (ok) Remember(input);
  return ok;
}

bool FlowSession::SetColor(const FlowStatement& st, std::string& why) {
  // Each part is appended to the link. Example: "color bg.Top 1 0 0" sets TopRed, TopGreen and
  // TopBlue. Relies on the reader giving three or four numbers.
  static const char* const kParts[4] = {"Red", "Green", "Blue", "Alpha"};
  for (size_t i = 0; i < st.Numbers.size(); ++i) {
    Input* input = FindInput(FlowRef{st.Target.Tool, st.Target.Link + kParts[i]}, why);
    if (!input) return false;
    AutoNumber value(st.Numbers[i]);
    const std::string clamped = ClampWarning(*input, value);
    if (!clamped.empty()) m_Doc->Warn(m_Where + ": " + clamped);
    if (!m_Doc->SetValue(input, value, TIME_UNDEFINED, &why)) return false;
    Remember(input);
  }
  return true;
}

bool FlowSession::SetCurve(const FlowStatement& st, std::string& why) {
  Input* input = FindInput(st.Target, why);
  if (!input) return false;
  std::vector<std::string> points;
  // Only the point texts are passed on; quoting plays no part for curves.
  for (const FlowToken& token : st.Values) points.push_back(token.Text);
  LookUpTable* curve = CurveFromText(points, why);
  if (!curve) return false;
  const ParamRef held(curve);
  const bool ok = m_Doc->SetValue(input, curve, TIME_UNDEFINED, &why);
  if (ok) Remember(input);
  return ok;
}

// Each key goes through SetText with its time, so it gets the same checks and clamp warnings. A
// failing key stops the statement, and earlier keys stay set.
bool FlowSession::SetKeys(const FlowFile& flow, const FlowStatement& st, std::string& why) {
  Input* input = FindInput(st.Target, why);
  if (!input) return false;
  for (const auto& key : st.Keys)
    if (!SetText(flow, input, key.second, key.first, why)) return false;
  return true;
}

bool FlowSession::SetParam(const FlowStatement& st, std::string& why) {
  Input* input = FindInput(st.Target, why);
  if (!input) return false;
  const Registry* entry = ClassRegistry.Find(ID(st.TypeID.c_str()));
  // The ID must be registered, ready and of parameter-type kind. Anything else gets the same
  // message.
  if (!entry || !entry->IsReady() || entry->GetKind() != CK_ParameterType) {
    why = Quote(st.TypeID) + " is not a registered parameter type";
    return false;
  }
  ScriptVal table;
  std::string error;
  if (!ScriptValFromText(st.Table.c_str(), table, &error)) {  // checked when the flow was read
    why = error;
    return false;
  }
  Object* made = nullptr;
  try {
    made = entry->New(table, TagList());
  } catch (const std::exception& e) {
    why = Quote(st.TypeID) + " refused the table: " + e.what();
    return false;
  }
  auto* p = dynamic_cast<Parameter*>(made);
  if (!p) {
    // The made object is not a Parameter, so nothing holds it and it is deleted here.
    delete made;
    why = Quote(st.TypeID) + " made no value";
    return false;
  }
  const ParamRef held(p);
  bool ok = true;
  // SetValue reports a refusal through why. SetKey reports none, so keyframes are checked with
  // Accepts first.
  if (!st.HasTime)
    ok = m_Doc->SetValue(input, p, TIME_UNDEFINED, &why);
  else if (input->Accepts(p))
    input->SetKey(p, st.Time);
  else {
    why = "input " + Quote(input->GetID().Text()) + " does not take " + Quote(st.TypeID);
    ok = false;
  }
  if (ok) Remember(input);
  return ok;
}

bool FlowSession::ConnectTools(const FlowStatement& st, std::string& why) {
  // The input is looked up only when the output was found, so why names the first missing link.
  Output* output = FindOutput(st.From, why);
  Input* input = output ? FindInput(st.Target, why) : nullptr;
  if (!input) return false;
  // Refuses joining a tool to itself, or feeding a tool that already feeds this one. Example: with
  // A feeding B, "connect B -> A" fails because Feeds(A, B) is true.
  if (output->GetOwner() == input->GetOwner() || Feeds(input->GetOwner(), output->GetOwner())) {
    why = "connecting " + Quote(output->GetOwner()->GetName()) + " to " + Quote(input->GetOwner()->GetName()) +
          " would make a cycle";
    return false;
  }
  return m_Doc->Connect(output, input, &why);
}

// Print also shows inputs: a link that names no output is looked up among the inputs.
bool FlowSession::CheckOutput(const FlowStatement& st, std::string& why) {
  if (FindOutput(st.Target, why)) return true;
  std::string inputWhy;
  // inputWhy is thrown away, so a failure keeps the message about the missing output.
  if (st.What == FlowStatement::Print && !st.Target.Link.empty() && FindInput(st.Target, inputWhy)) {
    why.clear();
    return true;
  }
  return false;
}

// Tools fix what they show from their values; after loading they hear of every value once more,
// in input order, now that all of them are in place.
void FlowSession::NotifyLoaded() {
  // Walks tools and their inputs in the document's order, not in first-set order. Only inputs the
  // flow gave values are notified, each with its value at the current time, which is recycled
  // afterwards.
  for (Operator* op : m_Doc->GetTools())
    for (Input* input : op->GetInputs()) {
      if (std::find(m_SetInputs.begin(), m_SetInputs.end(), input) == m_SetInputs.end()) continue;
      Parameter* p = input->GetValueAt(m_Doc->GetCurrentTime());
      m_Doc->Notify(input, p);
      if (p) p->Recycle();
    }
}

// ---- rendering ----

std::string FlowSession::OutputPath(const FlowStatement& st, int frame, const FlowRunOptions& options) const {
  FramePattern pattern;
  std::string error;
  // The result is ignored because the reader already checked the pattern.
  ParseFramePattern(st.Path, pattern, error);  // checked when the flow was read
  const std::string name = ExpandFramePattern(pattern, frame);
  // Absolute names ignore OutDir. Example: OutDir "out" and a name that expands to
  // "shots/a.0012.png" give "out/shots/a.0012.png".
  return (options.OutDir.empty() || name[0] == '/') ? name : options.OutDir + "/" + name;
}

namespace {

bool IsOutputStatement(const FlowStatement& st) {
  return st.What == FlowStatement::Render || st.What == FlowStatement::Print;
}

// The frames a render or print statement renders: the command line's, else its own, else 1.
std::pair<int, int> FramesOf(const FlowStatement& st, const FlowRunOptions& options) {
  // Command-line frames override every statement's own frames.
  if (options.HasFrames) return std::make_pair(options.First, options.Last);
  return st.HasFrames ? std::make_pair(st.First, st.Last) : std::make_pair(1, 1);
}

}  // namespace

// A name without a frame pattern takes only one frame. Only the folder of the first frame's file
// must exist. It is not made, unlike OutDir.
bool FlowSession::CheckFiles(const FlowStatement& st, const FlowRunOptions& options, std::string& why) const {
  const auto frames = FramesOf(st, options);
  FramePattern pattern;
  if (!ParseFramePattern(st.Path, pattern, why)) return false;
  const std::string folder = FolderOf(OutputPath(st, frames.first, options));
  if (frames.first != frames.second && !pattern.HasFrame)
    why = OneFileForSeveralFrames(st.Path, frames.first, frames.second, options.HasFrames ? "--frames" : "frames=");
  else if (!IsFolder(folder))
    why = Exists(folder) ? NotAFolder(folder) : "the folder " + Quote(folder) + " does not exist";
  return why.empty();
}

bool FlowSession::Run(const FlowFile& flow, const FlowRunOptions& options, std::ostream& out,
                      std::vector<std::string>& written, std::string& error) {
  written.clear();
  // OutDir is made before any check, so CheckFiles can find the folders under it.
  if (!options.OutDir.empty() && !MakeFolders(options.OutDir, error)) return false;
  // Everything that can fail without rendering fails before the first frame.
  RenderMessage message;
  bool any = false;
  for (const FlowStatement& st : flow.Statements) {
    if (!IsOutputStatement(st)) continue;
    const auto frames = FramesOf(st, options);
    // The range covers every output statement. Example: render 1..10 and print frame 20 give
    // 1..20. The any flag makes the first statement set the range outright.
    message.FirstFrame = any ? std::min(message.FirstFrame, double(frames.first)) : frames.first;
    message.LastFrame = any ? std::max(message.LastFrame, double(frames.second)) : frames.second;
    any = true;
    std::string why;
    if (st.What == FlowStatement::Render && !CheckFiles(st, options, why)) {
      error = flow.Path + ":" + std::to_string(st.Line) + ": " + why;
      return false;
    }
  }
  message.Quick = options.Render.Quick;
  message.Proxy = options.Render.Proxy;
  // The document starts at the first frame of that range before tools are told rendering starts.
  m_Doc->SetCurrentTime(message.FirstFrame);
  if (!m_Doc->StartRender(&message)) {
    error = flow.Path + ": a tool refused to start rendering";
    return false;
  }
  for (const FlowStatement& st : flow.Statements) {
    if (!IsOutputStatement(st)) continue;
    const auto frames = FramesOf(st, options);
    std::string why;
    bool ran = false;
    try {
      ran = RunStatement(st, frames.first, frames.second, options, out, why);
    } catch (const std::bad_alloc&) {
      why = OutOfMemory(st);
    }
    if (!ran) {
      // Everything staged by earlier statements is removed, so a failed run leaves no files.
      Discard();
      error = flow.Path + ":" + std::to_string(st.Line) + ": " + why;
      return false;
    }
  }
  return Commit(written, error);
}

bool FlowSession::RunStatement(const FlowStatement& st, int first, int last, const FlowRunOptions& options,
                               std::ostream& out, std::string& why) {
  Output* output = FindOutput(st.Target, why);
  if (!output && st.What == FlowStatement::Print && !st.Target.Link.empty()) {
    std::string inputWhy;
    if (Input* input = FindInput(st.Target, inputWhy)) {
      why.clear();
      // Frames run as long, so a last frame of INT_MAX ends the loop without overflow.
      for (long frame = first; frame <= last; ++frame) PrintInput(st, input, int(frame), out);
      return true;
    }
  }
  if (!output) return false;
  // Duplicate names are refused only within one statement. A later statement writing the same name
  // replaces the earlier staged file in Keep.
  m_StatementFiles.clear();
  for (long frame = first; frame <= last; ++frame)
    if (!RenderFrame(st, output, int(frame), options, out, why)) return false;
  return true;
}

// An input's value at the frame: its type ID and saved table (or the number, point or text).
bool FlowSession::PrintInput(const FlowStatement& st, Input* input, int frame, std::ostream& out) {
  // A nest has no value, so WriteValueText receives null.
  const ParamRef p(input->IsNest() ? nullptr : input->GetValueAt(double(frame)));
  out << RefText(st) << " frame " << frame << ": ";
  WriteValueText(out, p.Get());
  out << "\n";
  return true;
}

bool FlowSession::RenderFrame(const FlowStatement& st, Output* output, int frame, const FlowRunOptions& options,
                              std::ostream& out, std::string& why) {
  Operator* tool = output->GetOwner();
  const std::string where = RefText(st) + " frame " + std::to_string(frame) + ": ";
  // A copy, so clearing PreCalc below affects only this frame.
  RenderOptions render = options.Render;
  if (render.PreCalc) {
    // The pre-calculation result is released at once. It fails only when nothing came back and the
    // document reports an error.
    const ParamRef pre(m_Doc->Render(tool, output, frame, render));
    if (!pre.Get() && !m_Doc->GetLastError().empty()) {
      why = where + "pre-calculation failed: " + m_Doc->GetLastError();
      return false;
    }
    render.PreCalc = false;
  }
  Parameter* p = m_Doc->Render(tool, output, frame, render);
  // A null result with no error is not a failure here: print writes it, and render reports that no
  // image came.
  if (!p && !m_Doc->GetLastError().empty()) {
    why = where + m_Doc->GetLastError();
    return false;
  }
  const ParamRef held(p);  // also when memory runs out below
  if (st.What == FlowStatement::Print) {
    out << RefText(st) << " frame " << frame << ": ";
    WriteValueText(out, p);
    out << "\n";
    return true;
  }
  // Scenes are staged without the duplicate-name check that images get.
  if (auto* scene = dynamic_cast<Scene3D*>(p)) return StageScene(scene, OutputPath(st, frame, options), why);
  const auto* image = dynamic_cast<const Image*>(p);
  if (!image)
    why = where + (p ? std::string("the value is ") + p->GetDataType().Text() + ", not an image (print shows it)"
                     : std::string("the tool gave no image"));
  const std::string path = OutputPath(st, frame, options);
  // Frames of one statement never replace each other's file.
  const auto earlier = m_StatementFiles.emplace(path, frame);
  if (image && !earlier.second)
    why = where + "frames " + std::to_string(earlier.first->second) + " and " + std::to_string(frame) +
          " would both write " + Quote(path);
  // Stages only a new image path; otherwise why already holds the reason.
  return image && earlier.second && Stage(*image, path, st.Raw, why);
}

namespace {

// A staged file that is removed again unless it is kept: a write that fails, or that memory
// running out cuts short, leaves nothing behind.
class StagedFile {
 public:
  // Removes its file when destroyed unless Keep was called, also when an exception unwinds. Not
  // copyable, so one file has one owner.
  explicit StagedFile(std::string path) : m_Path(std::move(path)) {}
  ~StagedFile() {
    if (!m_Kept) std::remove(m_Path.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  const std::string& Path() const { return m_Path; }
  void Keep() { m_Kept = true; }

 private:
  std::string m_Path;
  bool m_Kept = false;
};

}  // namespace

std::string FlowSession::StageName(const std::string& path) {
  // Staged beside the final file, so the later rename stays within one file system. The process ID
  // and counter keep names apart. Example: "out/a.png" gives "out/.dovado-4242-3-a.png".
  const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // The staged name keeps the extension, which chooses the format.
  return FolderOf(path) + "/.dovado-" + std::to_string(getpid()) + "-" + std::to_string(++m_StageCount) + "-" + base;
}

// Lists the staged file under its final name (replacing an earlier one of that name).
void FlowSession::Keep(const std::string& path, const std::string& temp) {
  for (Staged& staged : m_Staged)
    if (staged.Final == path) {
      // The replaced temporary file is removed, so only the latest write for a name remains.
      std::remove(staged.Temp.c_str());
      staged.Temp = temp;
      return;
    }
  m_Staged.push_back(Staged{path, temp});
}

bool FlowSession::Stage(const Image& image, const std::string& path, bool raw, std::string& why) {
  StagedFile temp(StageName(path));
  ImageWriteOptions options;
  options.Premultiplied = raw;
  std::string error;
  // raw writes the stored premultiplied values.
  if (!WriteImageFile(image, temp.Path(), error, options)) {
    // The writer's message names the temporary file. Each occurrence is replaced by the final
    // path, and the search resumes after the inserted name.
    for (size_t at = error.find(temp.Path()); at != std::string::npos; at = error.find(temp.Path(), at + path.size()))
      error.replace(at, temp.Path().size(), path);
    why = error;
    return false;
  }
  // The list entry is made before temp.Keep(), so if Keep runs out of memory the destructor still
  // removes the file.
  Keep(path, temp.Path());
  temp.Keep();
  return true;
}

bool FlowSession::StageScene(Scene3D* scene, const std::string& path, std::string& why) {
  StagedFile temp(StageName(path));
  std::string error;
  if (!WriteSceneFile(scene, temp.Path(), error)) {
    // Keeps what follows the writer's first ": " and puts the final path in front.
    why = path + ": " + (error.find(": ") != std::string::npos ? error.substr(error.find(": ") + 2) : error);
    return false;
  }
  Keep(path, temp.Path());
  temp.Keep();
  return true;
}

bool FlowSession::Commit(std::vector<std::string>& written, std::string& error) {
  // The list of names is made before the first rename, so that memory running out cannot leave
  // the run half committed.
  std::vector<std::string> names;
  names.reserve(m_Staged.size());
  for (const Staged& staged : m_Staged) names.push_back(staged.Final);
  for (Staged& staged : m_Staged) {
    // Renames in staging order.
    if (std::rename(staged.Temp.c_str(), staged.Final.c_str()) != 0) {
      error = staged.Final + ": cannot write: " + std::strerror(errno);
      Discard();
      return false;
    }
    // Cleared so that Discard removes only files not yet renamed.
    staged.Temp.clear();
  }
  m_Staged.clear();
  // written receives the names only after every rename succeeded.
  written.swap(names);
  return true;
}

void FlowSession::Discard() {
  // Removes every temporary file still staged and forgets all entries. Called on failure and by
  // the destructor.
  for (const Staged& staged : m_Staged)
    if (!staged.Temp.empty()) std::remove(staged.Temp.c_str());
  m_Staged.clear();
}

}  // namespace Dovado
