#pragma once
// Registry entries of the host's own classes, entered while libdovado starts.
#include "Dovado/Registry.h"

namespace Dovado {

struct HostClass {
  const ID* Self;
  const ID* Parent;     // null for a root class
  int64_t Kind;
  const char* ClassName;
  NewFunc Factory;      // null for bases
  const char* Category; // null: not a menu entry
  const char* Name;
  const char* ShortName;
};

// Enters reg into ClassRegistry and marks it ready; the host's entries need no loader. Parents
// are only referred to by address, so the order in which host units start does not matter.
bool EnterHostClass(Registry& reg, const HostClass& cls);

}  // namespace Dovado
