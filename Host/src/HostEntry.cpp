// Registry entries of the host's own classes.
#include "HostEntry.h"

#include "Dovado/Operator.h"

namespace Dovado {

bool EnterHostClass(Registry& reg, const HostClass& cls) {
  // Init and cleanup functions are always Operator's; each optional entry is added only when the
  // class sets it.
  TagList tags{{REG_InitFunc, reinterpret_cast<const void*>(&Operator::RegInit)},
               {REG_CleanupFunc, reinterpret_cast<const void*>(&Operator::RegCleanup)},
               {REG_ClassKind, int64_t(cls.Kind)},
               {REG_ClassName, cls.ClassName}};
  if (cls.Parent) tags.Add(REG_ParentClassID, static_cast<const void*>(cls.Parent));
  if (cls.Factory) tags.Add(REG_Factory, reinterpret_cast<const void*>(cls.Factory));
  if (cls.Category) tags.Add(REG_Category, cls.Category);
  if (cls.Name) tags.Add(REG_Name, cls.Name);
  if (cls.ShortName) tags.Add(REG_ShortName, cls.ShortName);
  // reg is entered under Self's ID, then marked ready with whatever Operator::RegInit returns; the
  // function returns true either way.
  reg._Init(&ClassRegistry, *cls.Self, tags);
  reg.SetReady(Operator::RegInit(&reg));
  return true;
}

}  // namespace Dovado
