// The host's cost around a tool: the test plug-in's invert tool rendered through the document
// (request, worker dispatch of one chunk per row, per-pixel row access, result image) against a
// plain multi-threaded copy of the same pixels through the same row access.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "DovadoTesting/Harness.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

Image* Picture() {
  static Image* picture = MakeImage(kWidth, kHeight, [](int x, int y) {
    Pixel p;
    p.A = 65535;
    p.R = uint32_t(x * 17) & 0xFFFF;
    p.G = uint32_t(y * 29) & 0xFFFF;
    p.B = uint32_t(x ^ y) & 0xFFFF;
    return p;
  });
  return picture;
}

PluginModule* Plugin(std::string* error) {
  static std::string loadError;
  static PluginModule* module = LoadPlugin(PluginPath("InvertTestPlugin").c_str(), &loadError);
  *error = loadError;
  return module;
}

struct CopyJob {
  const Image* Source;
  Image* Dest;
};

void CopyRow(void* context, int row) {
  auto* job = static_cast<CopyJob*>(context);
  const uint8_t* in = job->Source->GetRowPtr(row);
  uint8_t* out = job->Dest->GetRowPtr(row);
  const int inStride = job->Source->PixelStride(), outStride = job->Dest->PixelStride();
  Pixel p;
  for (int x = 0; x < job->Source->Width; ++x, in += inStride, out += outStride) {
    job->Source->ReadPixel(in, p);
    job->Dest->WritePixel(out, p);
  }
}

// Renders the invert tool once per call, from a cached source.
class InvertFlow {
 public:
  explicit InvertFlow(benchmark::State& state) : m_Harness(kWidth, kHeight) {
    Journal::Enable(false);
    std::string error;
    if (!Plugin(&error)) {
      state.SkipWithError(("the test plug-in did not load (build InvertTestPlugin): " + error).c_str());
      return;
    }
    m_Source = std::make_unique<Tool>(m_Harness.Source(Picture()));
    m_Invert = std::make_unique<Tool>(m_Harness.CreateTool("HostTest.InvertTool"));
    m_Harness.Connect(*m_Source, "Output", *m_Invert, "Image");
  }
  bool Ready() const { return m_Invert != nullptr; }
  void Render() {
    m_Harness.Doc().Invalidate(m_Invert->Get());
    Held result = m_Harness.Render(*m_Invert);
    benchmark::DoNotOptimize(result.Get());
  }

 private:
  Harness m_Harness;
  std::unique_ptr<Tool> m_Source, m_Invert;
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SetAllWorkers() {
  const unsigned n = std::thread::hardware_concurrency();
  SetWorkerCount(n > 0 ? int(n) : 1);
}

void BM_HostInvert4K(benchmark::State& state) {
  SetAllWorkers();
  InvertFlow flow(state);
  if (!flow.Ready()) return;
  for (auto _ : state) flow.Render();
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
  state.counters["workers"] = GetWorkerCount();
}
BENCHMARK(BM_HostInvert4K)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RowCopy4K(benchmark::State& state) {
  SetAllWorkers();
  Image* dest = Picture()->CopyOfImage(true);
  CopyJob job{Picture(), dest};
  for (auto _ : state) {
    RunOnWorkers(kHeight, &CopyRow, &job);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
  dest->Recycle();
}
BENCHMARK(BM_RowCopy4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// All three in one run, alternating, so that the ratios compare like with like: the render
// against a copy into a destination already in memory, and against a copy into a new image as
// the render makes one.
void BM_InvertOverCopy4K(benchmark::State& state) {
  SetAllWorkers();
  InvertFlow flow(state);
  if (!flow.Ready()) return;
  Image* dest = Picture()->CopyOfImage(true);
  CopyJob job{Picture(), dest};
  double invert = 0.0, copy = 0.0, fresh = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    invert += Seconds(start);
    start = std::chrono::steady_clock::now();
    RunOnWorkers(kHeight, &CopyRow, &job);
    benchmark::ClobberMemory();
    copy += Seconds(start);
    start = std::chrono::steady_clock::now();
    CopyJob freshJob{Picture(), Picture()->CopyOfImage(true)};
    RunOnWorkers(kHeight, &CopyRow, &freshJob);
    freshJob.Dest->Recycle();
    fresh += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["invert_ms"] = invert / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["fresh_copy_ms"] = fresh / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? invert / copy : 0.0;
  state.counters["ratio_fresh"] = fresh > 0.0 ? invert / fresh : 0.0;
  dest->Recycle();
}
BENCHMARK(BM_InvertOverCopy4K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
