#pragma once
// What the tool benchmarks share: 4K frames, loading a built plug-in once, a flow of one source
// feeding one tool, the plain multi-threaded copy through the host's row access that tool renders
// are measured against, the loop that sets the two side by side, and the process's resident
// memory and its peak.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DovadoTesting/Harness.h"

namespace BenchSupport {

constexpr int kWidth = 3840, kHeight = 2160;

inline Dovado::Image* IntFrame() {
  static Dovado::Image* frame = DovadoTesting::MakeImage(kWidth, kHeight, [](int x, int y) {
    Dovado::Pixel p;
    p.A = 65535;
    p.R = uint32_t(x * 17) & 0xFFFF;
    p.G = uint32_t(y * 29) & 0xFFFF;
    p.B = uint32_t(x ^ y) & 0xFFFF;
    return p;
  });
  return frame;
}

inline Dovado::Image* FloatFrame() {
  static Dovado::Image* frame = DovadoTesting::MakeFloatImage(kWidth, kHeight, [](int x, int y) {
    Dovado::FltPixel p;
    p.A = 1.0f;
    p.R = float(x) / kWidth;
    p.G = float(y) / kHeight;
    p.B = float((x ^ y) & 1023) / 1023.0f;
    return p;
  });
  return frame;
}

// Discs of radius 150 on a 480-pixel grid with a soft rim, textured inside: images with holes
// and edges for the tools that grow, walk or place items.
inline Dovado::Image* DiscFrame() {
  static Dovado::Image* frame = DovadoTesting::MakeImage(kWidth, kHeight, [](int x, int y) {
    const float dx = float(x % 480) - 240.0f, dy = float(y % 480) - 240.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float a = d < 150.0f ? 1.0f : (d < 170.0f ? (170.0f - d) / 20.0f : 0.0f);
    Dovado::Pixel p;
    p.A = uint32_t(a * 65535.0f);
    p.R = uint32_t(float(x * 17 & 0xFFFF) * a);
    p.G = uint32_t(float(y * 29 & 0xFFFF) * a);
    p.B = uint32_t(float((x ^ y) & 0xFFFF) * a);
    return p;
  });
  return frame;
}

// Loads the built plug-in of that name once per process; null with the reason in error.
inline Dovado::PluginModule* Plugin(const std::string& name, std::string* error) {
  static std::map<std::string, std::pair<Dovado::PluginModule*, std::string>> loaded;
  auto found = loaded.find(name);
  if (found == loaded.end()) {
    std::string loadError;
    Dovado::PluginModule* module = Dovado::LoadPlugin(DovadoTesting::PluginPath(name.c_str()).c_str(), &loadError);
    found = loaded.emplace(name, std::make_pair(module, loadError)).first;
  }
  *error = found->second.second;
  return found->second.first;
}

struct CopyJob {
  const Dovado::Image* Source;
  Dovado::Image* Dest;
};

// One row of pixels through the generic row access, as pixel type P.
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

inline double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs tool and reference alternately in every iteration, so that both see the same machine
// load, and reports both means and their ratio.
inline void SideBySide(benchmark::State& state, const std::function<void()>& tool,
                       const std::function<void()>& reference) {
  double t = 0.0, r = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tool();
    t += Seconds(start);
    start = std::chrono::steady_clock::now();
    reference();
    r += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = t / n * 1e3;
  state.counters["reference_ms"] = r / n * 1e3;
  state.counters["ratio"] = r > 0.0 ? t / r : 0.0;
}

// A field of /proc/self/status in megabytes ("VmRSS" now, "VmHWM" the peak); 0 where there is
// no such file.
inline double StatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0.0;
}

// The resident memory that work adds to the process at its peak, in megabytes: freed memory the
// allocator keeps is handed back first and the peak is reset to the resident size (which Linux
// allows through /proc/self/clear_refs), so the figure is the work's own, not an earlier case's.
// Where the peak cannot be reset it is the process's peak so far, less the resident size before.
inline double PeakGrowthMegabytes(const std::function<void()>& work) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = StatusMegabytes("VmRSS");
  work();
  return StatusMegabytes("VmHWM") - before;
}

inline int AllWorkerCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

inline void SetAllWorkers() { Dovado::SetWorkerCount(AllWorkerCount()); }

