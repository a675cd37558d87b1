#pragma once
// Base of every host object.
#include <cstdint>

#include "ID.h"
#include "Memory.h"
#include "Registry.h"
#include "ScriptVal.h"
#include "TagList.h"

namespace Dovado {

class Object : public Reuser {
 public:
  Object() = default;
  Object(const Registry* reg, const ScriptVal& table, const TagList& tags);
  Object(const Object& other) : Reuser(), m_Registry(other.m_Registry) {}
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Size in bytes of the complete object: what a factory allocates.
  virtual uint32_t SizeOf() { return sizeof(Object); }

  const Registry* GetRegistry() const { return m_Registry; }
  void SetRegistry(const Registry* reg) { m_Registry = reg; }
  // The class ID of the object's entry, or NOID.
  ID GetClassID() const { return m_Registry ? m_Registry->GetID() : NOID; }
  bool IsKindOf(const ID& id) const { return m_Registry && m_Registry->IsKindOf(id); }

  // Registration callbacks named in registry entries.
  static bool RegInit(Registry* reg);
  static void RegCleanup(Registry* reg);

 private:
  const Registry* m_Registry = nullptr;
};

}  // namespace Dovado
