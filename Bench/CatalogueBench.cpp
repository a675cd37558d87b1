// The catalogue's costs: loading and unloading the whole plug-in (195 entries) beside loading the
// one-tool test plug-in, and creating and deleting each of the 166 menu tools beside creating and
// deleting the host's own Background tool as often.
#include <Dovado/Document.h>
#include <Dovado/Plugin.h>
#include <Dovado/Registry.h>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// Loads and unloads the named plug-in once; seconds taken, or -1 when it cannot be loaded.
double LoadAndUnload(const char* name, size_t* entries) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  PluginModule* module = LoadPlugin(DovadoTesting::PluginPath(name).c_str(), &error);
  if (!module) return -1.0;
  *entries = module->Entries.size();
  UnloadPlugin(module);
  return Seconds(start);
}

void BM_LoadTalvixOverTestPlugin(benchmark::State& state) {
  double talvix = 0.0, test = 0.0;
  size_t talvixEntries = 0, testEntries = 0;
  for (auto _ : state) {
    const double t = LoadAndUnload("Talvix", &talvixEntries);
    const double i = LoadAndUnload("InvertTestPlugin", &testEntries);
    if (t < 0.0 || i < 0.0) {
      state.SkipWithError("a plug-in did not load (loaded already in this run?)");
      return;
    }
    talvix += t;
    test += i;
  }
  const double n = double(state.iterations());
  state.counters["talvix_ms"] = talvix / n * 1e3;
  state.counters["test_plugin_ms"] = test / n * 1e3;
  state.counters["ratio"] = talvix / test;
  state.counters["entries"] = double(talvixEntries);
}
BENCHMARK(BM_LoadTalvixOverTestPlugin)->Unit(benchmark::kMillisecond)->UseRealTime();

// The menu tools of the catalogue as entered in this program.
std::vector<const Registry*> MenuTools() {
  std::vector<const Registry*> tools;
  for (const Registry* entry : ClassRegistry.Entries()) {
    const std::string category = entry->GetCategory();
    if (entry->IsMenuEntry() && category.rfind("Talvix", 0) == 0 && entry->GetFactory()) tools.push_back(entry);
  }
  return tools;
}

void BM_CreateDeleteMenuToolsOverBackground(benchmark::State& state) {
  const std::vector<const Registry*> tools = MenuTools();
  const Registry* background = ClassRegistry.Find(ID("Background"));
  if (!background || !background->GetFactory()) {
    state.SkipWithError("no Background entry");
    return;
  }
  DovadoDoc doc;
  const TagList tags{{OBJ_Document, static_cast<void*>(&doc)}};
  double menu = 0.0, host = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const Registry* entry : tools) delete entry->GetFactory()(entry, ScriptVal(), tags);
    menu += Seconds(start);
    start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < tools.size(); ++i) delete background->GetFactory()(background, ScriptVal(), tags);
    host += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["menu_tools_ms"] = menu / n * 1e3;
  state.counters["background_ms"] = host / n * 1e3;
  state.counters["ratio"] = menu / host;
  state.counters["tools"] = double(tools.size());
}
BENCHMARK(BM_CreateDeleteMenuToolsOverBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
