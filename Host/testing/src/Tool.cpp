// Tools and their inputs as tests handle them.
#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

using namespace Dovado;

namespace {

// Consumes one reference to p: it is recycled after SetValue whether that succeeded or not, so a
// failure throws without keeping the value alive.
void SetChecked(DovadoDoc& doc, Dovado::Input* input, Parameter* p, double time) {
  if (!p) throw HarnessError("out of memory making a value");
  std::string error;
  const bool ok = doc.SetValue(input, p, time, &error);
  p->Recycle();
  if (!ok) throw HarnessError(error);
}

}  // namespace

void InputRef::Set(double value, double time) { SetChecked(m_Doc, m_Input, new Number(value), time); }
void InputRef::Set(const char* text, double time) { SetChecked(m_Doc, m_Input, new Text(StringT<char>(text)), time); }
void InputRef::SetPoint(double x, double y, double time) { SetChecked(m_Doc, m_Input, new Point(x, y), time); }

void InputRef::Set(Parameter* p, double time) {
  if (!p) throw HarnessError("no value");
  // Use adds the reference that SetChecked gives up, so the caller's own reference survives.
  p->Use();
  SetChecked(m_Doc, m_Input, p, time);
}

void InputRef::Key(double time, double value) {
  auto* n = new Number(value);
  if (!n) throw HarnessError("out of memory making a value");
  // The key goes straight to the input rather than through the document's SetValue.
  m_Input->SetKey(n, time);
  n->Recycle();
}

InputRef Tool::Input(const char* name) const {
  // A missing input throws with both the tool's name and the input's name.
  Dovado::Input* input = m_Op->FindInput(name);
  if (!input) throw HarnessError(std::string("tool \"") + m_Op->GetName() + "\" has no input \"" + name + "\"");
  return InputRef(*m_Doc, input);
}

Output* Tool::Output(const char* name) const {
  Dovado::Output* output = m_Op->FindOutput(name);
  if (!output) throw HarnessError(std::string("tool \"") + m_Op->GetName() + "\" has no output \"" + name + "\"");
  return output;
}

}  // namespace DovadoTesting
