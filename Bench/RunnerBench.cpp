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
#include "KImage.h"
#include "RunnerDriver.h"
#include "KProcessImageColor.h"
#include "KProcessImagePixel.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

std::unique_ptr<KImage> MakeFrame() {
  using namespace Dovado;
  std::unique_ptr<KImage> frame(
      ImageFromHost(NewImageTagList(TagList{TagItem(IMG_Width, kWidth), TagItem(IMG_Height, kHeight),
                                            TagItem(IMG_Depth, int(DEPTH_Int16))}),
                    true));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Pixel p;
      p.A = uint32_t(x * 13 + y * 7) & 0xFFFF;
      p.R = (uint32_t(x * 17) & 0xFFFF) % (p.A + 1);
      p.G = (uint32_t(y * 29) & 0xFFFF) % (p.A + 1);
      p.B = (uint32_t((x ^ y) * 7) & 0xFFFF) % (p.A + 1);
      frame->SetPixel(x, y, p);
    }
  return frame;
}

KImage& Frame() {
  static const std::unique_ptr<KImage> frame = MakeFrame();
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
  struct Rows {
    const Dovado::Image* in;
    Dovado::Image* out;
  } rows{source.image, destination->image};
  Dovado::SetWorkerCount(0);
  for (auto _ : state) {
    Dovado::RunOnWorkers(
        kHeight,
        [](void* context, int y) {
          const Rows& r = *static_cast<Rows*>(context);
          const uint8_t* from = r.in->GetRowPtr(y);
          uint8_t* to = r.out->GetRowPtr(y);
          Dovado::Pixel p;
          for (int x = 0; x < kWidth; ++x, from += r.in->PixelStride(), to += r.out->PixelStride()) {
            r.in->ReadPixel(from, p);
            r.out->WritePixel(to, p);
          }
        },
        &rows);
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
