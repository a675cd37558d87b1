// The carried effects on a 3840 x 2160 16-bit frame, driven through their runners on the host's
// workers, each set beside a multi-threaded copy of the same frame through the host's row access
// in the same iteration: the row spectrum (all workers and one), defocus at "Radius" 20, drip,
// the mesh warp with a 10 x 10 mesh, and edge detection by Canny and by Rothwell (one chunk for
// the whole frame by design, beside the same all-worker copy).
#include <Dovado/Image.h>
#include <Dovado/Operator.h>
#include <Dovado/Threads.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "KEffectDefocus.h"
#include "KEffectDrip.h"
#include "KEffectEdge.h"
#include "KEffectFFT.h"
#include "BenchSupport.h"
#include "KImage.h"
#include "RunnerDriver.h"
#include "KProcessImageMesh.h"
#include "KProcessImagePixel.h"
#include "KProcessImageThreads.h"
#include "KSpecificationMesh.h"
#include "KWarpMesh.h"

namespace {

using BenchSupport::kHeight;
using BenchSupport::kWidth;

// Bright spots here and there, so that defocus has something to bloom.
Dovado::Pixel FramePixel(int x, int y) {
  Dovado::Pixel p;
  p.A = 65535;
  const bool bright = (x % 97 < 3) && (y % 89 < 3);
  p.R = bright ? 65000u : (uint32_t(x * 17) & 0x7FFF);
  p.G = bright ? 64000u : (uint32_t(y * 29) & 0x7FFF);
  p.B = bright ? 63000u : (uint32_t(x ^ y) & 0x7FFF);
  return p;
}

KImage& Frame() {
  static const std::unique_ptr<KImage> frame(ImageFromHost(DovadoTesting::MakeImage(kWidth, kHeight, FramePixel), true));
  return *frame;
}

using Driver = BenchSupport::RunnerDriver;
using BenchSupport::AllWorkerCount;
using BenchSupport::Seconds;

void CopyFrame(const KImage& source, KImage& destination) {
  BenchSupport::CopyJob job{source.image, destination.image};
  Dovado::RunOnWorkers(kHeight, &BenchSupport::CopyRow<Dovado::Pixel>, &job);
}

// run renders once into destination with `workers` workers; the copy always uses all of them.
void EffectOverCopy(benchmark::State& state, int workers, const std::function<void(KImage*, KImage**)>& run) {
  KImage& source = Frame();
  KImage* destination = source.LikeOf(-1, -1, -1.0f, -1.0f);
  std::unique_ptr<KImage> copyTarget(source.LikeOf(-1, -1, -1.0f, -1.0f));
  double effect = 0.0, copy = 0.0;
  for (auto _ : state) {
    Dovado::SetWorkerCount(workers);
    auto start = std::chrono::steady_clock::now();
    run(&source, &destination);
    effect += Seconds(start);
    Dovado::SetWorkerCount(AllWorkerCount());
    start = std::chrono::steady_clock::now();
    CopyFrame(source, *copyTarget);
    benchmark::ClobberMemory();
    copy += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["effect_ms"] = effect / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? effect / copy : 0.0;
  state.counters["workers"] = workers;
  delete destination;
  Dovado::SetWorkerCount(0);
}

template <class Effect>
void ThreadsEffect(benchmark::State& state, int workers, const std::function<void(Effect&)>& setup) {
  Effect effect;
  if (setup) setup(effect);
  Driver driver;
  EffectOverCopy(state, workers, [&](KImage* source, KImage** destination) {
    KProcessImageData data;
    KProcessImageThreads runner(source, destination, &effect, data);
    driver.Run(runner);
  });
}

void BM_FFTRows(benchmark::State& state) { ThreadsEffect<KEffectFFT>(state, AllWorkerCount(), nullptr); }
BENCHMARK(BM_FFTRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FFTRowsOneWorker(benchmark::State& state) { ThreadsEffect<KEffectFFT>(state, 1, nullptr); }
BENCHMARK(BM_FFTRowsOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_EdgeCanny(benchmark::State& state) {
  ThreadsEffect<KEffectEdge>(state, AllWorkerCount(), [](KEffectEdge& e) { e.method = KEffectEdge::kCanny; });
}
BENCHMARK(BM_EdgeCanny)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_EdgeRothwell(benchmark::State& state) {
  ThreadsEffect<KEffectEdge>(state, AllWorkerCount(), [](KEffectEdge& e) { e.method = KEffectEdge::kRothwell; });
}
BENCHMARK(BM_EdgeRothwell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DefocusRadius20(benchmark::State& state) {
  ThreadsEffect<KEffectDefocus>(state, AllWorkerCount(), [](KEffectDefocus& e) { e.radius = 20.0f; });
}
BENCHMARK(BM_DefocusRadius20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Drip(benchmark::State& state) {
  KEffectDrip effect;
  effect.position = KEffectDrip::kPoint;
  effect.dripsPerFrame = 2.0f;
  Driver driver;
  EffectOverCopy(state, AllWorkerCount(), [&](KImage* source, KImage** destination) {
    KProcessImageData data;
    KProcessImagePixel runner(source, destination, &effect, data);
    driver.Run(runner);
  });
}
BENCHMARK(BM_Drip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_MeshWarp10x10(benchmark::State& state) {
  KSpecificationMesh mesh(10, 10);
  mesh.subdivisions = 8;
  for (int r = 1; r < 9; ++r)
    for (int c = 1; c < 9; ++c) mesh.GetGridItem(c, r)->Destination().x += 0.02f * float((r + c) % 3 - 1);
  KWarpMesh warp(&mesh, 1.0f);
  Driver driver;
  EffectOverCopy(state, AllWorkerCount(), [&](KImage* source, KImage** destination) {
    KProcessImageData data;
    data.filtering = 2;
    KProcessImageMesh runner(source, destination, &warp, data);
    driver.Run(runner);
  });
}
BENCHMARK(BM_MeshWarp10x10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
