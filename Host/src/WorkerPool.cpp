// The worker pool behind every DoMultiProcess call.
//
// A batch lives on its caller's stack. Chunks are handed out by an atomic counter, so a chunk
// costs one fetch_add and the pool's mutex is taken only when a thread joins or leaves a batch.
// The caller waits until the batch is exhausted and no thread is inside it any more; then nobody
// touches the batch again and it may go out of scope.
//
// A call from a worker pushes its batch and works on it itself, so nesting needs no free worker.
// A waiting thread helps no other batch: it waits only for chunks that other threads are running,
// and those belong to batches nested deeper than its own, so waits cannot form a cycle.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Dovado/Threads.h"

namespace Dovado {
namespace {

struct Batch {
  ChunkFunc Fn;
  void* Context;
  int64_t Count;
  std::atomic<int64_t> Next{0};  // 64-bit: threads overshoot Count by one each when they finish
  std::atomic<bool> Failed{false};
  std::exception_ptr Error;      // written once, by the thread that set Failed
  int Users = 0;                 // threads inside the batch; guarded by the pool mutex
  bool Listed = true;            // still offered to idle workers; guarded by the pool mutex
};

thread_local bool t_IsWorker = false;

void RunChunks(Batch& batch) {
  for (;;) {
    const int64_t index = batch.Next.fetch_add(1, std::memory_order_relaxed);
    if (index >= batch.Count) return;
    try {
      batch.Fn(batch.Context, int(index));
    } catch (...) {
      if (!batch.Failed.exchange(true)) batch.Error = std::current_exception();
    }
  }
}

class Pool {
 public:
  // Runs the batch; the caller works on it only when it is a worker itself.
  void Run(Batch& batch) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    EnsureStarted();
    m_Batches.push_back(&batch);
    const bool helping = t_IsWorker;
    if (helping) ++batch.Users;
    m_Work.notify_all();
    if (helping) {
      lock.unlock();
      RunChunks(batch);
      lock.lock();
      Leave(batch);
    }
    m_Done.wait(lock, [&] { return !batch.Listed && batch.Users == 0; });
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
    if (!m_Threads.empty() || m_Stopping) return;
    if (m_Wanted < 1) m_Wanted = DefaultCount();
    StartThreads();
  }

  void StartThreads() {
    for (int i = 0; i < m_Wanted; ++i) m_Threads.emplace_back([this] { WorkerLoop(); });
  }

  // Called with the mutex held, by a thread done with the batch.
  void Leave(Batch& batch) {
    if (batch.Listed) {
      batch.Listed = false;
      m_Batches.erase(std::find(m_Batches.begin(), m_Batches.end(), &batch));
    }
    if (--batch.Users == 0) m_Done.notify_all();
  }

  void WorkerLoop() {
    t_IsWorker = true;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
      m_Work.wait(lock, [&] { return m_Stopping || !m_Batches.empty(); });
      if (m_Batches.empty()) return;  // stopping, nothing left to do
      // The newest batch first: it is the most deeply nested, and its caller is waiting.
      Batch& batch = *m_Batches.back();
      ++batch.Users;
      lock.unlock();
      RunChunks(batch);
      lock.lock();
      Leave(batch);
    }
  }

  std::mutex m_Mutex;
  std::condition_variable m_Work;  // batches offered, or stopping
  std::condition_variable m_Done;  // a batch lost its last user
  std::vector<Batch*> m_Batches;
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
