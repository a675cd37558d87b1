#pragma once
// The host allocator every host object comes from, and the host's lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <shared_mutex>
#include <thread>

namespace Dovado {

// Base of every host object. Its operator new does not throw: it returns null when memory is
// short (or when a test asked it to fail), and factories then construct nothing.
class Reuser {
 public:
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, size_t size) noexcept;
  static void operator delete(void*, void*) noexcept {}

  // Counters of blocks and bytes currently allocated through Reuser.
  static int64_t LiveBlocks();
  static int64_t LiveBytes();
  // Size of the most recent allocation made on the calling thread.
  static size_t LastSize();
  // Size a live block was allocated with (what a factory asked for), read from the block's
  // header; 0 when the header does not mark a live block. p must be an address this allocator
  // handed out (for an object, its most-derived address).
  static size_t BlockSize(const void* p);
  // Makes the allocation after the next n successful allocations fail once (n = 0: the next
  // one); -1 switches failing off.
  static void FailAfter(int n);
};

// How many times memory ran short in this process: every allocation through operator new that
// found no memory (the host's new-handler counts it, then lets std::bad_alloc go on), every block
// the host allocator answers null for (a failure FailAfter asks for included) and every image
// pixel block the system refuses. Code that calls a library which catches every exception and
// reports only a failed or empty result, or a host call that answers null both when memory is
// short and for reasons of its own (the image calls), compares the count before and after, so
// that memory running short is not taken for a result.
uint64_t MemoryShortfalls();

// A read/write lock. Not recursive: a thread must not obtain it twice, in either mode; debug
// builds stop with a message when it does. Objects that are locks come from the host allocator.
class LockableObject : public Reuser {
 public:
  LockableObject() = default;
  LockableObject(const LockableObject&) = delete;
  LockableObject& operator=(const LockableObject&) = delete;
  virtual ~LockableObject() = default;

  void ObtainLock();
  void ReleaseLock();
  void ObtainReadLock();
  void ReleaseReadLock();

 private:
  std::shared_mutex m_Mutex;
  std::atomic<std::thread::id> m_Writer{};
};

}  // namespace Dovado
