#pragma once
// Value formatters: a module may say how values of a parameter type it knows are printed as text
// (the program's print statements and its value-as-text). The host keeps one formatter per type
// ID; the latest one registered for an ID wins.
#include <string>

#include "ID.h"

namespace Dovado {

class Parameter;

// Text for a value of the formatter's type; the value is never null.
using ValueFormatter = std::string (*)(Parameter* value);

// Registers the formatter for values whose GetDataType() is type; null removes it, allocating
// nothing. A module that registers one removes it again before it is unloaded. Safe from any
// thread.
void SetValueFormatter(const ID& type, ValueFormatter formatter);
// The formatter for the type, or null.
ValueFormatter GetValueFormatter(const ID& type);

}  // namespace Dovado
