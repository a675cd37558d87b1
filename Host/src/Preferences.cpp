// User preferences of the host.
#include <map>
#include <mutex>

#include "Dovado/Document.h"

namespace Dovado {

namespace {

struct Preferences {
  std::mutex Mutex;
  std::map<int, long> Values{{PREF_GrabDistance, 5}, {PREF_ImagePoolMB, 512}};
};

Preferences& Prefs() {
  static Preferences prefs;
  return prefs;
}

}  // namespace

long GetPrefLong(int pref) {
  std::lock_guard<std::mutex> lock(Prefs().Mutex);
  auto found = Prefs().Values.find(pref);
  return found == Prefs().Values.end() ? 0 : found->second;
}

void SetPrefLong(int pref, long value) {
  std::lock_guard<std::mutex> lock(Prefs().Mutex);
  Prefs().Values[pref] = value;
}

}  // namespace Dovado
