// The class registry. Entries are static objects of the host and of plug-ins; they enter the list
// from static initialisers and leave it from static destructors, so the list itself must need no
// construction (it is constant-initialised) and no destruction.
#include "Dovado/Registry.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "Dovado/Memory.h"
#include "Dovado/Object.h"
#include "Dovado/Plugin.h"
#include "PluginLoad.h"

namespace Dovado {

RegistryList ClassRegistry;

// ---- RegistryList ----

void RegistryList::Add(Registry* entry) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  entry->m_List = this;
  entry->m_Prev = m_Last;
  entry->m_Next = nullptr;
  if (m_Last) m_Last->m_Next = entry;
  else m_First = entry;
  m_Last = entry;
  ++m_Count;
}

void RegistryList::Remove(Registry* entry) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  Unlink(entry);
}

void RegistryList::Unlink(Registry* entry) {
  if (entry->m_List != this) return;
  if (entry->m_Prev) entry->m_Prev->m_Next = entry->m_Next;
  else m_First = entry->m_Next;
  if (entry->m_Next) entry->m_Next->m_Prev = entry->m_Prev;
  else m_Last = entry->m_Prev;
  entry->m_List = nullptr;
  entry->m_Prev = entry->m_Next = nullptr;
  --m_Count;
}

std::vector<Registry*> RegistryList::Entries() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::vector<Registry*> entries;
  entries.reserve(size_t(m_Count));
  for (Registry* e = m_First; e; e = e->m_Next) entries.push_back(e);
  return entries;
}

Registry* RegistryList::Find(const ID& id) const {
  if (id.IsNull()) return nullptr;
  std::lock_guard<std::mutex> lock(m_Mutex);
  // A linear walk finds the first of duplicate IDs; lookups happen when objects are made, never
  // per pixel, and lists hold a few hundred entries.
  for (Registry* e = m_First; e; e = e->m_Next)
    if (e->m_ID == id) return e;
  return nullptr;
}

int RegistryList::Count() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Count;
}

int RegistryList::RemoveLoad(uint64_t load) {
  if (load == 0) return 0;
  std::lock_guard<std::mutex> lock(m_Mutex);
  int removed = 0;
  for (Registry* e = m_First; e;) {
    Registry* next = e->m_Next;
    if (e->m_Load == load) {
      Unlink(e);
      ++removed;
    }
    e = next;
  }
  return removed;
}

// ---- Registry ----

Registry::~Registry() {
  if (m_List) m_List->Remove(this);
  if (RegCleanupFunc cleanup = GetCleanupFunc()) cleanup(this);
}

bool Registry::_Init(RegistryList* list, const ID& id, const TagList& tags) {
  if (m_Entered || !list) return false;
  try {
    // The copy keeps pointer values as they are: the parent's ID object behind REG_ParentClassID
    // may not be constructed yet and is read only when the host asks for the parent.
    TagList copy(tags);
    m_ID = ID(ID::Intern(id.Text()));
    m_Tags = std::move(copy);
  } catch (const std::bad_alloc&) {
    // Entered from a static initialiser of a plug-in being loaded: the entry stays out of the
    // list, with no tags (so no cleanup function either), and the load fails.
    if (!NoteLoadShortfall()) throw;
    return false;
  }
  m_Load = CurrentLoad();
  m_Ready = true;
  m_Entered = true;
  list->Add(this);
  return true;
}

namespace {
template <class F>
F FunctionAt(const TagList& tags, uint32_t tag) {
  return reinterpret_cast<F>(uintptr_t(tags.Get(tag, 0)));
}
}  // namespace

NewFunc Registry::GetFactory() const { return FunctionAt<NewFunc>(m_Tags, REG_Factory); }
RegInitFunc Registry::GetInitFunc() const { return FunctionAt<RegInitFunc>(m_Tags, REG_InitFunc); }
RegCleanupFunc Registry::GetCleanupFunc() const { return FunctionAt<RegCleanupFunc>(m_Tags, REG_CleanupFunc); }

ID Registry::GetParentID() const {
  const auto* parent = static_cast<const ID*>(GetPtr(REG_ParentClassID));
  return parent ? *parent : NOID;
}

Registry* Registry::GetParent() const {
  const ID parent = GetParentID();
  return m_List && !parent.IsNull() ? m_List->Find(parent) : nullptr;
}

bool Registry::IsKindOf(const ID& id) const {
  // Bounded, so that a plug-in whose entries name each other as parents cannot hang the host.
  const Registry* entry = this;
  for (int depth = 0; entry && depth < 64; ++depth, entry = entry->GetParent())
    if (entry->m_ID == id) return true;
  return false;
}

Object* Registry::New(const ScriptVal& table, const TagList& tags) const {
  const NewFunc factory = GetFactory();
  if (!m_Ready || !factory) return nullptr;
  Object* object = factory(this, table, tags);
  if (object) {
    const size_t allocated = Reuser::BlockSize(dynamic_cast<const void*>(object));
    if (allocated != object->SizeOf())
      std::fprintf(stderr, "%s: the factory allocated %zu bytes but SizeOf() gives %u\n", m_ID.Text(), allocated,
                   unsigned(object->SizeOf()));
  }
  return object;
}

// ---- ScriptInfo ----

ScriptInfo::ScriptInfo(int version, const char* id, const char* a, const char* b) : m_Version(version) {
  try {
    m_ID = id ? id : "";
    m_A = a ? a : "";
    m_B = b ? b : "";
  } catch (const std::bad_alloc&) {
    // A static object of a plug-in being loaded: it keeps empty texts and the load fails.
    m_ID.clear();
    m_A.clear();
    m_B.clear();
    if (!NoteLoadShortfall()) throw;
  }
}

// ---- type links ----

namespace {

struct TypeLinks {
  std::mutex Mutex;
  std::map<std::string, std::string> BaseOf;  // mangled class name -> readable base name
};

TypeLinks& Links() {
  static TypeLinks* links = new TypeLinks;  // never destroyed: modules unload after host statics
  return *links;
}

std::string Readable(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void SetTypeInfo(const std::type_info& cls, const std::type_info& base) {
  try {
    const std::string baseName = Readable(base);
    TypeLinks& links = Links();
    std::lock_guard<std::mutex> lock(links.Mutex);
    links.BaseOf[cls.name()] = baseName;
  } catch (const std::bad_alloc&) {
    if (!NoteLoadShortfall()) throw;  // called from a plug-in's static initialiser: the load fails
  }
}

std::string GetBaseTypeName(const std::type_info& cls) {
  TypeLinks& links = Links();
  std::lock_guard<std::mutex> lock(links.Mutex);
  const auto found = links.BaseOf.find(cls.name());
  return found == links.BaseOf.end() ? std::string() : found->second;
}

}  // namespace Dovado
