#pragma once
// The plug-in load whose static initialisers run on this thread: the loader arms it around
// dlopen, registration code reads it.
#include <cstdint>

namespace Dovado {

// The number of the load in progress on this thread, or 0 outside a load.
uint64_t CurrentLoad() noexcept;

}  // namespace Dovado
