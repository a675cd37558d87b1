#pragma once
// The inspection module: formatters that print values of plug-in types through the host's
// value-as-text. A flow loads it with a plugin line. Each formatter lives in a source file of its
// own and enters itself with one static Registration, which removes it again when the module is
// unloaded.
#include <Dovado/ValueFormat.h>

namespace Inspect {

class Registration {
 public:
  Registration(const char* typeID, Dovado::ValueFormatter formatter) : m_Type(typeID) {
    Dovado::SetValueFormatter(m_Type, formatter);
  }
  ~Registration() { Dovado::SetValueFormatter(m_Type, nullptr); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  Dovado::ID m_Type;
};

}  // namespace Inspect
