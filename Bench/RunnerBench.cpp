// The image runners on a 3840 x 2160 16-bit RGBA frame with all worker threads, against a plain
// multi-threaded copy of the same frame through the host's row access. The colour runner with an
// identity F is held to within twice the copy.
#include <Dovado/Image.h>
#include <Dovado/Operator.h>
#include <Dovado/Threads.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "KEffectColor.h"
#include "KEffectPixel.h"
#include "BenchSupport.h"
#include "KImage.h"
#include "RunnerDriver.h"
#include "KProcessImageColor.h"
#include "KProcessImagePixel.h"

namespace {

using BenchSupport::kHeight;
using BenchSupport::kWidth;

// Premultiplied colours under an alpha that runs through every code.
Dovado::Pixel FramePixel(int x, int y) {
  Dovado::Pixel p;
  p.A = uint32_t(x * 13 + y * 7) & 0xFFFF;
  p.R = (uint32_t(x * 17) & 0xFFFF) % (p.A + 1);
  p.G = (uint32_t(y * 29) & 0xFFFF) % (p.A + 1);
  p.B = (uint32_t((x ^ y) * 7) & 0xFFFF) % (p.A + 1);
  return p;
}

KImage& Frame() {
  static const std::unique_ptr<KImage> frame(ImageFromHost(DovadoTesting::MakeImage(kWidth, kHeight, FramePixel), true));
  return *frame;
}

class IdentityColor : public KEffectColor {
 public:
  KColor32 F(const KColor32& c) override { return c; }
  KColor F(const KColor& c) override { return c; }
};

class CopyPixel : public KEffectPixel {
 public:
  Dovado::Pixel F(int x, int y, KImage* in) override {
    Dovado::Pixel p;
    in->GetPixel(x, y, p);
    return p;
  }
};

using Driver = BenchSupport::RunnerDriver;

void BM_CopyThroughRows(benchmark::State& state) {
  const KImage& source = Frame();
  std::unique_ptr<KImage> destination(source.LikeOf(-1, -1, -1.0f, -1.0f));
  BenchSupport::CopyJob job{source.image, destination->image};
  Dovado::SetWorkerCount(0);
  for (auto _ : state) {
    Dovado::RunOnWorkers(kHeight, &BenchSupport::CopyRow<Dovado::Pixel>, &job);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyThroughRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

template <class Runner, class Effect>
void RunnerOverFrame(benchmark::State& state) {
  KImage& source = Frame();
  KImage* destination = source.LikeOf(-1, -1, -1.0f, -1.0f);
  Effect effect;
  KProcessImageData data;
  Driver driver;
  Dovado::SetWorkerCount(0);
  for (auto _ : state) {
    Runner runner(&source, &destination, &effect, data);
    driver.Run(runner);
    benchmark::ClobberMemory();
  }
  delete destination;
}

void BM_ColorRunnerIdentity(benchmark::State& state) { RunnerOverFrame<KProcessImageColor, IdentityColor>(state); }
BENCHMARK(BM_ColorRunnerIdentity)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PixelRunnerCopy(benchmark::State& state) { RunnerOverFrame<KProcessImagePixel, CopyPixel>(state); }
BENCHMARK(BM_PixelRunnerCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
