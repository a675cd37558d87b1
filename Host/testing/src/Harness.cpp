// The harness document: tools, connections and renders that throw on failure.
#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

using namespace Dovado;

// Journal::Enable and Journal::Clear are static, so the journal is shared by every harness; it
// starts empty here.
Harness::Harness(int width, int height, int depth) {
  DocFormat format;
  format.Width = width;
  format.Height = height;
  format.Depth = depth;
  m_Doc.SetFormat(format);
  Journal::Enable(true);
  Journal::Clear();
}

// Switches the shared journal off, also for any other harness still alive.
Harness::~Harness() { Journal::Enable(false); }

Tool Harness::CreateTool(const char* id) {
  std::string error;
  Operator* op = m_Doc.CreateTool(ID(id), nullptr, &error);
  if (!op) throw HarnessError(error);
  return Tool(m_Doc, op);
}

Tool Harness::Source(Image* image) {
  // The tool is created by ImageSource's class ID. The cast guards against the registry building
  // another type under that ID.
  Tool tool = CreateTool(ImageSource::ClassID.Text());
  auto* source = dynamic_cast<ImageSource*>(tool.Get());
  if (!source) throw HarnessError("the ImageSource entry made something else");
  source->SetImage(image);
  return tool;
}

void Harness::Connect(const Tool& from, const char* output, const Tool& to, const char* input) {
  std::string error;
  if (!m_Doc.Connect(from.Get(), output, to.Get(), input, &error)) throw HarnessError(error);
}

void Harness::Disconnect(const Tool& to, const char* input) {
  // Tool::Input throws first for an unknown input name. A false from the document is reported as
  // "not connected".
  if (!m_Doc.Disconnect(to.Input(input).Get()))
    throw HarnessError(std::string("input \"") + input + "\" is not connected");
}

Held Harness::Render(const Tool& tool, const char* output, double time, const RenderOptions& options) {
  Held result(m_Doc.Render(tool.Get(), tool.Output(output), time, options));
  // A null value with an empty last error is not a failure: the caller gets an empty Held.
  if (!result && !m_Doc.GetLastError().empty()) throw HarnessError(m_Doc.GetLastError());
  return result;
}

}  // namespace DovadoTesting
