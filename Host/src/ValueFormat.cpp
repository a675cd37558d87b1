// The value formatters modules register, by type ID.
#include "Dovado/ValueFormat.h"

#include <map>
#include <mutex>
#include <string>

namespace Dovado {

namespace {

struct Formatters {
  std::mutex lock;
  std::map<std::string, ValueFormatter> byType;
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
  if (formatter)
    t.byType[type.Text()] = formatter;
  else
    t.byType.erase(type.Text());
}

ValueFormatter GetValueFormatter(const ID& type) {
  Formatters& t = Table();
  const std::lock_guard<std::mutex> hold(t.lock);
  const auto found = t.byType.find(type.Text());
  return found == t.byType.end() ? nullptr : found->second;
}

}  // namespace Dovado
