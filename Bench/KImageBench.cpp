// KImage point sampling in a tight loop, and the whole-image operations on a 3840 x 2160 16-bit
// RGBA frame (the in-place ones and the plug-in's own new images run row blocks on the host's
// worker pool).
#include <benchmark/benchmark.h>

#include <Dovado/Image.h>

#include <cstdint>
#include <memory>

#include "KImage.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// Unlike the opaque host frame, alpha here is x * y masked to 16 bits, so it varies across the
// frame. For example, x = y = 300 gives 90000 & 0xFFFF = 24464.
std::unique_ptr<KImage> MakeFrame(int depth = Dovado::DEPTH_Int16) {
  using namespace Dovado;
  std::unique_ptr<KImage> image(ImageFromHost(
      NewImageTagList(TagList{TagItem(IMG_Width, kWidth), TagItem(IMG_Height, kHeight), TagItem(IMG_Depth, depth)}),
      true));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Pixel p;
      p.R = uint32_t(x * 17) & 0xFFFF;
      p.G = uint32_t(y * 29) & 0xFFFF;
      p.B = uint32_t((x ^ y) * 7) & 0xFFFF;
      p.A = uint32_t(x * y) & 0xFFFF;
      image->SetPixel(x, y, p);
    }
  return image;
}

KImage& Frame() {
  static const std::unique_ptr<KImage> frame = MakeFrame();
  return *frame;
}

// A second static frame with the same pattern, so the two-image operations read a separate operand
// rather than the image they change.
KImage& OtherFrame() {
  static const std::unique_ptr<KImage> frame = MakeFrame();
  return *frame;
}

// Results are plug-in KImages, so they are deleted rather than recycled. A null result marks the
// benchmark as errored.
void Consume(KImage* result, benchmark::State& state) {
  if (!result) state.SkipWithError("no image");
  benchmark::DoNotOptimize(result);
  delete result;
}

// ---------------------------------------------------------------- point sampling

template <class P>
void BM_GetSample(benchmark::State& state) {
  const KImage& frame = Frame();
  // The edge mode comes from the benchmark argument, which is 0, 1 or 2 at registration.
  const int edge = int(state.range(0));
  P p;
  int64_t n = 0;
  for (auto _ : state) {
    // A 256 x 256 window straddling the top left corner, so edge handling is exercised.
    for (int y = -128; y < 128; ++y)
      for (int x = -128; x < 128; ++x) {
        frame.GetSample(x, y, p, edge);
        benchmark::DoNotOptimize(p);
      }
    // 65,536 samples per pass.
    n += 256 * 256;
  }
  state.SetItemsProcessed(n);
}
// Pixel samples run under all three edge arguments; FltPixel samples only under argument 0.
BENCHMARK_TEMPLATE(BM_GetSample, Dovado::Pixel)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_GetSample, Dovado::FltPixel)->Arg(0);

template <class P>
void BM_GetSamplePixel(benchmark::State& state) {
  const KImage& frame = Frame();
  const int edge = int(state.range(0));
  P p;
  int64_t n = 0;
  for (auto _ : state) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // x runs from -20.25 to 329.1 and y from 0.5 to 232.55. Only x reaches past the left edge,
        // and most positions fall between pixels.
        frame.GetSamplePixel(float(x) * 1.37f - 20.25f, float(y) * 0.91f + 0.5f, p, edge);
        benchmark::DoNotOptimize(p);
      }
    n += 256 * 256;
  }
  state.SetItemsProcessed(n);
}
BENCHMARK_TEMPLATE(BM_GetSamplePixel, Dovado::Pixel)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_GetSamplePixel, Dovado::FltPixel)->Arg(0);

// ---------------------------------------------------------------- whole-image operations

// An in-place operation on a fresh copy each time; the copy is not timed.
template <class Op>
void RunInPlace(benchmark::State& state, Op op) {
  for (auto _ : state) {
    // Pausing keeps the full-frame copy out of the timing. The benchmark library has its own small
    // cost for each pause and resume.
    state.PauseTiming();
    std::unique_ptr<KImage> image(Frame().CopyOf());
    state.ResumeTiming();
    op(*image);
    // The copy is destroyed at the end of the loop body, after ResumeTiming, so freeing it is
    // included in the measured time.
    benchmark::DoNotOptimize(image.get());
  }
}

void BM_AddImage(benchmark::State& state) {
  RunInPlace(state, [](KImage& image) { image.Add(&OtherFrame()); });
}
BENCHMARK(BM_AddImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MultiplyFactor(benchmark::State& state) {
  RunInPlace(state, [](KImage& image) { image.Multiply(0.5f); });
}
BENCHMARK(BM_MultiplyFactor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlendWith(benchmark::State& state) {
  RunInPlace(state, [](KImage& image) { image.BlendWith(&OtherFrame(), 0.3f); });
}
BENCHMARK(BM_BlendWith)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyMask(benchmark::State& state) {
  RunInPlace(state, [](KImage& image) { image.ApplyMask(&OtherFrame(), false); });
}
BENCHMARK(BM_ApplyMask)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergePixel(benchmark::State& state) {
  RunInPlace(state, [](KImage& image) { image.MergePixel(&OtherFrame(), 1.0, 0.0); });
}
BENCHMARK(BM_MergePixel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Divide(benchmark::State& state) {
  RunInPlace(state, [](KImage& image) { image.Divide(false); });
}
BENCHMARK(BM_Divide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OffsetOf(benchmark::State& state) {
  for (auto _ : state) Consume(Frame().OffsetOf(KVector2(0.3f, 0.6f), int(state.range(0))), state);
}
// OffsetOf runs once with argument 0 and once with argument 1.
BENCHMARK(BM_OffsetOf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SobelOf(benchmark::State& state) {
  for (auto _ : state) Consume(Frame().SobelOf(), state);
}
BENCHMARK(BM_SobelOf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurOfRadius20(benchmark::State& state) {
  // 20 pixels of a 3840 width in the tools' 720ths.
  const double size = 20.0 / kWidth * 720.0;
  // The size works out to 20 / 3840 * 720 = 3.75 of the tools' 720ths.
  for (auto _ : state) Consume(Frame().BlurOf(size, -1, 4, 15, 1, 1), state);
}
BENCHMARK(BM_BlurOfRadius20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetSamplesWholeImage(benchmark::State& state) {
  // Called with every position argument zero and a null final pointer; the returned value goes to
  // DoNotOptimize.
  for (auto _ : state) benchmark::DoNotOptimize(Frame().GetSamples(0, 0, KVector2(), 0, 0, nullptr));
}
BENCHMARK(BM_GetSamplesWholeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetNormal(benchmark::State& state) {
  const KImage& frame = Frame();
  int64_t n = 0;
  for (auto _ : state) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) benchmark::DoNotOptimize(frame.GetNormal(x, y, 4, 1.0f, nullptr));
    n += 64 * 256;
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_GetNormal);

}  // namespace
