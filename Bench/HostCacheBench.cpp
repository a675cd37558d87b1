// The cost of keeping a result: one small render (a miss, so its result is stored and the tool's
// oldest dropped) in a document whose cache holds the results of 10 tools, beside the same
// render in one holding the results of 20000 tools. Storing looks at the rendered tool's own
// results only, so the two should take about as long (ratio near 1).
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Dovado/Sources.h"

using namespace Dovado;

namespace {

struct CachedDocument {
  DovadoDoc Doc;
  std::vector<Operator*> Tools;

  explicit CachedDocument(int tools) {
    DocFormat format;
    format.Width = format.Height = 1;
    Doc.SetFormat(format);
    for (int i = 0; i < tools; ++i) {
      Tools.push_back(Doc.CreateTool(Background::ClassID, ("bg" + std::to_string(i)).c_str()));
      Render(Tools.back(), 1.0);
    }
  }
  void Render(Operator* tool, double time) {
    Parameter* p = Doc.Render(tool, "Output", time);
    if (p) p->Recycle();
  }
};

void BM_CacheStoreLargeOverSmall(benchmark::State& state) {
  BenchSupport::SetAllWorkers();
  CachedDocument small(10), large(20000);
  double smallSeconds = 0.0, largeSeconds = 0.0, time = 2.0;
  int64_t n = 0;
  for (auto _ : state) {
    time += 1.0;
    for (CachedDocument* doc : {&small, &large}) {
      const auto start = std::chrono::steady_clock::now();
      doc->Render(doc->Tools.front(), time);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (doc == &small ? smallSeconds : largeSeconds) += seconds;
    }
    ++n;
  }
  state.counters["small_us"] = smallSeconds / double(n) * 1e6;
  state.counters["large_us"] = largeSeconds / double(n) * 1e6;
  state.counters["ratio"] = smallSeconds > 0.0 ? largeSeconds / smallSeconds : 0.0;
}
BENCHMARK(BM_CacheStoreLargeOverSmall)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

}  // namespace
