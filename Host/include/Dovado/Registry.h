#pragma once
// The host's class registry: one entry per class, entered during a module's static
// initialisation and read by the host afterwards.
#include <cstdint>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "ID.h"
#include "TagList.h"
#include "Tags.h"
#include "Types.h"

namespace Dovado {

class Object;
class Registry;
class ScriptVal;

// Every factory has exactly this type; the host calls it through a pointer of this type.
typedef Object* (*NewFunc)(const Registry* reg, const ScriptVal& table, const TagList& tags);
typedef bool (*RegInitFunc)(Registry* reg);
typedef void (*RegCleanupFunc)(Registry* reg);

// The list of entries, in the order they were entered. Constant-initialised, so modules may
// enter entries from any static initialiser.
class RegistryList {
 public:
  constexpr RegistryList() = default;
  RegistryList(const RegistryList&) = delete;
  RegistryList& operator=(const RegistryList&) = delete;

  void Add(Registry* entry);
  void Remove(Registry* entry);
  // A snapshot of the entries in order.
  std::vector<Registry*> Entries() const;
  // The first entry with this ID, or null.
  Registry* Find(const ID& id) const;
  int Count() const;
  // Calls visit(entry) for every entry in order while the list is locked, allocating nothing;
  // visit must not enter or remove entries.
  template <class Visit>
  void ForEach(Visit visit) const;
  // Unlinks every entry that the plug-in load numbered load entered (Registry::GetLoad), without
  // allocating, and tells how many: how the loader takes a failed load's entries out.
  int RemoveLoad(uint64_t load);

 private:
  void Unlink(Registry* entry);  // with the lock held

  mutable std::mutex m_Mutex;
  Registry* m_First = nullptr;
  Registry* m_Last = nullptr;
  int m_Count = 0;
};

extern RegistryList ClassRegistry;

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  // Unlinks the entry from its list and runs its cleanup function.
  ~Registry();

  // Copies the ID and every pair of tags (texts are copied; pointers are kept as they are: the
  // factory, the parent's ID object, the script info, the tile colour) and enters the entry into
  // list. The parent's ID object is not read here: it may not be constructed yet. When memory runs
  // short during a plug-in load the entry stays out of the list, empty, and false comes back (see
  // NoteLoadShortfall); elsewhere std::bad_alloc goes on.
  bool _Init(RegistryList* list, const ID& id, const TagList& tags);

  const ID& GetID() const { return m_ID; }
  const TagList& GetTags() const { return m_Tags; }
  bool Find(uint32_t tag, uint64_t* value = nullptr) const { return m_Tags.Find(tag, value); }
  int64_t GetInt(uint32_t tag, int64_t def = 0) const { return m_Tags.GetInt(tag, def); }
  const char* GetText(uint32_t tag, const char* def = nullptr) const { return m_Tags.GetText(tag, def); }
  void* GetPtr(uint32_t tag, void* def = nullptr) const { return m_Tags.GetPtr(tag, def); }

  int64_t GetKind() const { return GetInt(REG_ClassKind, -1); }
  NewFunc GetFactory() const;
  RegInitFunc GetInitFunc() const;
  RegCleanupFunc GetCleanupFunc() const;
  // The parent's ID, read through the pointer the entry holds; NOID without a parent.
  ID GetParentID() const;
  // The parent's entry in the same list, or null.
  Registry* GetParent() const;
  // True when this entry or one of its ancestors has the ID.
  bool IsKindOf(const ID& id) const;

  const char* GetClassName() const { return GetText(REG_ClassName, ""); }
  const char* GetCategory() const { return GetText(REG_Category, ""); }
  const char* GetName() const { return GetText(REG_Name, ""); }
  const char* GetShortName() const { return GetText(REG_ShortName, ""); }
  const char* GetHelp() const { return GetText(REG_Help, ""); }
  const char* GetCompany() const { return GetText(REG_Company, ""); }
  const char* GetURL() const { return GetText(REG_URL, ""); }
  const char* GetBuild() const { return GetText(REG_Build, ""); }
  ID GetOutputType() const { return m_Tags.GetID(REG_OutputType); }
  const ResColor* GetTileColor() const { return static_cast<const ResColor*>(GetPtr(REG_TileColor)); }
  // Menus list entries with a category: tools, creators and Cut 3D, never bases or types.
  bool IsMenuEntry() const { return Find(REG_Category); }

  // An entry is ready once entered; entries a plug-in load adds are ready only after the loader
  // ran RegInit and found the parent and the factory, and stop being ready while it unloads.
  bool IsReady() const { return m_Ready; }
  void SetReady(bool ready) { m_Ready = ready; }
  // The module (plug-in handle) whose load entered this entry; null for the host's own.
  void* GetModule() const { return m_Module; }
  void SetModule(void* module) { m_Module = module; }
  // The number of the plug-in load during whose static initialisation the entry was entered; 0
  // for entries entered outside a load.
  uint64_t GetLoad() const { return m_Load; }

  // Creates an object through the factory; null when the entry is not ready, has no factory or
  // allocation failed. Warns on stderr when the factory allocated other than SizeOf() bytes.
  // Exceptions from the constructor pass on.
  Object* New(const ScriptVal& table, const TagList& tags) const;

 private:
  friend class RegistryList;
  ID m_ID;
  TagList m_Tags;
  RegistryList* m_List = nullptr;
  Registry* m_Prev = nullptr;
  Registry* m_Next = nullptr;
  void* m_Module = nullptr;
  uint64_t m_Load = 0;
  bool m_Ready = false;
  bool m_Entered = false;
};

template <class Visit>
void RegistryList::ForEach(Visit visit) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (Registry* e = m_First; e; e = e->m_Next) visit(e);
}

// Script information of a class. Recorded for listing; there is no scripting. Made while a plug-in
// loads and memory runs short, it keeps empty texts (see NoteLoadShortfall).
class ScriptInfo {
 public:
  ScriptInfo(int version, const char* id, const char* a, const char* b);
  virtual ~ScriptInfo() = default;
  int GetVersion() const { return m_Version; }
  const char* GetIDText() const { return m_ID.c_str(); }
  virtual const char* GetTypeName() const { return ""; }

 private:
  int m_Version;
  std::string m_ID, m_A, m_B;
};

template <class T>
class ScriptInfoT : public ScriptInfo {
 public:
  using ScriptInfo::ScriptInfo;
  const char* GetTypeName() const override { return typeid(T).name(); }
};

// Records that class cls derives from base, for kind queries and listing. Names are copied, so
// the record outlives the module that made it. Memory running short during a plug-in load leaves
// the record out (see NoteLoadShortfall).
void SetTypeInfo(const std::type_info& cls, const std::type_info& base);
// The readable name of the recorded base of cls, or an empty text.
std::string GetBaseTypeName(const std::type_info& cls);

}  // namespace Dovado
