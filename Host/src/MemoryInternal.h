#pragma once
// Shared by the host units that take memory other than through operator new.

namespace Dovado {

// Counts a shortfall (MemoryShortfalls) for memory that ran short outside operator new: a block
// of the host allocator, an image's pixel block. Callers that answer null for it would otherwise
// leave no trace of why.
void NoteShortfall();

}  // namespace Dovado
