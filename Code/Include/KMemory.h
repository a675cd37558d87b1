#pragma once
// Memory running short fails the step: std::bad_alloc goes up to the request, which the host
// fails with "not enough memory to render tool ...". Calls that answer null, or a result that
// looks like nothing to do, when memory is short come to that one way through these helpers, so
// that a shortage never passes for an empty input or a step with nothing to do.
#include <Dovado/Memory.h>

#include <cstdint>
#include <new>

// What a call gave that answers null only when memory is short: the host allocator (every host
// object), new (std::nothrow), a host call whose arguments leave no other reason for null.
// Throws std::bad_alloc for null.
template <class T>
T* KNeedMemory(T* made) {
  if (!made) throw std::bad_alloc();
  return made;
}

// For calls that answer null or an empty result both when memory is short and for reasons of
// their own (the host's image calls, libraries that catch every exception): the host's count of
// shortfalls tells the two apart. Made before the call, asked after it.
class KShortfallCheck {
 public:
  KShortfallCheck() : m_Before(Dovado::MemoryShortfalls()) {}
  // Throws std::bad_alloc when memory ran short since the check was made.
  void Raise() const {
    if (Dovado::MemoryShortfalls() != m_Before) throw std::bad_alloc();
  }

 private:
  uint64_t m_Before;
};
