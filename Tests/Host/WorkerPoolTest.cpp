/*
 * Tests RunOnWorkers, which runs chunks 0..count-1 of a batch on a pool of worker threads sized by
 * SetWorkerCount. The suite runs with 1, 3 and 8 workers and checks that each chunk runs once,
 * never on the caller, on the same threads across batches. It also checks that nested and
 * concurrent batches complete, that a chunk's exception reaches the caller after every chunk ran,
 * and that a worker cannot resize the pool. A last test makes thread creation fail, then checks
 * the error and the later start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "Dovado/Threads.h"
#include "ThreadsRefused.h"

using namespace Dovado;

namespace {

// Runs a lambda on the pool.
template <class F>
bool RunAll(int count, F&& f) {
  using Fn = std::remove_reference_t<F>;
  // The captureless lambda converts to the pool's plain function pointer. The address of f travels
  // as the context and is cast back to Fn in each chunk.
  return RunOnWorkers(
      count, [](void* context, int i) { (*static_cast<Fn*>(context))(i); }, &f);
}

class WorkerPool : public ::testing::TestWithParam<int> {
 protected:
  // Each test sets the pool to its parameter, and the pool is set back to 0 once the suite ends.
  void SetUp() override { SetWorkerCount(GetParam()); }
  static void TearDownTestSuite() { SetWorkerCount(0); }
};

TEST_P(WorkerPool, EveryChunkRunsExactlyOnce) {
  EXPECT_EQ(GetWorkerCount(), GetParam());
  for (const int count : {0, 1, 2, 7, 64, 1000, 2160, 100000}) {
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[size_t(count) + 1]());
    EXPECT_TRUE(RunAll(count, [&](int i) { runs[size_t(i)].fetch_add(1, std::memory_order_relaxed); }));
    for (int i = 0; i < count; ++i) ASSERT_EQ(runs[size_t(i)].load(), 1) << "chunk " << i << " of " << count;
  }
  // A negative count runs nothing yet returns true, while a null function returns false.
  EXPECT_TRUE(RunAll(-5, [](int) { ADD_FAILURE() << "no chunk for a negative count"; }));
  EXPECT_FALSE(RunOnWorkers(3, nullptr, nullptr));
}

TEST_P(WorkerPool, ChunksRunOnPersistentWorkersWhileTheCallerWaits) {
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::set<std::thread::id> seen;
  std::atomic<int> onCaller{0}, notWorker{0};
  // Twenty batches make thread reuse visible: threads made anew per batch would push seen past the
  // worker count.
  for (int batch = 0; batch < 20; ++batch)
    RunAll(200, [&](int) {
      if (std::this_thread::get_id() == caller) ++onCaller;
      if (!IsWorkerThread()) ++notWorker;
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::this_thread::get_id());
    });
  EXPECT_EQ(onCaller.load(), 0);
  EXPECT_EQ(notWorker.load(), 0);
  EXPECT_FALSE(IsWorkerThread());
  EXPECT_LE(int(seen.size()), GetParam());  // the same threads serve every batch
}

TEST_P(WorkerPool, NestedCallsFromChunksComplete) {
  constexpr int kOuter = 24, kInner = 50, kInnermost = 3;
  // One counter per (o, i, k) at (o*50 + i)*3 + k. For example, o=1, i=2, k=0 gives slot 156.
  std::vector<std::atomic<int>> runs(kOuter * kInner * kInnermost);
  RunAll(kOuter, [&](int o) {
    EXPECT_TRUE(IsWorkerThread());
    RunAll(kInner, [&](int i) {
      RunAll(kInnermost, [&](int k) { runs[size_t((o * kInner + i) * kInnermost + k)].fetch_add(1); });
    });
  });
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

TEST_P(WorkerPool, FirstExceptionIsRethrownAfterEveryChunkRan) {
  std::atomic<int> ran{0};
  try {
    RunAll(500, [&](int i) {
      // Chunks 3, 103, 203, 303 and 403 throw, yet ran must still reach 500.
      ++ran;
      if (i % 100 == 3) throw std::runtime_error("chunk " + std::to_string(i));
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("chunk ", 0), 0u);
  }
  EXPECT_EQ(ran.load(), 500);
  // A nested batch's exception reaches the chunk that started it, and the pool keeps working.
  std::atomic<int> caught{0};
  RunAll(8, [&](int) {
    try {
      RunAll(4, [](int k) {
        if (k == 2) throw std::logic_error("inner");
      });
    } catch (const std::logic_error&) {
      ++caught;
    }
  });
  EXPECT_EQ(caught.load(), 8);
  std::atomic<int> after{0};
  RunAll(100, [&](int) { ++after; });
  EXPECT_EQ(after.load(), 100);
}

TEST_P(WorkerPool, SeveralCallersShareThePool) {
  std::vector<std::thread> callers;
  std::vector<std::atomic<int>> totals(4);
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([c, &totals] {
      for (int b = 0; b < 50; ++b) RunAll(97, [&](int) { totals[size_t(c)].fetch_add(1); });
    });
  for (std::thread& t : callers) t.join();
  for (const auto& total : totals) EXPECT_EQ(total.load(), 50 * 97);
}

TEST_P(WorkerPool, WorkersCannotRestartThePool) {
  // SetWorkerCount from inside a chunk throws logic_error to the caller, and the count stays as it
  // was.
  EXPECT_THROW(RunAll(1, [](int) { SetWorkerCount(2); }), std::logic_error);
  EXPECT_EQ(GetWorkerCount(), GetParam());
}

// Workers that cannot start are named by their number and the system's reason; the batch that
// needed them runs nothing, and the next call starts them once the system allows.
TEST(WorkerPoolStart, ThreadsThatCannotStartAreNamedAndStartedLater) {
  std::atomic<int> ran{0};
  {
    // While refused lives no thread can start, so SetWorkerCount(3) throws a system_error whose
    // text names the count.
    const HostTests::ThreadsRefused refused;
    try {
      SetWorkerCount(3);
      ADD_FAILURE() << "started threads with a stack larger than the address space";
    } catch (const std::system_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("cannot start 3 worker threads: ", 0), 0u) << e.what();
    }
    // The pool still lacks its workers, so a batch also throws and runs none of its chunks.
    EXPECT_THROW(RunAll(10, [&](int) { ran.fetch_add(1); }), std::system_error);
    EXPECT_EQ(ran.load(), 0);
  }
  // With the default stack restored, this call starts the three workers and runs all ten chunks.
  EXPECT_TRUE(RunAll(10, [&](int) { ran.fetch_add(1); }));
  EXPECT_EQ(ran.load(), 10);
  EXPECT_EQ(GetWorkerCount(), 3);
  // Set back to 0 so no workers outlive this test.
  SetWorkerCount(0);
}

// Names the instances 1Workers, 3Workers and 8Workers.
INSTANTIATE_TEST_SUITE_P(Workers, WorkerPool, ::testing::Values(1, 3, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });

}  // namespace
