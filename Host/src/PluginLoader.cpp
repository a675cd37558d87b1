// Loading plug-in modules. A module enters its classes from static initialisers while dlopen runs;
// its entries point at parent IDs that other initialisers of the module construct later, so every
// check that reads a parent waits until dlopen has returned.
//
// Memory may run short anywhere in a load: in the dynamic loader, in a static initialiser (where
// the registration code notes it instead of throwing, see NoteLoadShortfall), in a RegInit or in
// the books kept here. Each of these undoes the load the same way (UndoLoad) and reports
// `not enough memory to load plug-in "PATH"`.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "Dovado/Plugin.h"
#include "Dovado/Registry.h"
#include "PluginLoad.h"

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

// ---- the load in progress ----

// The number and the shortfalls of the load whose static initialisers run on this thread.
thread_local uint64_t t_Load = 0;
thread_local uint64_t t_LoadShortfalls = 0;
std::atomic<uint64_t> g_LastLoad{0};

// dlopen with this thread's load armed; ranShort tells whether registration code ran short of
// memory in the module's static initialisers.
void* OpenArmed(const char* path, uint64_t load, bool& ranShort) {
  const uint64_t outerLoad = std::exchange(t_Load, load);
  const uint64_t outerShortfalls = std::exchange(t_LoadShortfalls, 0);
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ranShort = t_LoadShortfalls != 0;
  t_Load = outerLoad;
  t_LoadShortfalls = outerShortfalls;
  return handle;
}

std::string NoMemoryMessage(const char* path) { return std::string("not enough memory to load plug-in \"") + path + "\""; }

// True when the dynamic loader failed for want of memory of its own. Its message does not always
// say so (an allocation that fails while it opens the file or makes the module's descriptor can
// come out as "cannot open shared object file: No such file or directory"), but the allocation
// that failed left ENOMEM in errno (cleared before dlopen); other messages end with the system's
// text for ENOMEM, or are "out of memory" when not even the message could be kept. A module whose
// thread-local data does not fit the static TLS block is no shortage of memory.
bool LoaderRanShort(const char* why, int error) {
  if (why && std::strstr(why, "static TLS")) return false;
  if (error == ENOMEM) return true;
  return why && (std::strstr(why, "allocate memory") || std::strstr(why, "out of memory"));
}

// ---- modules that stay mapped half set up ----

// A module that stays mapped after dlclose (a module defining unique symbols is never unmapped)
// keeps its static objects, and a later dlopen does not run its static initialisers again. Once
// a load of such a module was undone after its initialisers ran, its entries are gone from the
// registry and some of its static objects may be empty: the handle is kept here and later loads
// are refused. The list has room for one more before every load, so recording allocates nothing.
struct DamagedList {
  std::mutex Mutex;
  std::vector<void*> Handles;
};

DamagedList& Damaged() {
  static DamagedList* list = new DamagedList;  // never destroyed: modules may unload during exit
  return *list;
}

void ReserveDamaged() {
  DamagedList& list = Damaged();
  std::lock_guard<std::mutex> lock(list.Mutex);
  list.Handles.reserve(list.Handles.size() + 1);
}

bool IsDamaged(void* handle) {
  DamagedList& list = Damaged();
  std::lock_guard<std::mutex> lock(list.Mutex);
  return std::find(list.Handles.begin(), list.Handles.end(), handle) != list.Handles.end();
}

void RecordDamaged(void* handle) noexcept {
  DamagedList& list = Damaged();
  std::lock_guard<std::mutex> lock(list.Mutex);
  if (list.Handles.size() < list.Handles.capacity()) list.Handles.push_back(handle);
}

// The address the module is mapped at, or 0.
uintptr_t MappedAt(void* handle) {
  link_map* map = nullptr;
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map ? uintptr_t(map->l_addr) : 0;
}

// True when a module is still mapped at that address. Walks the loaded modules without allocating.
bool StillMapped(uintptr_t address) {
  if (address == 0) return false;
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void* wanted) {
               return info->dlpi_addr == *static_cast<const uintptr_t*>(wanted) ? 1 : 0;
             },
             &address) != 0;
}

// Takes back a load that failed after dlopen returned: the entries it entered leave the registry
// (before the module is closed, so that none is left behind even if a static destructor is
// missing), then the module is closed. Allocates nothing.
void UndoLoad(void* handle, uint64_t load, bool ranShort) noexcept {
  const bool initialised = ClassRegistry.RemoveLoad(load) > 0 || ranShort;
  const uintptr_t address = MappedAt(handle);
  dlclose(handle);
  if (initialised && StillMapped(address)) RecordDamaged(handle);
}

// Sets the message and answers null, as LoadPlugin does when it loads nothing.
PluginModule* Refuse(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return nullptr;
}

