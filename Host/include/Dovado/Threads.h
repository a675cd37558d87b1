#pragma once
// The host's worker pool. Every DoMultiProcess call of operators and images runs on it.
namespace Dovado {

typedef void (*ChunkFunc)(void* context, int index);

// Runs fn(context, i) once for every i < count on the worker threads and returns when all have
// finished. From the request thread the caller waits while the workers run the chunks; from a
// worker thread (a nested call) the caller takes chunks of its own batch too, so nesting cannot
// deadlock even with one worker. Every chunk runs even when one throws; the first exception is
// rethrown to the caller afterwards. Returns true when count < 1 or every chunk ran.
bool RunOnWorkers(int count, ChunkFunc fn, void* context);

// Number of worker threads (default: the hardware concurrency, at least 1; a count below 1
// selects the default). Changing it waits for running batches to finish and restarts the pool;
// a worker thread may not change it (std::logic_error). The workers start when first needed; when
// the system cannot start them all, these calls and RunOnWorkers throw std::system_error ("cannot
// start N worker threads: why"), keep those that started and try the rest again on the next call.
void SetWorkerCount(int count);
int GetWorkerCount();
// True on one of the pool's threads.
bool IsWorkerThread();

}  // namespace Dovado
