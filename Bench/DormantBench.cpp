// The dormant effects and noises, driven directly (no menu entry reaches them through the host):
// the LIC effect (one chunk by design) and the old vector blur ("Quality" 10, on all workers and on
// one) on 3840 x 2160 beside the same-run multi-threaded copy of the frame; Vector Flow on
// 1920 x 1080 with its defaults beside the same copy of that frame; 10^6 calls each of vnoise,
// gnoise and scnoise beside 10^6 calls of the improved Perlin noise.
#include <Dovado/Operator.h>
#include <Dovado/Threads.h>

#include <cmath>
#include <functional>
#include <memory>

#include "BenchSupport.h"
#include "KEffectLIC.h"
#include "KEffectVectorBlurOld.h"
#include "KEffectVectorFlow.h"
#include "KImage.h"
#include "KProcessImagePixel.h"
#include "KProcessImageThreads.h"
#include "RunnerDriver.h"
#include "PerlinNoise/PerlinNoise.h"
#include "shd_noise.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void Drive(KProcessImage& runner) { BenchSupport::RunnerDriver().Run(runner); }

Image* Frame(int width, int height, int shift) {
  return DovadoTesting::MakeImage(width, height, [shift](int x, int y) {
    Pixel p;
    const double s = 0.5 + 0.3 * std::sin((x - shift) * 0.05) * std::cos(y * 0.04);
    p.R = uint32_t(s * 65535.0);
    p.G = uint32_t(x * 29) & 0xFFFF;
    p.B = uint32_t(y * 17) & 0xFFFF;
    p.A = 65535;
    return p;
  });
}

// The same-run copy of frame on every worker.
double CopySeconds(Image* frame, Image* dest) {
  CopyJob job{frame, dest};
  SetAllWorkers();
  const auto start = std::chrono::steady_clock::now();
  Dovado::RunOnWorkers(frame->Height, &CopyRow<Pixel>, &job);
  return Seconds(start);
}

template <class Runner, class Effect>
void RunnerOverCopy(benchmark::State& state, Image* frame, Effect& effect, bool oneWorker,
                    const std::function<void()>& prepare = nullptr) {
  KImage source(frame, false);
  Image* copyDest = frame->CopyOfImage(true);
  double render = 0.0, copy = 0.0;
  for (auto _ : state) {
    if (oneWorker) Dovado::SetWorkerCount(1);
    else SetAllWorkers();
    KProcessImageData data;
    data.depth = 1;
    data.multiThreading = 1;
    effect.SetData(data);
    if (prepare) prepare();
    KImage* slot = source.LikeOf(-1, -1, -1.0f, -1.0f);
    const auto start = std::chrono::steady_clock::now();
    {
      Runner runner(&source, &slot, &effect, data);
      Drive(runner);
    }
    render += Seconds(start);
    delete slot;
    copy += CopySeconds(frame, copyDest);
  }
  const double n = double(state.iterations());
  state.counters["render_ms"] = render / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? render / copy : 0.0;
  state.counters["workers"] = oneWorker ? 1 : Dovado::GetWorkerCount();
  copyDest->Recycle();
}

Image* Frame4K() {
  static Image* frame = Frame(kWidth, kHeight, 0);
  return frame;
}

void BM_LIC(benchmark::State& state) {
  KEffectLIC lic;
  lic.length = 8.0f;
  RunnerOverCopy<KProcessImageThreads>(state, Frame4K(), lic, false);
}
BENCHMARK(BM_LIC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void VectorBlurOld(benchmark::State& state, bool oneWorker) {
  KEffectVectorBlurOld blur;
  blur.vectorField.angleType = KVectorField::kLinear;
  blur.vectorField.lengthType = KVectorField::kLinear;
  blur.vectorField.angle = 0.5f;
  blur.vectorField.length = 0.005f;
  blur.quality = 10.0f;
  RunnerOverCopy<KProcessImagePixel>(state, Frame4K(), blur, oneWorker);
}
void BM_VectorBlurOld_AllWorkers(benchmark::State& state) { VectorBlurOld(state, false); }
void BM_VectorBlurOld_OneWorker(benchmark::State& state) { VectorBlurOld(state, true); }
BENCHMARK(BM_VectorBlurOld_AllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_VectorBlurOld_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_VectorFlow_HD(benchmark::State& state) {
  static Image* current = Frame(1920, 1080, 0);
  static Image* previous = Frame(1920, 1080, -2);
  KEffectVectorFlow flow;
  // The frames the host would fetch; the effect's Done lets go of them after every render.
  RunnerOverCopy<KProcessImageThreads>(state, current, flow, false, [&flow] {
    flow.images[0] = new KImage(current, false);
    flow.images[1] = new KImage(previous, false);
  });
}
BENCHMARK(BM_VectorFlow_HD)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

template <class Noise>
void NoiseCalls(benchmark::State& state, Noise noise) {
  noise(0.5, 0.5, 0.5);  // the tables are built before timing
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < 1000000; i++) sum += noise(i * 0.0137, i * 0.0071, i * 0.0029);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_Noise_vnoise(benchmark::State& state) { NoiseCalls(state, vnoise); }
void BM_Noise_gnoise(benchmark::State& state) { NoiseCalls(state, gnoise); }
void BM_Noise_scnoise(benchmark::State& state) { NoiseCalls(state, scnoise); }
void BM_Noise_ImprovedPerlin(benchmark::State& state) {
  const PerlinNoise perlin;
  NoiseCalls(state, [&perlin](double x, double y, double z) { return perlin.noise(x, y, z); });
}
BENCHMARK(BM_Noise_ImprovedPerlin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Noise_vnoise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Noise_gnoise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Noise_scnoise)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
