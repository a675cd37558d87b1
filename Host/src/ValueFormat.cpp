// The value formatters modules register, by type ID.
#include "Dovado/ValueFormat.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Dovado {

namespace {

struct Formatters {
  std::mutex lock;
  // Looked up by the ID's text as it is, so that finding and removing allocate nothing (modules
  // remove theirs from static destructors).
  std::map<std::string, ValueFormatter, std::less<>> byType;
};

// Made on first use and never destroyed: modules unregister from their own static destructors,
// which may run after this library's.
Formatters& Table() {
  static Formatters* table = new Formatters();
  return *table;
}

}  // namespace

void SetValueFormatter(const ID& type, ValueFormatter formatter) {
  Formatters& t = Table();
  const std::lock_guard<std::mutex> hold(t.lock);
  if (formatter) {
    t.byType[type.Text()] = formatter;
    return;
  }
  const auto found = t.byType.find(std::string_view(type.Text()));
  if (found != t.byType.end()) t.byType.erase(found);
}

ValueFormatter GetValueFormatter(const ID& type) {
  Formatters& t = Table();
  const std::lock_guard<std::mutex> hold(t.lock);
  const auto found = t.byType.find(std::string_view(type.Text()));
  return found == t.byType.end() ? nullptr : found->second;
}

}  // namespace Dovado
