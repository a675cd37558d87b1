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
// be opened or is loaded already. When memory runs short while the module loads (in the dynamic
// loader, in a static initialiser, in a RegInit or in the loader's own books) the load is undone,
// the entries it added leave the registry and the module is closed, and the message is
// `not enough memory to load plug-in "PATH"`; std::bad_alloc comes out only when not even that
// message can be made, after the load was undone. A module that stays mapped after such a load
// (its static initialisers do not run again) is refused with a message by later loads.
PluginModule* LoadPlugin(const char* path, std::string* error);
// Runs the unload hooks (which delete every live object made from the module's entries), then
// closes the module and deletes module. When a hook runs out of memory the module stays loaded
// (its entries listed but not ready, taken up again by a later load), so that no object is left
// without its code.
void UnloadPlugin(PluginModule* module) noexcept;

// Called by UnloadPlugin before the module is closed, so that whoever keeps objects made from the
// module's entries (the documents) deletes them while their code is still loaded.
typedef void (*UnloadHook)(const PluginModule& module, void* context);
void AddUnloadHook(UnloadHook hook, void* context);
void RemoveUnloadHook(UnloadHook hook, void* context);

// A module's static initialisers run inside LoadPlugin's dlopen, where an exception that leaves
// them ends the process. Registration code that runs short of memory there (interning an ID,
// entering a registry entry, script information, type links, events, value formatters) catches
// std::bad_alloc and calls this. During a load on this thread it records the shortage and returns
// true: the caller leaves its object empty (safe to destroy) and returns normally, and LoadPlugin
// fails the load once dlopen has returned. Outside a load it returns false and the caller lets the
// exception go on.
bool NoteLoadShortfall() noexcept;

}  // namespace Dovado
