// The catalogue's colour tools (Invert, Color multiplying, Hue/Saturation) rendered through the
// document on 3840 x 2160 16-bit and float frames with all worker threads, each timed in the same
// run against a plain multi-threaded copy of the same frame through the host's row access.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "DovadoTesting/Harness.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

Image* IntFrame() {
  static Image* frame = MakeImage(kWidth, kHeight, [](int x, int y) {
    Pixel p;
    p.A = 65535;
    p.R = uint32_t(x * 17) & 0xFFFF;
    p.G = uint32_t(y * 29) & 0xFFFF;
    p.B = uint32_t(x ^ y) & 0xFFFF;
    return p;
  });
  return frame;
}

Image* FloatFrame() {
  static Image* frame = MakeFloatImage(kWidth, kHeight, [](int x, int y) {
    FltPixel p;
    p.A = 1.0f;
    p.R = float(x) / kWidth;
    p.G = float(y) / kHeight;
    p.B = float((x ^ y) & 1023) / 1023.0f;
    return p;
  });
  return frame;
}

PluginModule* Plugin(std::string* error) {
  static std::string loadError;
  static PluginModule* module = LoadPlugin(PluginPath("Talvix").c_str(), &loadError);
  *error = loadError;
  return module;
}

struct CopyJob {
  const Image* Source;
  Image* Dest;
};

// Pixels through the generic row access, in the depth of the frames.
template <class P>
void CopyRow(void* context, int row) {
  auto* job = static_cast<CopyJob*>(context);
  const uint8_t* in = job->Source->GetRowPtr(row);
  uint8_t* out = job->Dest->GetRowPtr(row);
  const int inStride = job->Source->PixelStride(), outStride = job->Dest->PixelStride();
  P p;
  for (int x = 0; x < job->Source->Width; ++x, in += inStride, out += outStride) {
    job->Source->ReadPixel(in, p);
    job->Dest->WritePixel(out, p);
  }
}

class ToolFlow {
 public:
  ToolFlow(benchmark::State& state, const char* id, Image* frame) : m_Harness(kWidth, kHeight) {
    Journal::Enable(false);
    std::string error;
    if (!Plugin(&error)) {
      state.SkipWithError(("the plug-in did not load (build the Talvix target): " + error).c_str());
      return;
    }
    m_Source = std::make_unique<Tool>(m_Harness.Source(frame));
    m_Tool = std::make_unique<Tool>(m_Harness.CreateTool(id));
    m_Harness.Connect(*m_Source, "Output", *m_Tool, "Image");
  }
  bool Ready() const { return m_Tool != nullptr; }
  Tool& Get() { return *m_Tool; }
  void Render() {
    m_Harness.Doc().Invalidate(m_Tool->Get());
    Held result = m_Harness.Render(*m_Tool);
    benchmark::DoNotOptimize(result.Get());
  }

 private:
  Harness m_Harness;
  std::unique_ptr<Tool> m_Source, m_Tool;
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SetAllWorkers() {
  const unsigned n = std::thread::hardware_concurrency();
  SetWorkerCount(n > 0 ? int(n) : 1);
}

enum class Setup { None, Multiply, Hue };

// Tool and copy alternate within each iteration; the figures are per-iteration means.
void ToolOverCopy(benchmark::State& state, const char* id, bool isFloat, Setup setup) {
  SetAllWorkers();
  Image* frame = isFloat ? FloatFrame() : IntFrame();
  ToolFlow flow(state, id, frame);
  if (!flow.Ready()) return;
  if (setup == Setup::Multiply) {
    flow.Get().Input("Type").Set(3.0);
    flow.Get().Input("ColorRed").Set(0.5);
  } else if (setup == Setup::Hue) {
    flow.Get().Input("Hue").Set(0.3);
  }
  Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  const auto row = isFloat ? &CopyRow<FltPixel> : &CopyRow<Pixel>;
  double tool = 0.0, copy = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    tool += Seconds(start);
    start = std::chrono::steady_clock::now();
    RunOnWorkers(kHeight, row, &job);
    benchmark::ClobberMemory();
    copy += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = tool / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? tool / copy : 0.0;
  state.counters["workers"] = GetWorkerCount();
  dest->Recycle();
}

void BM_ColourTool_Invert16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Invert", false, Setup::None); }
void BM_ColourTool_InvertFloat(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Invert", true, Setup::None); }
void BM_ColourTool_Multiply16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Color", false, Setup::Multiply); }
void BM_ColourTool_MultiplyFloat(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Color", true, Setup::Multiply); }
void BM_ColourTool_HueSat16(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_HueSaturation", false, Setup::Hue);
}
void BM_ColourTool_HueSatFloat(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_HueSaturation", true, Setup::Hue);
}
BENCHMARK(BM_ColourTool_Invert16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_InvertFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_Multiply16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_MultiplyFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_HueSat16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_HueSatFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
