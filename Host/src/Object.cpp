// Base of every host object.
#include "Dovado/Object.h"

namespace Dovado {

Object::Object(const Registry* reg, const ScriptVal&, const TagList&) : m_Registry(reg) {}

Object::~Object() = default;

// Classes without registration work of their own name these in their entries; an entry whose
// RegInit fails is not made ready.
bool Object::RegInit(Registry*) { return true; }
void Object::RegCleanup(Registry*) {}

}  // namespace Dovado
