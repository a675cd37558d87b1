// The host allocator and the host lock.
#include "Dovado/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MemoryInternal.h"

namespace Dovado {
namespace {

// Every block starts with this header; 16 bytes keep the object behind it 16-byte aligned.
struct BlockHeader {
  uint64_t Magic;
  uint64_t Size;
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps objects 16-byte aligned");

constexpr uint64_t kLiveMagic = 0x52657573654C6976ull;   // a live block
constexpr uint64_t kFreedMagic = 0x52657573654672EEull;  // a block already returned

std::atomic<int64_t> g_LiveBlocks{0};
std::atomic<int64_t> g_LiveBytes{0};
std::atomic<int> g_FailCountdown{-1};
thread_local size_t t_LastSize = 0;

// True when this allocation is the one a test asked to fail.
bool ShouldFail() {
  int left = g_FailCountdown.load(std::memory_order_relaxed);
  while (left >= 0) {
    const int next = left == 0 ? -1 : left - 1;
    if (g_FailCountdown.compare_exchange_weak(left, next, std::memory_order_relaxed)) return left == 0;
  }
  return false;
}

[[noreturn]] void BadBlock(const void* p, const char* what) {
  std::fprintf(stderr, "Reuser: %s (%p)\n", what, p);
  std::abort();
}

BlockHeader* HeaderOf(void* p) { return static_cast<BlockHeader*>(p) - 1; }

std::atomic<uint64_t> g_Shortfalls{0};

// operator new calls the new-handler when it finds no memory; this one counts the shortfall and
// fails the allocation as it would have failed without a handler.
[[noreturn]] void CountShortfall() {
  NoteShortfall();
  throw std::bad_alloc();
}

// Installed while the host library starts, unless the program has a handler of its own.
const bool s_HandlerInstalled = [] {
  if (!std::get_new_handler()) std::set_new_handler(&CountShortfall);
  return true;
}();

}  // namespace

uint64_t MemoryShortfalls() { return g_Shortfalls.load(std::memory_order_relaxed); }

void NoteShortfall() { g_Shortfalls.fetch_add(1, std::memory_order_relaxed); }

void* Reuser::operator new(size_t size) noexcept {
  t_LastSize = size;
  // A failure asked for by a test stands for memory running short, and counts as one.
  auto* header = size > SIZE_MAX - sizeof(BlockHeader) || ShouldFail()
                     ? nullptr
                     : static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    NoteShortfall();
    return nullptr;
  }
  header->Magic = kLiveMagic;
  header->Size = size;
  g_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
  g_LiveBytes.fetch_add(int64_t(size), std::memory_order_relaxed);
  return header + 1;
}

void Reuser::operator delete(void* p) noexcept {
  if (!p) return;
  BlockHeader* header = HeaderOf(p);
  if (header->Magic == kFreedMagic) BadBlock(p, "block deleted twice");
  if (header->Magic != kLiveMagic) BadBlock(p, "delete of a block that Reuser did not allocate");
  header->Magic = kFreedMagic;
  g_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  g_LiveBytes.fetch_sub(int64_t(header->Size), std::memory_order_relaxed);
  std::free(header);
}

void Reuser::operator delete(void* p, size_t) noexcept { operator delete(p); }

int64_t Reuser::LiveBlocks() { return g_LiveBlocks.load(std::memory_order_relaxed); }
int64_t Reuser::LiveBytes() { return g_LiveBytes.load(std::memory_order_relaxed); }
size_t Reuser::LastSize() { return t_LastSize; }

size_t Reuser::BlockSize(const void* p) {
  if (!p) return 0;
  const BlockHeader* header = static_cast<const BlockHeader*>(p) - 1;
  return header->Magic == kLiveMagic ? size_t(header->Size) : 0;
}

void Reuser::FailAfter(int n) { g_FailCountdown.store(n < 0 ? -1 : n, std::memory_order_relaxed); }

// ---- LockableObject ----

namespace {

#ifndef NDEBUG
// Read locks the calling thread holds; only debug builds keep it, for the re-entry check.
thread_local std::vector<const LockableObject*> t_ReadLocks;

bool HoldsReadLock(const LockableObject* lock) {
  for (const LockableObject* held : t_ReadLocks)
    if (held == lock) return true;
  return false;
}

[[noreturn]] void ReEntered(const LockableObject* lock) {
  std::fprintf(stderr, "LockableObject %p: obtained again by the thread that holds it\n", static_cast<const void*>(lock));
  std::abort();
}
#endif

}  // namespace

void LockableObject::ObtainLock() {
#ifndef NDEBUG
  if (m_Writer.load(std::memory_order_relaxed) == std::this_thread::get_id() || HoldsReadLock(this)) ReEntered(this);
#endif
  m_Mutex.lock();
  m_Writer.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void LockableObject::ReleaseLock() {
  m_Writer.store(std::thread::id(), std::memory_order_relaxed);
  m_Mutex.unlock();
}

void LockableObject::ObtainReadLock() {
#ifndef NDEBUG
  if (m_Writer.load(std::memory_order_relaxed) == std::this_thread::get_id() || HoldsReadLock(this)) ReEntered(this);
#endif
  m_Mutex.lock_shared();
#ifndef NDEBUG
  t_ReadLocks.push_back(this);
#endif
}

void LockableObject::ReleaseReadLock() {
#ifndef NDEBUG
  for (size_t i = t_ReadLocks.size(); i-- > 0;)
    if (t_ReadLocks[i] == this) {
      t_ReadLocks.erase(t_ReadLocks.begin() + long(i));
      break;
    }
#endif
  m_Mutex.unlock_shared();
}

}  // namespace Dovado
