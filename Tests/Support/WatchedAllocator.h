#pragma once
// The global operator new of a test program that links WatchedAllocator.cpp: it sees the largest
// single request and the bytes requested, and can fail requests on purpose, as when memory runs
// out (new throws std::bad_alloc, the nothrow forms answer null). Only programs of their own link
// it.
#include <atomic>
#include <cstddef>

namespace WatchedAllocator {

// The largest single request since the test last set it to 0.
extern std::atomic<size_t> Largest;
// The bytes of every request since the test last set it to 0: what a piece of work asked for,
// freed or not.
extern std::atomic<size_t> Requested;
// Requests above this size fail (0: none fails for its size).
extern std::atomic<size_t> FailAbove;
// Requests counted since Arm; the one numbered by Arm's argument fails.
void Arm(long failAt);
void Disarm();
// The requests counted since Arm (they are counted while armed only). Arm(kNever) counts a piece
// of work's requests without failing any.
long Counted();
constexpr long kNever = -1;

}  // namespace WatchedAllocator
