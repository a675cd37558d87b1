// Cost of the worker pool itself: what a tool pays per DoMultiProcess call and per chunk when its
// chunks do (almost) nothing. A 4K frame renders as 2160 one-row chunks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Dovado/Threads.h"

namespace {

// Each chunk writes its own slot, far enough apart that chunks do not share cache lines.
void Touch(void* context, int index) { static_cast<int64_t*>(context)[size_t(index) * 8] += 1; }

void BM_PoolDispatch(benchmark::State& state) {
  const int chunks = int(state.range(0));
  std::vector<int64_t> slots(size_t(chunks) * 8);
  for (auto _ : state) Dovado::RunOnWorkers(chunks, &Touch, slots.data());
  state.SetItemsProcessed(state.iterations() * chunks);
  state.counters["workers"] = Dovado::GetWorkerCount();
}
BENCHMARK(BM_PoolDispatch)->Arg(1)->Arg(16)->Arg(2160)->UseRealTime();

// One 16-bit RGBA row of a 3840-wide frame per chunk, copied: the per-chunk overhead next to
// the smallest real work a row job does.
struct Rows {
  std::vector<uint16_t> from, to;
  size_t rowLength;
};

void CopyRow(void* context, int row) {
  auto* rows = static_cast<Rows*>(context);
  const size_t at = size_t(row) * rows->rowLength;
  std::copy(rows->from.begin() + long(at), rows->from.begin() + long(at + rows->rowLength), rows->to.begin() + long(at));
}

void BM_PoolRowCopy4K(benchmark::State& state) {
  Rows rows{std::vector<uint16_t>(size_t(3840) * 2160 * 4, 7), std::vector<uint16_t>(size_t(3840) * 2160 * 4), 3840 * 4};
  for (auto _ : state) Dovado::RunOnWorkers(2160, &CopyRow, &rows);
  state.SetBytesProcessed(state.iterations() * int64_t(rows.from.size() * sizeof(uint16_t)));
}
BENCHMARK(BM_PoolRowCopy4K)->UseRealTime();

}  // namespace
