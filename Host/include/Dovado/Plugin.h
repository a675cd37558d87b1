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
// every entry the load added and checks parents and factories. Null with a message in error when
// the module cannot be opened.
PluginModule* LoadPlugin(const char* path, std::string* error);
// Deletes every live object made from the module's entries (through the documents), then closes it.
void UnloadPlugin(PluginModule* module);

}  // namespace Dovado
