// Data sets are deep-copied at every tool input and output: copying a million elements.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "KData.h"

namespace {

void BM_DataCopy(benchmark::State& state) {
  const int count = int(state.range(0));
  KData source(0);
  for (const KParameterType type : {KPT_Point3D, KPT_Color, KPT_Float, KPT_Int}) {
    auto* channel = new KDataChannel("c", type, count);
    channel->SetFloatRandom(-1, 1, 7);
    source.AddChannel(channel);
  }
  for (auto _ : state) {
    std::unique_ptr<KData> copy(source.CopyOf());
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.SetBytesProcessed(int64_t(state.iterations()) * count * int64_t((3 + 4 + 1) * sizeof(float) + sizeof(int)));
}

// The same bytes as one plain vector: what fresh memory costs on the machine at hand.
void BM_DataCopyBaseline(benchmark::State& state) {
  const std::vector<float> source(size_t(state.range(0)) * (3 + 4 + 1 + 1), 0.5f);
  for (auto _ : state) {
    std::vector<float> copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

// Elements per channel; the set holds a Vector3, a Color, a Float and an Integer channel.
BENCHMARK(BM_DataCopy)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataCopyBaseline)->Arg(1000000)->Unit(benchmark::kMillisecond);
