// The pool of freed pixel blocks. Steady rendering frees and makes frames of the same few sizes;
// a block mapped afresh costs a page fault and a kernel zeroing per page on first touch, which a
// block kept mapped does not. The pool's entries sit in a fixed table so that it never touches
// the heap: emptying it leaves the process exactly as before its first use.
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "ImageInternal.h"

namespace Dovado {
namespace ImageInternal {

namespace {

constexpr int kSlots = 64;

struct PooledBlock {
  void* Block = nullptr;
  size_t Length = 0;
  uint64_t Age = 0;  // order of arrival: the smallest left first
};

struct BlockPool {
  std::mutex Mutex;
  PooledBlock Slots[kSlots];
  size_t Bytes = 0;
  uint64_t Arrivals = 0;
};

BlockPool& Pool() {
  static BlockPool pool;
  return pool;
}

size_t CapBytes() {
  const long megabytes = GetPrefLong(PREF_ImagePoolMB);
  if (megabytes <= 0) return 0;
  // Far above any machine's memory, but the product cannot overflow.
  return size_t(megabytes < (1L << 30) ? megabytes : (1L << 30)) << 20;
}

// The slot holding the block that arrived first, or -1 when the pool is empty. Caller holds the lock.
int Oldest(const BlockPool& pool) {
  int oldest = -1;
  for (int i = 0; i < kSlots; ++i)
    if (pool.Slots[i].Block && (oldest < 0 || pool.Slots[i].Age < pool.Slots[oldest].Age)) oldest = i;
  return oldest;
}

// Takes blocks out, oldest first, until the pool holds at most cap bytes; they are unmapped by the
// caller after the lock is released. Caller holds the lock.
int TrimTo(BlockPool& pool, size_t cap, PooledBlock* out) {
  int count = 0;
  while (pool.Bytes > cap) {
    const int oldest = Oldest(pool);
    if (oldest < 0) break;
    out[count++] = pool.Slots[oldest];
    pool.Bytes -= pool.Slots[oldest].Length;
    pool.Slots[oldest] = PooledBlock();
  }
  return count;
}

void Unmap(const PooledBlock* blocks, int count) {
  for (int i = 0; i < count; ++i) ::munmap(blocks[i].Block, blocks[i].Length);
}

}  // namespace

void* TakePooledBlock(size_t length) {
  BlockPool& pool = Pool();
  std::lock_guard<std::mutex> lock(pool.Mutex);
  // The youngest block of the length: its pages are the likeliest still in the caches.
  int found = -1;
  for (int i = 0; i < kSlots; ++i)
    if (pool.Slots[i].Block && pool.Slots[i].Length == length && (found < 0 || pool.Slots[i].Age > pool.Slots[found].Age))
      found = i;
  if (found < 0) return nullptr;
  void* block = pool.Slots[found].Block;
  pool.Bytes -= length;
  pool.Slots[found] = PooledBlock();
  return block;
}

void ReleaseMappedBlock(void* block, size_t length) {
  const size_t cap = CapBytes();
  PooledBlock evicted[kSlots + 1];
  int count = 0;
  {
    BlockPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.Mutex);
    if (length <= cap) {
      // Room first (a preference lowered since the last release is honoured here too), then a slot.
      count = TrimTo(pool, cap - length, evicted);
      int free = -1;
      for (int i = 0; i < kSlots && free < 0; ++i)
        if (!pool.Slots[i].Block) free = i;
      if (free < 0) {
        free = Oldest(pool);
        evicted[count++] = pool.Slots[free];
        pool.Bytes -= pool.Slots[free].Length;
      }
      pool.Slots[free] = PooledBlock{block, length, ++pool.Arrivals};
      pool.Bytes += length;
      block = nullptr;
    } else {
      count = TrimTo(pool, cap, evicted);
    }
  }
  Unmap(evicted, count);
  if (block) ::munmap(block, length);
}

void ClearBlock(uint8_t* data, size_t bytes) {
  constexpr size_t kPiece = size_t(1) << 20;
  const size_t pieces = (bytes + kPiece - 1) / kPiece;
  ParallelBlocks(int(pieces), [&](int begin, int end) {
    const size_t from = size_t(begin) * kPiece;
    const size_t to = std::min(bytes, size_t(end) * kPiece);
    // Plain stores: the tool that asked for the image writes it next, and finds the lines it
    // writes still in the cache. (Zeros streamed past the caches measured slower for the writer,
    // which then fetches every line from memory again.)
    std::memset(data + from, 0, to - from);
  });
}

}  // namespace ImageInternal

size_t ImagePoolBytes() {
  ImageInternal::BlockPool& pool = ImageInternal::Pool();
  std::lock_guard<std::mutex> lock(pool.Mutex);
  return pool.Bytes;
}

void EmptyImagePool() {
  ImageInternal::PooledBlock evicted[ImageInternal::kSlots];
  int count = 0;
  {
    ImageInternal::BlockPool& pool = ImageInternal::Pool();
    std::lock_guard<std::mutex> lock(pool.Mutex);
    count = ImageInternal::TrimTo(pool, 0, evicted);
  }
  ImageInternal::Unmap(evicted, count);
}

}  // namespace Dovado
