#pragma once
// The allocator record that triangulation hands the tesselator.
#include <cstddef>

#include "Tess2Api.h"

// The C heap, every requested byte added to *allocated; bucket sizes left to the library, room
// for 2560 vertices created at crossings before the event queue has to grow (by re-allocation).
TESSalloc KShapeTessAllocator(size_t* allocated);