// Runs the entry's RegInit; returns a problem, or an empty text.
std::string RunRegInit(Registry* entry) {
  const RegInitFunc init = entry->GetInitFunc();
  if (!init) return std::string();
  try {
    return init(entry) ? std::string() : Quoted(entry->GetID()) + ": RegInit failed";
  } catch (const std::bad_alloc&) {
    throw;  // the whole load fails for want of memory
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

// Makes the module of a load whose dlopen returned: finds the entries the load entered and those
// an earlier load of the same (still mapped) module left, runs RegInit and the checks. Null with
// the reason in refusal when the module is refused (loaded already, or half set up); nothing has
// changed then. std::bad_alloc when memory runs short, with the resident entries not ready again.
PluginModule* MakeModule(void* handle, const char* path, uint64_t load, std::string& refusal) {
  std::vector<Registry*> added, resident;
  for (Registry* entry : ClassRegistry.Entries()) {
    if (entry->GetLoad() == load) added.push_back(entry);
    else if (entry->GetModule() == handle) resident.push_back(entry);
  }
  if (IsDamaged(handle)) {
    refusal = std::string(path) +
              ": an earlier load of this plug-in ran out of memory and left it half set up in this process; "
              "it cannot be loaded again until the program starts anew";
    return nullptr;
  }
  // Entries of this module that are still listed and ready belong to a load not yet undone.
  if (std::any_of(resident.begin(), resident.end(), [](const Registry* e) { return e->IsReady(); })) {
    refusal = std::string(path) + ": the plug-in is loaded already";
    return nullptr;
  }
  std::unique_ptr<PluginModule> module(new PluginModule);
  module->Handle = handle;
  module->Path = path;
  module->Entries = added;
  module->Entries.insert(module->Entries.end(), resident.begin(), resident.end());
  Prepare(*module, added);
  // A module that stayed mapped after its last unload keeps its entries (its static destructors
  // never ran); they were initialised then and only need checking again.
  for (Registry* entry : resident) entry->SetReady(true);
  try {
    Check(*module);
  } catch (const std::bad_alloc&) {
    for (Registry* entry : resident) entry->SetReady(false);
    throw;
  }
  return module.release();
}

}  // namespace

PluginModule* LoadPlugin(const char* path, std::string* error) {
  if (!path || !*path) return Refuse(error, "no plug-in path given");
  try {
    ReserveDamaged();
  } catch (const std::bad_alloc&) {
    return Refuse(error, NoMemoryMessage(path));
  }
  const uint64_t load = ++g_LastLoad;
  bool ranShort = false;
  errno = 0;
  void* handle = OpenArmed(path, load, ranShort);
  if (!handle) {
    const int openError = errno;
    const char* why = dlerror();
    if (LoaderRanShort(why, openError)) return Refuse(error, NoMemoryMessage(path));
    return Refuse(error, why ? why : std::string(path) + ": cannot be opened");
  }
  if (ranShort) {
    UndoLoad(handle, load, true);
    return Refuse(error, NoMemoryMessage(path));
  }
  std::string refusal;
  PluginModule* module = nullptr;
  try {
    module = MakeModule(handle, path, load, refusal);
  } catch (const std::bad_alloc&) {
    UndoLoad(handle, load, false);
    return Refuse(error, NoMemoryMessage(path));
  }
  if (!module) {
    dlclose(handle);
    return Refuse(error, std::move(refusal));
  }
  return module;
}

namespace {

// Runs the unload hooks on a copy of the list, so that a hook may add or remove hooks; when there
// is no memory for the copy, on the list itself. False when a hook ran out of memory: objects made
// from the module's entries may be left then.
bool RunUnloadHooks(const PluginModule& module) noexcept {
  HookList& list = Hooks();
  try {
    std::vector<std::pair<UnloadHook, void*>> hooks;
    try {
      std::lock_guard<std::mutex> lock(list.Mutex);
      hooks = list.Hooks;
    } catch (const std::bad_alloc&) {
      std::lock_guard<std::mutex> lock(list.Mutex);
      for (const auto& hook : list.Hooks) hook.first(module, hook.second);
      return true;
    }
    for (const auto& hook : hooks) hook.first(module, hook.second);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void UnloadPlugin(PluginModule* module) noexcept {
  if (!module) return;
  // No new objects from entries whose code is about to go.
  for (Registry* entry : module->Entries) entry->SetReady(false);
  // A module whose objects could not all be deleted stays loaded, so that none of them is left
  // with its code gone; its entries stay listed, not ready, as those of a module that stayed
  // mapped after closing, and a later load takes them up again.
  if (RunUnloadHooks(*module)) {
    // From here the entries may be gone: closing runs the module's static destructors, which
    // unlink them.
    if (dlclose(module->Handle) != 0) {
      const char* why = dlerror();
      std::fprintf(stderr, "%s: %s\n", module->Path.c_str(), why ? why : "cannot be closed");
    }
  }
  delete module;
}

uint64_t CurrentLoad() noexcept { return t_Load; }

bool NoteLoadShortfall() noexcept {
  if (t_Load == 0) return false;
  ++t_LoadShortfalls;
  return true;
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
