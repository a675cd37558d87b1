/*
 * Builds registry entries for the host: the build text, the bounded pair array and how it is
 * handed over, the report of a skipped entry, and a parameter type entered through the guard.
 */
#include "KRegistration.h"

#include <Dovado/Parameter.h>

#include <cstdio>
#include <stdexcept>

const char* KBuildString() {
  // The preprocessor's date already pads a day below 10 with a blank.
  static const char build[] = "Built: " __DATE__;
  return build;
}

void KRegPairs::Add(uint32_t tag, uint64_t value) {
  // The array keeps one pair beyond kMaxPairs for the (0, 0) end, so the 25th Add throws instead
  // of writing past it.
  if (m_Count >= kMaxPairs) throw std::length_error("too many registry tags");
  m_Words[2 * m_Count] = tag;
  m_Words[2 * m_Count + 1] = value;
  ++m_Count;
  // The end marker is rewritten after each pair, so the list stays terminated at every count.
  m_Words[2 * m_Count] = 0;
  m_Words[2 * m_Count + 1] = 0;
}

void KRegPairs::Enter(Dovado::Registry& reg, const Dovado::ID& id) const {
  const Dovado::TagList tags(m_Words, false);
  reg._Init(&Dovado::ClassRegistry, id, tags);
}

void KReportSkippedEntry(const char* id, const char* why) noexcept {
  // A null id or reason prints as empty text, because passing null to %s is undefined.
  std::fprintf(stderr, "Talvix: \"%s\" is not registered: %s\n", id ? id : "", why ? why : "");
}

bool KEnterParameterType(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                         const std::type_info& type, const char* className, Dovado::NewFunc factory) noexcept {
  // Every step that can throw runs inside the guard, so this noexcept function returns false
  // rather than letting an exception out.
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(type, typeid(Dovado::Parameter));
    KRegPairs pairs;
    KAddHead(pairs, &Dovado::Object::RegInit, &Dovado::Object::RegCleanup, Dovado::CK_ParameterType,
             &Dovado::Parameter::ClassID, &scriptInfo, className);
    pairs.AddFunc(RegTag_Factory, factory);
    pairs.Enter(reg, id);
  });
}
