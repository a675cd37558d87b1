#pragma once
// What the tool benchmarks share: 4K frames, loading a built plug-in once, a flow of one source
// feeding one tool, and the plain multi-threaded copy through the host's row access that tool
// renders are measured against.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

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

inline void SetAllWorkers() {
  const unsigned n = std::thread::hardware_concurrency();
  Dovado::SetWorkerCount(n > 0 ? int(n) : 1);
}

// A source serving frame into the image input of one tool of a plug-in; each Render is a new
// request of the tool (the source's result stays cached).
class ToolFlow {
 public:
  ToolFlow(benchmark::State& state, const char* plugin, const char* id, Dovado::Image* frame)
      : m_Harness(kWidth, kHeight) {
    Dovado::Journal::Enable(false);
    std::string error;
    if (!Plugin(plugin, &error)) {
      state.SkipWithError(("the plug-in " + std::string(plugin) + " did not load: " + error).c_str());
      return;
    }
    m_Source = std::make_unique<DovadoTesting::Tool>(m_Harness.Source(frame));
    m_Tool = std::make_unique<DovadoTesting::Tool>(m_Harness.CreateTool(id));
    m_Harness.Connect(*m_Source, "Output", *m_Tool, "Image");
  }
  bool Ready() const { return m_Tool != nullptr; }
  DovadoTesting::Tool& Get() { return *m_Tool; }
  void Render() {
    m_Harness.Doc().Invalidate(m_Tool->Get());
    DovadoTesting::Held result = m_Harness.Render(*m_Tool);
    benchmark::DoNotOptimize(result.Get());
  }

 private:
  DovadoTesting::Harness m_Harness;
  std::unique_ptr<DovadoTesting::Tool> m_Source, m_Tool;
};

}  // namespace BenchSupport
