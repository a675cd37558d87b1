// The worker pool behind every DoMultiProcess call.
//
// A batch lives on its caller's stack. Chunks are handed out by an atomic counter, a few at a
// time, and the pool's mutex is taken only when a thread joins or leaves a batch.
// The caller waits until the batch is exhausted and no thread is inside it any more; then nobody
// touches the batch again and it may go out of scope.
//
// A call from a worker pushes its batch and works on it itself, so nesting needs no free worker.
// A waiting thread helps no other batch: it waits only for chunks that other threads are running,
// and those belong to batches nested deeper than its own, so waits cannot form a cycle.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Dovado/Threads.h"

namespace Dovado {
namespace {

struct Batch {
  ChunkFunc Fn;
  void* Context;
  int64_t Count;
  int64_t Grain = 1;             // chunks taken at a time
  std::atomic<int64_t> Next{0};  // 64-bit: threads overshoot Count by a grain each when they finish
  std::atomic<bool> Failed{false};
  std::exception_ptr Error;      // written once, by the thread that set Failed
  int Users = 0;                 // threads inside the batch; guarded by the pool mutex
  bool Listed = true;            // still offered to idle workers; guarded by the pool mutex
  std::atomic<bool> Complete{false};  // set last, by the thread that leaves it unlisted and empty
};

// Waking a sleeping thread costs far more than a short batch, so threads that run out of work
// poll for a while before they sleep.
template <class Ready>
bool PollFor(Ready ready, std::chrono::microseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (int round = 0;; ++round) {
    if (ready()) return true;
    if ((round & 63) == 63 && std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::yield();
  }
}

thread_local bool t_IsWorker = false;

void RunChunks(Batch& batch) {
  for (;;) {
    const int64_t first = batch.Next.fetch_add(batch.Grain, std::memory_order_relaxed);
    if (first >= batch.Count) return;
    const int64_t end = std::min(first + batch.Grain, batch.Count);
    for (int64_t index = first; index < end; ++index) {
      try {
        batch.Fn(batch.Context, int(index));
      } catch (...) {
        if (!batch.Failed.exchange(true)) batch.Error = std::current_exception();
      }
    }
  }
}

class Pool {
 public:
  // Runs the batch; the caller works on it only when it is a worker itself.
  void Run(Batch& batch) {
    const bool helping = t_IsWorker;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      EnsureStarted();
      // Taking a few chunks at a time keeps the shared counter from bouncing between cores on
      // every row, while leaving each thread about sixteen turns for balancing the load.
      batch.Grain = std::max<int64_t>(1, batch.Count / (int64_t(m_Threads.size() + 1) * 16));
      m_Batches.push_back(&batch);
      m_Offered.fetch_add(1, std::memory_order_release);
      if (helping) ++batch.Users;
      if (m_Sleeping > 0) m_Work.notify_all();
    }
    if (helping) {
      RunChunks(batch);
      std::lock_guard<std::mutex> lock(m_Mutex);
      Leave(batch);
    }
    const auto complete = [&] { return batch.Complete.load(std::memory_order_acquire); };
    if (PollFor(complete, kCallerPoll)) return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    ++m_Waiting;
    m_Done.wait(lock, complete);
    --m_Waiting;
  }

  void Restart(int count) {
    if (t_IsWorker) throw std::logic_error("SetWorkerCount called from a worker thread");
    std::lock_guard<std::mutex> restart(m_RestartMutex);
    std::vector<std::thread> old;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stopping = true;
      old.swap(m_Threads);
      m_Work.notify_all();
    }
    // Old workers finish every batch already offered before they leave.
    for (std::thread& t : old) t.join();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = false;
    m_Wanted = count < 1 ? DefaultCount() : count;
    StartThreads();
  }

  int Count() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    EnsureStarted();
    return int(m_Threads.size());
  }

 private:
  static int DefaultCount() { return std::max(1, int(std::thread::hardware_concurrency())); }

  void EnsureStarted() {
    // While restarting, the new threads are started by Restart and take what is offered.
    if (m_Stopping) return;
    if (m_Wanted < 1) m_Wanted = DefaultCount();
    if (int(m_Threads.size()) < m_Wanted) StartThreads();
  }

  // Starts the workers still missing. When the system cannot start one, those already running
  // stay (a later batch starts the rest) and the caller learns how many are missing.
  void StartThreads() {
    m_Threads.reserve(size_t(m_Wanted));
    try {
      while (int(m_Threads.size()) < m_Wanted) m_Threads.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error& e) {
      const int missing = m_Wanted - int(m_Threads.size());
      throw std::system_error(e.code(), "cannot start " + std::to_string(missing) +
                                            (missing == 1 ? " worker thread" : " worker threads"));
    }
  }

  // Called with the mutex held, by a thread done with the batch.
  void Leave(Batch& batch) {
    if (batch.Listed) {
      batch.Listed = false;
      m_Batches.erase(std::find(m_Batches.begin(), m_Batches.end(), &batch));
      m_Offered.fetch_sub(1, std::memory_order_relaxed);
    }
    if (--batch.Users > 0) return;
    batch.Complete.store(true, std::memory_order_release);  // the caller may free it from here on
    if (m_Waiting > 0) m_Done.notify_all();
  }

  void WorkerLoop() {
    t_IsWorker = true;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
      if (m_Batches.empty() && !m_Stopping) {
        lock.unlock();
        const bool offered = PollFor([&] { return m_Offered.load(std::memory_order_acquire) > 0; }, kWorkerPoll);
        lock.lock();
        if (!offered) {
          ++m_Sleeping;
          m_Work.wait(lock, [&] { return m_Stopping || !m_Batches.empty(); });
          --m_Sleeping;
        }
      }
      if (m_Batches.empty()) {
        if (m_Stopping) return;  // nothing left to do
        continue;                // another worker took it meanwhile
      }
      // The newest batch first: it is the most deeply nested, and its caller is waiting.
      Batch& batch = *m_Batches.back();
      ++batch.Users;
      lock.unlock();
      RunChunks(batch);
      lock.lock();
      Leave(batch);
    }
  }

  static constexpr std::chrono::microseconds kWorkerPoll{200};
  static constexpr std::chrono::microseconds kCallerPoll{50};

  std::mutex m_Mutex;
  std::condition_variable m_Work;  // batches offered, or stopping
  std::condition_variable m_Done;  // a batch is complete
  std::vector<Batch*> m_Batches;
  std::atomic<int> m_Offered{0};   // m_Batches.size(), readable without the mutex
  int m_Sleeping = 0;              // workers waiting on m_Work
  int m_Waiting = 0;               // callers waiting on m_Done
  std::vector<std::thread> m_Threads;
  int m_Wanted = 0;
  bool m_Stopping = false;
  std::mutex m_RestartMutex;
};

Pool& ThePool() {
  // Never destroyed: its threads sleep until the process ends, and a static destructor that
  // still renders finds the pool intact.
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

bool RunOnWorkers(int count, ChunkFunc fn, void* context) {
  if (count < 1) return true;
  if (!fn) return false;
  Batch batch;
  batch.Fn = fn;
  batch.Context = context;
  batch.Count = count;
  ThePool().Run(batch);
  if (batch.Error) std::rethrow_exception(batch.Error);
  return true;
}

void SetWorkerCount(int count) { ThePool().Restart(count); }

int GetWorkerCount() { return ThePool().Count(); }

bool IsWorkerThread() { return t_IsWorker; }

}  // namespace Dovado
