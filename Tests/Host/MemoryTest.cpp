/*
 * Tests the Reuser allocator: its live-block and live-byte counters, its FailAfter fault
 * injection, its count of shortfalls, and how it handles throwing constructors and blocks it never
 * gave out. It then tests the LockableObject reader-writer lock. The fixture records the counters
 * in SetUp so that each test can check it returned to that baseline. It also sets FailAfter to -1
 * before and after each test, so an armed failure never carries over into another test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Dovado/Memory.h"

using namespace Dovado;

namespace {

// Deriving from Reuser routes new and delete through the host allocator. constructed counts only
// constructors that finished, and payload gives the block a known size to check.
struct Counted : Reuser {
  static std::atomic<int> constructed;
  explicit Counted(bool fail = false) {
    if (fail) throw std::runtime_error("constructor failed");
    ++constructed;
  }
  char payload[40] = {};
};
std::atomic<int> Counted::constructed{0};

class Reuser_ : public ::testing::Test {
 protected:
  void SetUp() override {
    // -1 switches failure injection off.
    Reuser::FailAfter(-1);
    blocks = Reuser::LiveBlocks();
    bytes = Reuser::LiveBytes();
    Counted::constructed = 0;
  }
  void TearDown() override { Reuser::FailAfter(-1); }
  void ExpectBaseline() {
    EXPECT_EQ(Reuser::LiveBlocks(), blocks);
    EXPECT_EQ(Reuser::LiveBytes(), bytes);
  }
  int64_t blocks = 0, bytes = 0;
};

TEST_F(Reuser_, CountsLiveBlocksAndBytes) {
  Counted* a = new Counted;
  Counted* b = new Counted;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks + 2);
  EXPECT_EQ(Reuser::LiveBytes(), bytes + 2 * int64_t(sizeof(Counted)));
  EXPECT_EQ(Reuser::LastSize(), sizeof(Counted));
  EXPECT_EQ(Reuser::BlockSize(a), sizeof(Counted));
  // Blocks come back aligned to 16 bytes.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  delete a;
  delete b;
  ExpectBaseline();
  // A raw operator new must also balance the counters once freed with the sized delete. BlockSize
  // reports the 1000 bytes that were asked for.
  void* raw = Reuser::operator new(1000);
  EXPECT_EQ(Reuser::BlockSize(raw), 1000u);
  Reuser::operator delete(raw, 1000);
  ExpectBaseline();
}

TEST_F(Reuser_, FailAfterFailsExactlyTheChosenAllocation) {
  // FailAfter(0) fails the very next allocation. new then yields null instead of throwing, and no
  // constructor runs.
  Reuser::FailAfter(0);
  EXPECT_EQ(new Counted, nullptr);  // nothing is constructed in a null block
  EXPECT_EQ(Counted::constructed, 0);
  std::vector<Counted*> made;
  // FailAfter(2) lets two allocations through and fails only the third. Later allocations succeed
  // again, so four constructors run in total.
  Reuser::FailAfter(2);
  for (int i = 0; i < 5; ++i) made.push_back(new Counted);
  EXPECT_NE(made[0], nullptr);
  EXPECT_NE(made[1], nullptr);
  EXPECT_EQ(made[2], nullptr);
  EXPECT_NE(made[3], nullptr);
  EXPECT_NE(made[4], nullptr);
  EXPECT_EQ(Counted::constructed, 4);
  for (Counted* c : made) delete c;
  ExpectBaseline();
  // A size that cannot be met answers null rather than throwing.
  EXPECT_EQ(Reuser::operator new(size_t(-1)), nullptr);
}

// A block answered null for counts as memory running short, so that callers of host calls that
// answer null for other reasons too can tell the two apart; blocks that were had do not count.
TEST_F(Reuser_, EveryBlockAnsweredNullCountsAShortfall) {
  const uint64_t before = MemoryShortfalls();
  Counted* had = new Counted;
  EXPECT_EQ(MemoryShortfalls(), before);
  Reuser::FailAfter(0);
  EXPECT_EQ(new Counted, nullptr);
  EXPECT_EQ(Reuser::operator new(size_t(-1)), nullptr);
  // There are two shortfalls here: the injected failure and the impossible size. The earlier
  // successful allocation added none.
  EXPECT_EQ(MemoryShortfalls(), before + 2);
  delete had;
  ExpectBaseline();
}

TEST_F(Reuser_, AThrowingConstructorGivesItsBlockBack) {
  // The block taken for the throwing constructor must be given back, so the counters return to the
  // baseline.
  EXPECT_THROW(new Counted(true), std::runtime_error);
  ExpectBaseline();
}

TEST_F(Reuser_, CountersAreExactUnderConcurrentUse) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      // 8 threads each make and free 2000 blocks. Any update to the counters that got lost would
      // leave them off the baseline.
      for (int i = 0; i < 2000; ++i) delete new Counted;
    });
  for (std::thread& t : threads) t.join();
  ExpectBaseline();
}

TEST(ReuserDeath, DeletingAForeignBlockStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the worker pool may be running
  alignas(16) unsigned char foreign[64] = {};
  // Called through a pointer, so that the compiler does not refuse the deliberate misuse.
  void (*volatile release)(void*) = static_cast<void (*)(void*)>(&Reuser::operator delete);
  // Freeing memory the allocator never handed out aborts with a message containing "did not
  // allocate".
  EXPECT_DEATH(release(foreign + 16), "did not allocate");
}

TEST(LockableObject, WritersExcludeEachOther) {
  LockableObject lock;
  long counter = 0;  // plain on purpose: only the lock protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        lock.ObtainLock();
        ++counter;
        lock.ReleaseLock();
      }
    });
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        lock.ObtainReadLock();
        EXPECT_GE(counter, 0);
        lock.ReleaseReadLock();
      }
    });
  for (std::thread& t : threads) t.join();
  // 4 writers times 10000 increments each: a lost increment would show as a smaller total.
  EXPECT_EQ(counter, 40000);
}

TEST(LockableObject, ComesFromTheHostAllocator) {
  const int64_t blocks = Reuser::LiveBlocks();
  auto* lock = new LockableObject;
  EXPECT_EQ(Reuser::LiveBlocks(), blocks + 1);
  delete lock;
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

#ifndef NDEBUG
// On one thread, taking the write lock twice, or a read lock and a write lock in either order,
// aborts with "obtained again". This check exists only when NDEBUG is not defined.
TEST(LockableObjectDeath, ReEntryByTheSameThreadStopsInDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LockableObject lock;
        lock.ObtainLock();
        lock.ObtainLock();
      },
      "obtained again");
  EXPECT_DEATH(
      {
        LockableObject lock;
        lock.ObtainReadLock();
        lock.ObtainLock();
      },
      "obtained again");
  EXPECT_DEATH(
      {
        LockableObject lock;
        lock.ObtainLock();
        lock.ObtainReadLock();
      },
      "obtained again");
}
#endif

}  // namespace
