#pragma once
// What "dovado list" and "dovado info" print.
#include <ostream>
#include <vector>

#include "Dovado/Operator.h"
#include "Dovado/Registry.h"

namespace DovadoApp {

// One line a registry entry, in aligned columns: ID, category, short name, name, kind, parent,
// tile colour.
void PrintEntryList(std::ostream& out, const std::vector<const Dovado::Registry*>& entries);
// The entry of a tool and its panel: pages, nests and inputs, then outputs.
void PrintToolInfo(std::ostream& out, const Dovado::Registry& entry, Dovado::Operator& tool);

}  // namespace DovadoApp
