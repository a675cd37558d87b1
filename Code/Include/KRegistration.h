#pragma once
// What every class the plug-in makes known to the host shares: the registry tag numbers (fixed by
// the host; the names are ours), the build string, a stack array of (tag, value) pairs, the
// factory form, and the guard that keeps one failing entry from taking the whole load down.
#include <Dovado/Memory.h>
#include <Dovado/Object.h>
#include <Dovado/Plugin.h>
#include <Dovado/Registry.h>
#include <Dovado/TagList.h>

#include <cstdint>
#include <exception>
#include <new>
#include <typeinfo>

enum KRegTag : uint32_t {
  RegTag_Factory = 0x60000000,
  RegTag_InitFunc = 0x60000001,
  RegTag_CleanupFunc = 0x60000002,
  RegTag_ScriptInfo = 0x60000005,
  RegTag_TileColor = 0x6000000D,
  RegTag_ParentClassID = 0x60000010,
  RegTag_ClassKind = 0x10000000,
  RegTag_Flag03 = 0x10000003,
  RegTag_Source1 = 0x10000012,
  RegTag_Source2 = 0x10000013,
  RegTag_Source3 = 0x10000014,
  RegTag_Flag17 = 0x10000017,
  RegTag_Flag18 = 0x10000018,
  RegTag_Flag19 = 0x10000019,
  RegTag_TimeDependent = 0x1000002F,
  RegTag_Flag3E = 0x1000003E,
  RegTag_Name = 0x30000002,
  RegTag_Category = 0x30000003,
  RegTag_ShortName = 0x30000004,
  RegTag_Help = 0x30000005,
  RegTag_Build = 0x30000008,
  RegTag_Company = 0x30000009,
  RegTag_URL = 0x3000000A,
  RegTag_String0C = 0x3000000C,
  RegTag_ClassName = 0x30000015,
  RegTag_OutputType = 0x80000001,
};

// "Built: " and the build date as "Mmm dd yyyy" (a blank before a day below 10). One text for
// every entry of a build, since it is compiled once.
const char* KBuildString();

// The (tag, value) words of one entry, ended by (0, 0). Lives on the stack for one _Init call;
// the longest entry has 20 pairs.
class KRegPairs {
 public:
  void Add(uint32_t tag, uint64_t value);
  void AddText(uint32_t tag, const char* text) { Add(tag, Dovado::TagText(text)); }
  void AddPtr(uint32_t tag, const void* p) { Add(tag, Dovado::TagPtr(p)); }
  template <class F>
  void AddFunc(uint32_t tag, F* function) {
    Add(tag, uint64_t(reinterpret_cast<uintptr_t>(function)));
  }
  // Hands the pairs to the host: enters reg into the host's class list under id.
  void Enter(Dovado::Registry& reg, const Dovado::ID& id) const;

 private:
  static constexpr int kMaxPairs = 24;
  uint64_t m_Words[2 * kMaxPairs + 2] = {};
  int m_Count = 0;
};

// The head every class entry starts with: init and cleanup functions, kind, build string, parent,
// script info and class name.
template <class Init, class Cleanup>
void KAddHead(KRegPairs& pairs, Init* init, Cleanup* cleanup, int64_t kind, const Dovado::ID* parent,
              const Dovado::ScriptInfo* scriptInfo, const char* className) {
  pairs.AddFunc(RegTag_InitFunc, init);
  pairs.AddFunc(RegTag_CleanupFunc, cleanup);
  pairs.Add(RegTag_ClassKind, uint64_t(kind));
  pairs.AddText(RegTag_Build, KBuildString());
  pairs.AddPtr(RegTag_ParentClassID, parent);
  pairs.AddPtr(RegTag_ScriptInfo, scriptInfo);
  pairs.AddText(RegTag_ClassName, className);
}

// The factory of every class the host makes: SizeOf() bytes from the host allocator, given back
// when the constructor throws; null, and nothing built, when the allocator has no memory.
template <class T>
Dovado::Object* KNewObject(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags) {
  void* memory = Dovado::Reuser::operator new(sizeof(T));
  if (!memory) return nullptr;
  try {
    return new (memory) T(reg, table, tags);
  } catch (...) {
    Dovado::Reuser::operator delete(memory);
    throw;
  }
}

// Enters a host parameter type (kind 0x170000) under the host's Parameter, made through factory.
bool KEnterParameterType(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                         const std::type_info& type, const char* className, Dovado::NewFunc factory) noexcept;

// Registration runs inside static initialisers, where an escaping exception ends the host's
// process. An entry that fails is left out (and named on stderr); the others still register.
// Memory running short while the host loads the plug-in is noted for the host instead, which then
// fails the whole load (Dovado::NoteLoadShortfall).
void KReportSkippedEntry(const char* id, const char* why) noexcept;

template <class Enter>
bool KRegisterGuarded(const char* id, Enter&& enter) noexcept {
  try {
    enter();
    return true;
  } catch (const std::bad_alloc& e) {
    if (!Dovado::NoteLoadShortfall()) KReportSkippedEntry(id, e.what());
  } catch (const std::exception& e) {
    KReportSkippedEntry(id, e.what());
  } catch (...) {
    KReportSkippedEntry(id, "unknown exception");
  }
  return false;
}
