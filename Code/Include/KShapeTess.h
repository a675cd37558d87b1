#pragma once
// The allocator record that triangulation hands the tesselator.
#include <cstddef>
#include <new>

#include "Tess2Api.h"

// What the tesselator's allocations came to: every requested byte, and whether the C heap
// refused one. The library gives up then and reports only a failed or empty result, which must
// fail the step rather than pass for a shape without triangles.
struct KShapeTessMemory {
  size_t allocated = 0;
  bool shortfall = false;
  // Throws std::bad_alloc when the heap refused an allocation.
  void Raise() const {
    if (shortfall) throw std::bad_alloc();
  }
};

// The C heap, noted in *memory; bucket sizes left to the library, room for 2560 vertices created
// at crossings before the event queue has to grow (by re-allocation).
TESSalloc KShapeTessAllocator(KShapeTessMemory* memory);
