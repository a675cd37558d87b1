#pragma once
// Loading and unloading plug-in modules.
#include <string>
#include <vector>

namespace Dovado {

class Registry;

struct PluginModule {
  void* Handle = nullptr;
  std::string Path;
  std::vector<Registry*> Entries;     // entries this load added, in order
  std::vector<std::string> Problems;  // entries whose parent did not resolve, failed RegInit, ...
};

// Opens the module (which enters its classes from its static initialisers), then runs RegInit on
// every entry the load added and checks parents and factories; entries that pass are marked
// ready, the others are listed in Problems. Null with a message in error when the module cannot
// be opened or is loaded already.
PluginModule* LoadPlugin(const char* path, std::string* error);
// Runs the unload hooks (which delete every live object made from the module's entries), then
// closes the module and deletes module.
void UnloadPlugin(PluginModule* module);

// Called by UnloadPlugin before the module is closed, so that whoever keeps objects made from the
// module's entries (the documents) deletes them while their code is still loaded.
typedef void (*UnloadHook)(const PluginModule& module, void* context);
void AddUnloadHook(UnloadHook hook, void* context);
void RemoveUnloadHook(UnloadHook hook, void* context);

}  // namespace Dovado
