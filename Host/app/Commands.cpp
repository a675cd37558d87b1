// The commands of the host program: list, info, render and run.
#include "Commands.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Arguments.h"
#include "Dovado/Dovado.h"
#include "DovadoTesting/Harness.h"
#include "DovadoTesting/Viewer.h"
#include "FlowSession.h"
#include "ImageFile.h"
#include "Loader.h"
#include "ToolInfo.h"
#include "ValueText.h"

namespace DovadoApp {

using namespace Dovado;

namespace {

const char kUsage[] =
    "usage:\n"
    "  dovado list   [--plugin P]... [--category C] [--all]\n"
    "  dovado info   ID [--plugin P]...\n"
    "  dovado render ID [--plugin P]... [--in INPUT=FILE]... [--set INPUT=VALUE]... [--frame N] [--out FILE]\n"
    "  dovado run    FLOW [--frames A..B] [--threads N] [--quick] [--proxy N] [--field 0|1|2] [--precalc] [--out DIR]\n"
    "  dovado draw   FLOW TOOL.INPUT [--frame N] --out FILE\n";

// Prints the message first when there is one, then the whole usage text, and returns the usage
// exit code.
int Usage(const std::string& message) {
  if (!message.empty()) std::cerr << "dovado: " << message << "\n";
  std::cerr << kUsage;
  return EXIT_Usage;
}

int Fail(const std::string& message) {
  std::cerr << "dovado: " << message << "\n";
  return EXIT_Failed;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::cerr << "dovado: warning: " << warning << "\n";
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// The plug-ins one command loaded; unloaded when the command ends, after its documents.
class Plugins {
 public:
  Plugins() = default;
  Plugins(const Plugins&) = delete;
  Plugins& operator=(const Plugins&) = delete;
  // Modules are unloaded in the reverse of the order they were loaded.
  ~Plugins() {
    for (auto it = m_Modules.rbegin(); it != m_Modules.rend(); ++it) UnloadPlugin(*it);
  }

  bool Load(const std::vector<std::string>& paths, std::string& error) {
    for (const std::string& given : paths) {
      // A bare name would make the loader search the library path instead of this folder.
      const std::string path = given.find('/') == std::string::npos ? "./" + given : given;
      m_Modules.reserve(m_Modules.size() + 1);  // so that a loaded module is always kept, to be unloaded
      // On failure the loader's message is left in error; modules loaded before it stay in
      // m_Modules and are unloaded by the destructor.
      PluginModule* module = LoadPlugin(path.c_str(), &error);
      if (!module) return false;
      m_Modules.push_back(module);
      // A module's problems are printed as warnings and do not stop the load.
      for (const std::string& problem : module->Problems) PrintWarnings({path + ": " + problem});
    }
    return true;
  }

 private:
  std::vector<PluginModule*> m_Modules;
};

// Matches the category itself or any category under it after a backslash: "Filter" matches
// "Filter\Blur" but not "Filters".
bool InCategory(const std::string& category, const std::string& wanted) {
  return category == wanted || (category.size() > wanted.size() && category.compare(0, wanted.size(), wanted) == 0 &&
                                category[wanted.size()] == '\\');
}

// Splits at the first '=', so the value may itself hold '=': "a=b=c" gives the name "a" and the
// value "b=c". An empty name is refused, but an empty value is not.
bool SplitAssignment(const std::string& text, std::string& name, std::string& value) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

Input* FindToolInput(const Operator& tool, const std::string& name, std::string& error) {
  Input* input = tool.FindInput(name.c_str());
  if (!input) {
    std::string list;
    // The error lists every input ID the tool has, comma-separated, so a mistyped name can be
    // corrected.
    for (const Input* in : tool.GetInputs()) list += (list.empty() ? "" : ", ") + std::string(in->GetID().Text());
    error = "tool " + Quote(tool.GetClassID().Text()) + " has no input " + Quote(name) + " (inputs: " + list + ")";
  }
  return input;
}

// Messages about the Loaders made for --in name each by the input it feeds and the file it reads,
// as the user typed them, instead of by the tool name the program gave it.
class InputNames {
 public:
  void Add(const std::string& tool, const std::string& input, const std::string& file) {
    m_Names.emplace_back("tool " + Quote(tool), "input " + Quote(input) + " (file " + file + ")");
  }
  // Each occurrence of a loader's tool name is replaced by its input and file. The search resumes
  // after the replacement, so the replacement is never searched again even if it contains the
  // name.
  std::string In(std::string message) const {
    for (const auto& name : m_Names)
      for (size_t at = message.find(name.first); at != std::string::npos; at = message.find(name.first, at)) {
        message.replace(at, name.first.size(), name.second);
        at += name.second.size();
      }
    return message;
  }
  std::vector<std::string> In(std::vector<std::string> messages) const {
    for (std::string& message : messages) message = In(message);
    return messages;
  }

 private:
  std::vector<std::pair<std::string, std::string>> m_Names;
};

// A Loader reading file, connected to the tool's input.
bool ConnectFile(DovadoDoc& doc, Operator& tool, const std::string& name, const std::string& file, InputNames& names,
                 std::string& error) {
  Input* input = FindToolInput(tool, name, error);
  if (!input) return false;
  // Only inputs that accept images can take a file.
  if (!input->AcceptsType(CLSID_DataType_Image)) {
    error = "input " + Quote(name) + " takes " + InputValueKind(*input) + ", not an image";
    return false;
  }
  // Named after the input, so that a message about the file says which --in it came from.
  Operator* loader = doc.CreateTool(Loader::ClassID, ("in " + name).c_str(), &error);
  if (!loader) return false;
  // The name the document actually gave the loader is recorded, so messages that use it can be
  // rewritten.
  names.Add(loader->GetName(), name, file);
  AutoText path(file.c_str());
  // The connection is only made once the file has been set.
  return doc.SetValue(loader->FindInput("File"), path, TIME_UNDEFINED, &error) &&
         doc.Connect(loader->FindOutput("Output"), input, &error);
}

bool SetInput(DovadoDoc& doc, Operator& tool, const std::string& name, const std::string& text, std::string& error) {
  Input* input = FindToolInput(tool, name, error);
  if (!input) return false;
  const ParamRef value(ValueFromText(*input, text, false, error));
  // A null value means ValueFromText could not read the text and has put the reason in error.
  if (!value.Get()) return false;
  // An out-of-range value is reported as a warning and still set.
  const std::string clamped = ClampWarning(*input, value.Get());
  if (!clamped.empty()) doc.Warn("--set " + name + "=" + text + ": " + clamped);
  return doc.SetValue(input, value.Get(), TIME_UNDEFINED, &error);
}

// When the tool has no main output, falls back to its first output, or null when it has none.
Output* MainOutput(const Operator& tool) {
  Output* output = tool.FindMainOutput(1);
  if (!output && !tool.GetOutputs().empty()) output = tool.GetOutputs().front();
  return output;
}

// Renders the tool's main output at frame and writes or prints it.
int RenderAndWrite(DovadoDoc& doc, Operator& tool, long frame, const std::string& out, const InputNames& names) {
  Output* output = MainOutput(tool);
  if (!output) return Fail("tool " + Quote(tool.GetClassID().Text()) + " has no output");
  RenderMessage message;
  // The render covers the single requested frame.
  message.FirstFrame = message.LastFrame = double(frame);
  if (!doc.StartRender(&message)) return Fail("the tool refused to start rendering");
  const ParamRef held(doc.Render(&tool, output, double(frame)));  // also when memory runs out below
  Parameter* p = held.Get();
  // Warnings are printed before the result is checked, so they also appear when the render fails.
  PrintWarnings(names.In(doc.GetWarnings()));
  if (!p)
    return Fail("frame " + std::to_string(frame) + ": " +
                (doc.GetLastError().empty() ? std::string("the tool gave no value") : names.In(doc.GetLastError())));
  std::string error;
  const auto* image = dynamic_cast<const Image*>(p);
  auto* scene = dynamic_cast<Scene3D*>(p);
  // Without --out the value is printed as text. A scene goes to a scene file, and any other type
  // is refused unless it is an image.
  if (out.empty()) {
    WriteValueText(std::cout, p);
    std::cout << "\n";
  } else if (scene) {
    if (!WriteSceneFile(scene, out, error)) return Fail(error);
  } else if (!image) {
    return Fail(std::string("the output is ") + p->GetDataType().Text() + ", not an image; leave out --out to print it");
  } else if (!WriteImageFile(*image, out, error)) {
    return Fail(error);
  }
  return EXIT_Done;
}

}  // namespace

namespace {

int Dispatch(const std::vector<std::string>& args) {
  // No arguments, "help", "--help" or "-h" prints the usage.
  if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") return Usage(std::string());
  // The command's own arguments, without the command name, as Arguments::Parse expects.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "list") return ListCommand(rest);
  if (args[0] == "info") return InfoCommand(rest);
  if (args[0] == "render") return RenderCommand(rest);
  if (args[0] == "run") return RunFlowCommand(rest);
  if (args[0] == "draw") return DrawCommand(rest);
  return Usage("unknown command " + Quote(args[0]));
}

}  // namespace

int RunCommand(const std::vector<std::string>& args) {
  try {
    return Dispatch(args);
  } catch (const std::bad_alloc&) {
    // Requests and flow statements report their own; this is memory running out elsewhere, such
    // as while a rendered value is turned into text or a file.
    return NotEnoughMemory(args);
  }
}

int NotEnoughMemory(const std::vector<std::string>& args) noexcept {
  try {
    if (!args.empty()) {
      std::string command;
      for (const std::string& arg : args) command += (command.empty() ? "" : " ") + arg;
      // The echoed command is cut to 200 characters so that a long command line does not flood the
      // message.
      if (command.size() > 200) command = command.substr(0, 200) + "...";
      return Fail("out of memory in " + Quote(command));
    }
  } catch (const std::bad_alloc&) {
  }
  // No command to name, or not even the message fits: said without making it.
  std::cerr << "dovado: out of memory\n";
  // The fallback message is a string literal written directly, so it needs no allocation of its
  // own.
  return EXIT_Failed;
}

int ListCommand(const std::vector<std::string>& args) {
  Arguments a;
  std::string error;
  // --all also shows entries that are not menu entries; --category narrows the list to that
  // category and its subcategories.
  if (!a.Parse(args, {{"plugin", true}, {"category", true}, {"all", false}}, error)) return Usage(error);
  if (!a.Positional().empty()) return Usage("list takes options only");
  Plugins plugins;
  if (!plugins.Load(a.Values("plugin"), error)) return Fail(error);
  Loader::Enter();
  const std::string category = a.Value("category");
  std::vector<const Registry*> shown;
  for (const Registry* entry : ClassRegistry.Entries())
    if ((a.Has("all") || entry->IsMenuEntry()) && (category.empty() || InCategory(entry->GetCategory(), category)))
      shown.push_back(entry);
  PrintEntryList(std::cout, shown);
  return EXIT_Done;
}

int InfoCommand(const std::vector<std::string>& args) {
  Arguments a;
  std::string error;
  if (!a.Parse(args, {{"plugin", true}}, error)) return Usage(error);
  if (a.Positional().size() != 1) return Usage("info takes one tool ID");
  Plugins plugins;
  if (!plugins.Load(a.Values("plugin"), error)) return Fail(error);
  Loader::Enter();
  // Declared after plugins, so the document is destroyed before the plug-ins are unloaded.
  DovadoDoc doc;
  Operator* tool = doc.CreateTool(ID(a.Positional()[0].c_str()), nullptr, &error);
  if (!tool) return Fail(error);
  PrintToolInfo(std::cout, *tool->GetRegistry(), *tool);
  PrintWarnings(doc.GetWarnings());
  return EXIT_Done;
}

int RenderCommand(const std::vector<std::string>& args) {
  Arguments a;
  std::string error;
  if (!a.Parse(args, {{"plugin", true}, {"in", true}, {"set", true}, {"frame", true}, {"out", true}}, error))
    return Usage(error);
  if (a.Positional().size() != 1) return Usage("render takes one tool ID");
  // Defaults to frame 1; a given frame must lie within a billion either side of zero.
  long frame = 1;
  if (a.Has("frame") && !WholeNumberArg(a.Value("frame"), -1000000000L, 1000000000L, frame))
    return Usage("--frame takes a whole number, not " + Quote(a.Value("frame")));
  Plugins plugins;
  if (!plugins.Load(a.Values("plugin"), error)) return Fail(error);
  Loader::Enter();
  DovadoDoc doc;
  // The current time is set before the tool is created and its inputs are set.
  doc.SetCurrentTime(double(frame));
  Operator* tool = doc.CreateTool(ID(a.Positional()[0].c_str()), nullptr, &error);
  if (!tool) return Fail(error);
  InputNames names;
  // Each --in is applied in order, and the first that fails ends the command.
  for (const std::string& in : a.Values("in")) {
    std::string name, file;
    if (!SplitAssignment(in, name, file)) return Usage("--in takes INPUT=FILE, not " + Quote(in));
    // The error passes through names.In so that it names the --in input and file instead of the
    // loader.
    if (!ConnectFile(doc, *tool, name, file, names, error)) return Fail("--in " + in + ": " + names.In(error));
  }
  for (const std::string& set : a.Values("set")) {
    std::string name, value;
    if (!SplitAssignment(set, name, value)) return Usage("--set takes INPUT=VALUE, not " + Quote(set));
    if (!SetInput(doc, *tool, name, value, error)) return Fail("--set " + set + ": " + error);
  }
  return RenderAndWrite(doc, *tool, frame, a.Value("out"), names);
}

int RunFlowCommand(const std::vector<std::string>& args) {
  Arguments a;
  std::string error;
  if (!a.Parse(args,
               {{"frames", true}, {"threads", true}, {"quick", false}, {"proxy", true}, {"field", true},
                {"precalc", false}, {"out", true}},
               error))
    return Usage(error);
  if (a.Positional().size() != 1) return Usage("run takes one flow file");
  FlowRunOptions options;
  // A thread count of 0 means no --threads was given, and the worker count is left as it is.
  long threads = 0, proxy = 1, field = 0;
  if (a.Has("frames") && !ParseFrameRange(a.Value("frames"), options.First, options.Last, error))
    return Usage("--frames: " + error);
  if (a.Has("threads") && !WholeNumberArg(a.Value("threads"), 1, 1024, threads))
    return Usage("--threads takes a number from 1 to 1024");
  if (a.Has("proxy") && !WholeNumberArg(a.Value("proxy"), 1, 1024, proxy))
    return Usage("--proxy takes a number from 1 to 1024");
  if (a.Has("field") && !WholeNumberArg(a.Value("field"), 0, 2, field)) return Usage("--field takes 0, 1 or 2");
  // Records whether --frames was given at all, separately from the range that was read.
  options.HasFrames = a.Has("frames");
  options.Render.Quick = a.Has("quick");
  options.Render.Proxy = int(proxy);
  options.Render.Field = int(field);
  options.Render.PreCalc = a.Has("precalc");
  options.OutDir = a.Value("out");
  if (threads > 0) SetWorkerCount(int(threads));

  FlowFile flow;
  if (!ReadFlowFile(a.Positional()[0], flow, error)) return Fail(error);
  FlowSession session;
  std::vector<std::string> written;
  // Run starts only when Build succeeds. Standard output is flushed before warnings go to standard
  // error, so printed values come first.
  const bool ok = session.Build(flow, error) && session.Run(flow, options, std::cout, written, error);
  std::cout.flush();
  PrintWarnings(session.Warnings());
  if (!ok) return Fail(error);
  // A flow with neither render nor print statements still succeeds, but with a warning.
  const bool outputs = std::any_of(flow.Statements.begin(), flow.Statements.end(), [](const FlowStatement& st) {
    return st.What == FlowStatement::Render || st.What == FlowStatement::Print;
  });
  if (!outputs) PrintWarnings({flow.Path + ": nothing to render: the flow has no render or print statement"});
  for (const std::string& path : written) std::cerr << "wrote " << path << "\n";
  return EXIT_Done;
}

namespace {

// The drawing (premultiplied by its alpha) laid over the picture.
Image* Overlay(const Image& picture, const Image& drawing) {
  // The drawing's 16-bit channels are scaled to 0..1 and composited over the picture per pixel.
  // For example, an over.R of 65535 with an A of 32768 (a about 0.5) over an under.R of 0.2 gives
  // about 0.5 + 0.1 = 0.6.
  return DovadoTesting::MakeFloatImage(picture.Width, picture.Height, [&](int x, int y) {
    const FltPixel under = DovadoTesting::ReadFltPixel(&picture, x, y);
    const Pixel over = DovadoTesting::ReadPixel(&drawing, x, y);
    const float a = float(over.A) / 65535.0f, keep = 1.0f - a;
    FltPixel out;
    out.R = float(over.R) / 65535.0f * a + under.R * keep;
    out.G = float(over.G) / 65535.0f * a + under.G * keep;
    out.B = float(over.B) / 65535.0f * a + under.B * keep;
    out.A = a + under.A * keep;
    return out;
  });
}

}  // namespace

int DrawCommand(const std::vector<std::string>& args) {
  Arguments a;
  std::string error;
  if (!a.Parse(args, {{"frame", true}, {"out", true}}, error)) return Usage(error);
  // Takes exactly two positional arguments, the flow file and TOOL.INPUT.
  if (a.Positional().size() != 2) return Usage("draw takes a flow file and TOOL.INPUT");
  // Unlike render, draw has no text form, so --out is required.
  if (a.Value("out").empty()) return Usage("draw needs --out FILE");
  long frame = 1;
  if (a.Has("frame") && !WholeNumberArg(a.Value("frame"), -1000000000L, 1000000000L, frame))
    return Usage("--frame takes a whole number, not " + Quote(a.Value("frame")));
  const std::string ref = a.Positional()[1];
  const size_t dot = ref.find('.');
  // Splits at the first dot, so the tool name cannot contain one, and both sides must be
  // non-empty.
  if (dot == std::string::npos || dot == 0 || dot + 1 == ref.size()) return Usage(Quote(ref) + " is not TOOL.INPUT");

  FlowFile flow;
  if (!ReadFlowFile(a.Positional()[0], flow, error)) return Fail(error);
  FlowSession session;
  if (!session.Build(flow, error)) return Fail(error);
  DovadoDoc& doc = session.Doc();
  Operator* tool = doc.FindTool(ref.substr(0, dot).c_str());
  if (!tool) return Fail("unknown tool " + Quote(ref.substr(0, dot)));
  // As in flow files, the input may be quoted after the dot: morph."Morph Setup".
  std::string link = ref.substr(dot + 1);
  // Quotes are stripped only when they are at both ends.
  if (link.size() >= 2 && link.front() == '"' && link.back() == '"') link = link.substr(1, link.size() - 2);
  Input* input = tool->FindInput(link.c_str());
  if (!input) return Fail("tool " + Quote(tool->GetName()) + " has no input " + Quote(link));
  // The input's viewer control is read from its INP_PreviewControl attribute; a null ID means it
  // has none.
  const ID control = input->GetAttrs().GetID(INP_PreviewControl);
  if (control.IsNull()) return Fail("input " + Quote(ref) + " has no viewer control to draw");
  // The host's own controls (PointPreview, CrosshairPreview, ...) belong to its viewers, which the
  // stand-in host does not have; only controls that plug-ins register can draw.
  if (!ClassRegistry.Find(control))
    return Fail("input " + Quote(ref) + " has the viewer control " + control.Text() +
                ", which is not registered: host controls are not drawn by the stand-in host, only the controls "
                "plug-ins register (\"viewer control\" in dovado list --all)");
  Output* output = MainOutput(*tool);
  if (!output) return Fail("tool " + Quote(tool->GetName()) + " has no output to draw over");
  // The time is set to the frame before rendering, so the viewer control reads its values at that
  // frame.
  doc.SetCurrentTime(double(frame));
  RenderMessage message;
  message.FirstFrame = message.LastFrame = double(frame);
  if (!doc.StartRender(&message)) return Fail("the tool refused to start rendering");
  DovadoTesting::Held picture(doc.Render(tool, output, double(frame)));
  PrintWarnings(session.Warnings());
  const Image* image = picture.AsImage();
  // Any value that is not an image fails here, since there would be nothing to draw over.
  if (!image)
    return Fail("frame " + std::to_string(frame) + ": " +
                (doc.GetLastError().empty() ? std::string("the tool gave no image") : doc.GetLastError()));
  // Image coordinates 0 to 1 span the pixel centres, as the warps read them.
  DovadoTesting::Viewer viewer(doc, input, image->Width, image->Height, 0.0, 0.0,
                               double(std::max(image->Width - 1, 1)), double(std::max(image->Height - 1, 1)));
  const DovadoTesting::Held drawing(viewer.Draw());
  // The drawing is composited over the rendered image, and the result is written as a new image.
  const DovadoTesting::Held result(Overlay(*image, *drawing.AsImage()));
  if (!WriteImageFile(*result.AsImage(), a.Value("out"), error)) return Fail(error);
  std::cerr << "wrote " << a.Value("out") << "\n";
  return EXIT_Done;
}

}  // namespace DovadoApp
