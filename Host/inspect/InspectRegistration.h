#pragma once
// The inspection module: formatters that print values of plug-in types through the host's
// value-as-text. A flow loads it with a plugin line. Each formatter lives in a source file of its
// own and enters itself with one static Registration, which removes it again when the module is
// unloaded. Memory running short while the module loads is noted for the host, which then fails
// the load; the formatter is not entered.
#include <Dovado/Plugin.h>
#include <Dovado/ValueFormat.h>

#include <new>

namespace Inspect {

class Registration {
 public:
  Registration(const char* typeID, Dovado::ValueFormatter formatter) : m_Type(typeID) {
    try {
      Dovado::SetValueFormatter(m_Type, formatter);
      m_Entered = true;
    } catch (const std::bad_alloc&) {
      if (!Dovado::NoteLoadShortfall()) throw;
    }
  }
  ~Registration() {
    if (m_Entered) Dovado::SetValueFormatter(m_Type, nullptr);
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  Dovado::ID m_Type;
  bool m_Entered = false;
};

}  // namespace Inspect
