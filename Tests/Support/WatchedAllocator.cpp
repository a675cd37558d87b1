/*
 * Replaces the global operator new and delete with malloc and free, recording each request's size
 * in Largest and Requested and failing chosen requests. Arm resets the count and names the request
 * to fail. Requests are counted only while that number is nonzero, so Arm(kNever) counts without
 * failing. FailAbove fails larger requests regardless. Throwing forms go through Allocate; nothrow
 * forms answer null.
 */
#include "WatchedAllocator.h"

#include <cstdlib>
#include <new>

namespace WatchedAllocator {

std::atomic<size_t> Largest{0};
std::atomic<size_t> Requested{0};
std::atomic<size_t> FailAbove{0};

namespace {

std::atomic<long> g_Count{0};
std::atomic<long> g_FailAt{0};

void Note(size_t size) {
  Requested.fetch_add(size, std::memory_order_relaxed);
  size_t seen = Largest.load(std::memory_order_relaxed);
  // On failure, compare_exchange_weak reloads seen, so the loop ends once Largest is at least
  // size, even when threads race.
  while (size > seen && !Largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

}  // namespace

void Arm(long failAt) {
  g_Count = 0;
  g_FailAt = failAt;
}

void Disarm() { g_FailAt = 0; }

long Counted() { return g_Count.load(); }

void* AllocateOrNull(size_t size) noexcept {
  Note(size);
  const size_t failAbove = FailAbove.load(std::memory_order_relaxed);
  if (failAbove && size > failAbove) return nullptr;
  const long failAt = g_FailAt.load(std::memory_order_relaxed);
  // With Arm(3), the third counted request fails, and later ones succeed because the count has
  // passed 3.
  if (failAt && ++g_Count == failAt) return nullptr;
  // malloc(0) may return null, which would read as a failure, so a zero-byte request asks for 1
  // byte.
  return std::malloc(size ? size : 1);
}

// As the standard operator new does, a request that finds no memory calls the new-handler, which
// may count the shortfall before it throws.
void* Allocate(size_t size) {
  if (void* p = AllocateOrNull(size)) return p;
  if (const std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}

}  // namespace WatchedAllocator

void* operator new(size_t size) { return WatchedAllocator::Allocate(size); }
void* operator new[](size_t size) { return WatchedAllocator::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return WatchedAllocator::AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return WatchedAllocator::AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
