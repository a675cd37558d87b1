// Loading plug-in modules. A module enters its classes from static initialisers while dlopen runs;
// its entries point at parent IDs that other initialisers of the module construct later, so every
// check that reads a parent waits until dlopen has returned.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "Dovado/Plugin.h"
#include "Dovado/Registry.h"

namespace Dovado {
namespace {

struct HookList {
  std::mutex Mutex;
  std::vector<std::pair<UnloadHook, void*>> Hooks;
};

HookList& Hooks() {
  static HookList* hooks = new HookList;  // never destroyed: modules may unload during exit
  return *hooks;
}

std::string Quoted(const ID& id) { return std::string("\"") + id.Text() + "\""; }

// Runs the entry's RegInit; returns a problem, or an empty text.
std::string RunRegInit(Registry* entry) {
  const RegInitFunc init = entry->GetInitFunc();
  if (!init) return std::string();
  try {
    return init(entry) ? std::string() : Quoted(entry->GetID()) + ": RegInit failed";
  } catch (const std::exception& e) {
    return Quoted(entry->GetID()) + ": RegInit threw: " + e.what();
  } catch (...) {
    return Quoted(entry->GetID()) + ": RegInit threw";
  }
}

// Checks what the host relies on when it makes objects; returns a problem, or an empty text.
std::string CheckEntry(const Registry* entry) {
  if (entry->Find(REG_ParentClassID)) {
    const ID parent = entry->GetParentID();
    if (parent.IsNull()) return Quoted(entry->GetID()) + ": its parent ID is empty";
    if (!entry->GetParent()) return Quoted(entry->GetID()) + ": parent " + Quoted(parent) + " is not registered";
  }
  // Bases (kind 0) are never made; every other kind is made through its factory.
  if (entry->GetKind() != CK_OperatorBase && !entry->GetFactory())
    return Quoted(entry->GetID()) + ": has no factory";
  return std::string();
}

void Prepare(PluginModule& module, const std::vector<Registry*>& added) {
  for (Registry* entry : added) {
    entry->SetModule(module.Handle);
    entry->SetReady(false);
  }
  for (Registry* entry : added) {
    const std::string problem = RunRegInit(entry);
    if (!problem.empty()) module.Problems.push_back(problem);
    else entry->SetReady(true);  // provisionally; the checks below may take it back
  }
}

void Check(PluginModule& module) {
  for (Registry* entry : module.Entries) {
    if (!entry->IsReady()) continue;  // RegInit failed already
    const std::string problem = CheckEntry(entry);
    if (!problem.empty()) {
      module.Problems.push_back(problem);
      entry->SetReady(false);
    }
  }
}

}  // namespace

PluginModule* LoadPlugin(const char* path, std::string* error) {
  std::string message;
  if (!path || !*path) message = "no plug-in path given";
  std::unordered_set<Registry*> known;
  for (Registry* entry : ClassRegistry.Entries()) known.insert(entry);
  void* handle = message.empty() ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!handle && message.empty()) {
    const char* why = dlerror();
    message = why ? why : std::string(path) + ": cannot be opened";
  }
  std::vector<Registry*> added, resident;
  if (handle) {
    for (Registry* entry : ClassRegistry.Entries()) {
      if (!known.count(entry)) added.push_back(entry);
      else if (entry->GetModule() == handle) resident.push_back(entry);
    }
    // Entries of this module that are still listed and ready belong to a load not yet undone.
    if (std::any_of(resident.begin(), resident.end(), [](const Registry* e) { return e->IsReady(); })) {
      dlclose(handle);
      message = std::string(path) + ": the plug-in is loaded already";
      handle = nullptr;
    }
  }
  if (!handle) {
    if (error) *error = message;
    return nullptr;
  }
  auto* module = new PluginModule;
  module->Handle = handle;
  module->Path = path;
  Prepare(*module, added);
  // A module that stayed mapped after its last unload keeps its entries (its static destructors
  // never ran); they were initialised then and only need checking again.
  for (Registry* entry : resident) entry->SetReady(true);
  module->Entries = added;
  module->Entries.insert(module->Entries.end(), resident.begin(), resident.end());
  Check(*module);
  return module;
}

void UnloadPlugin(PluginModule* module) {
  if (!module) return;
  // No new objects from entries whose code is about to go.
  for (Registry* entry : module->Entries) entry->SetReady(false);
  std::vector<std::pair<UnloadHook, void*>> hooks;
  {
    HookList& list = Hooks();
    std::lock_guard<std::mutex> lock(list.Mutex);
    hooks = list.Hooks;
  }
  for (const auto& hook : hooks) hook.first(*module, hook.second);
  // From here the entries may be gone: closing runs the module's static destructors, which
  // unlink them.
  if (dlclose(module->Handle) != 0) {
    const char* why = dlerror();
    std::fprintf(stderr, "%s: %s\n", module->Path.c_str(), why ? why : "cannot be closed");
  }
  delete module;
}

void AddUnloadHook(UnloadHook hook, void* context) {
  HookList& list = Hooks();
  std::lock_guard<std::mutex> lock(list.Mutex);
  list.Hooks.emplace_back(hook, context);
}

void RemoveUnloadHook(UnloadHook hook, void* context) {
  HookList& list = Hooks();
  std::lock_guard<std::mutex> lock(list.Mutex);
  const auto end = std::remove(list.Hooks.begin(), list.Hooks.end(), std::make_pair(hook, context));
  list.Hooks.erase(end, list.Hooks.end());
}

}  // namespace Dovado