// A source serving frame into the image input of one tool of a plug-in; each Render is a new
// request of the tool (the source's result stays cached). A tool that makes its image from
// nothing gets no input (input null); Feed serves further inputs (maps, time maps).
class ToolFlow {
 public:
  ToolFlow(benchmark::State& state, const char* plugin, const char* id, Dovado::Image* frame,
           const char* input = "Image")
      : m_Harness(kWidth, kHeight) {
    Dovado::Journal::Enable(false);
    std::string error;
    if (!Plugin(plugin, &error)) {
      state.SkipWithError(("the plug-in " + std::string(plugin) + " did not load: " + error).c_str());
      return;
    }
    m_Source = std::make_unique<DovadoTesting::Tool>(m_Harness.Source(frame));
    m_Tool = std::make_unique<DovadoTesting::Tool>(m_Harness.CreateTool(id));
    if (input) m_Harness.Connect(*m_Source, "Output", *m_Tool, input);
  }
  bool Ready() const { return m_Tool != nullptr; }
  DovadoTesting::Tool& Get() { return *m_Tool; }
  // A further source serving frame into the named input of the tool (a second image, a plane).
  void Feed(const char* input, Dovado::Image* frame) {
    m_Extra.push_back(std::make_unique<DovadoTesting::Tool>(m_Harness.Source(frame)));
    m_Harness.Connect(*m_Extra.back(), "Output", *m_Tool, input);
  }
  void Render() {
    m_Harness.Doc().Invalidate(m_Tool->Get());
    DovadoTesting::Held result = m_Harness.Render(*m_Tool);
    benchmark::DoNotOptimize(result.Get());
  }

 private:
  DovadoTesting::Harness m_Harness;
  std::unique_ptr<DovadoTesting::Tool> m_Source, m_Tool;
  std::vector<std::unique_ptr<DovadoTesting::Tool>> m_Extra;
};

// The copies always use every worker, so that a tool rendered with one shows by the ratio how it
// scales.
enum class ToolWorkers { All, One };

// Render and copies alternate within each iteration, so that both see the same machine load, and
// the counters are per-iteration means. The render makes a new image every time, so it is set
// beside both a copy of frame into an image already in memory and a copy into a new image.
// renderCounter names the render's mean time.
inline void RenderOverCopy(benchmark::State& state, ToolFlow& flow, Dovado::Image* frame,
                           ToolWorkers workers = ToolWorkers::All, const char* renderCounter = "tool_ms") {
  const bool oneWorker = workers == ToolWorkers::One;
  Dovado::Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  const auto row = frame->IsFloat() ? &CopyRow<Dovado::FltPixel> : &CopyRow<Dovado::Pixel>;
  double render = 0.0, copy = 0.0, fresh = 0.0;
  for (auto _ : state) {
    if (oneWorker) Dovado::SetWorkerCount(1);
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    render += Seconds(start);
    if (oneWorker) SetAllWorkers();
    start = std::chrono::steady_clock::now();
    Dovado::RunOnWorkers(kHeight, row, &job);
    benchmark::ClobberMemory();
    copy += Seconds(start);
    start = std::chrono::steady_clock::now();
    CopyJob freshJob{frame, frame->CopyOfImage(true)};
    Dovado::RunOnWorkers(kHeight, row, &freshJob);
    freshJob.Dest->Recycle();
    fresh += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters[renderCounter] = render / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["fresh_copy_ms"] = fresh / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? render / copy : 0.0;
  state.counters["ratio_fresh"] = fresh > 0.0 ? render / fresh : 0.0;
  dest->Recycle();
}

// One tool of the Talvix plug-in on frame, after setup has set its inputs. workersCounter names the
// counter that reports how many workers the tool had.
inline void ToolOverCopy(benchmark::State& state, const char* id, Dovado::Image* frame,
                         const std::function<void(DovadoTesting::Tool&)>& setup,
                         ToolWorkers workers = ToolWorkers::All, const char* workersCounter = "workers") {
  SetAllWorkers();
  ToolFlow flow(state, "Talvix", id, frame);
  if (!flow.Ready()) return;
  if (setup) setup(flow.Get());
  RenderOverCopy(state, flow, frame, workers);
  state.counters[workersCounter] = workers == ToolWorkers::One ? 1 : Dovado::GetWorkerCount();
}

// As ToolOverCopy, for tools that read further images: setup may feed them through the flow.
inline void FedToolOverCopy(benchmark::State& state, const char* id, Dovado::Image* frame,
                            const std::function<void(ToolFlow&)>& setup, ToolWorkers workers = ToolWorkers::All) {
  SetAllWorkers();
  ToolFlow flow(state, "Talvix", id, frame);
  if (!flow.Ready()) return;
  if (setup) setup(flow);
  RenderOverCopy(state, flow, frame, workers);
  state.counters["workers"] = workers == ToolWorkers::One ? 1 : Dovado::GetWorkerCount();
}

}  // namespace BenchSupport
