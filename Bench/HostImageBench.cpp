// The host's image services on a 3840 x 2160 16-bit RGBA frame, on all worker threads, and the
// point samplers in a tight loop. These figures are the baseline later tools are held to.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Dovado/Image.h"

namespace {

using namespace Dovado;

// Each frame here is 3840 x 2160, so a full-frame service touches 8,294,400 pixels.
constexpr int kWidth = 3840, kHeight = 2160;

// Deleter that hands a host image back with Recycle rather than delete, so a unique_ptr can own
// it; a null pointer is skipped.
struct Recycled {
  void operator()(Image* image) const {
    if (image) image->Recycle();
  }
};
using ImageHandle = std::unique_ptr<Image, Recycled>;

// Fills every pixel with a pattern masked to 16 bits and full alpha. For example, at x = 3, y = 5
// this gives R = 51, G = 145 and B = (3 ^ 5) * 7 = 42.
ImageHandle MakeFrame() {
  ImageHandle image(NewImageTagList(TagList{TagItem(IMG_Width, kWidth), TagItem(IMG_Height, kHeight),
                                            TagItem(IMG_Depth, int(DEPTH_Int16))}));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Pixel p;
      p.R = uint32_t(x * 17) & 0xFFFF;
      p.G = uint32_t(y * 29) & 0xFFFF;
      p.B = uint32_t((x ^ y) * 7) & 0xFFFF;
      p.A = 65535;
      image->SetPixel(x, y, p);
    }
  return image;
}

const Image& Frame() {
  // Built once, on the first call, and kept for the rest of the process. Each benchmark calls
  // Frame() before its timed loop, so the fill is never timed.
  static const ImageHandle frame = MakeFrame();
  return *frame;
}

// A null result marks the benchmark as errored. Every non-null result is recycled at once, so
// repeated iterations do not pile up 4K images.
void Consume(Image* result, benchmark::State& state) {
  if (!result) state.SkipWithError("no image");
  benchmark::DoNotOptimize(result);
  if (result) result->Recycle();
}

void BM_GaussianBlurRadius20(benchmark::State& state) {
  const Image& frame = Frame();
  // The blur tags take sizes as a fraction of the frame width: 20 / 3840 is about 0.0052.
  const double size = 20.0 / kWidth;  // radius 20 pixels
  const TagList tags{TagItem(BLUR_Type, 4), TagItem(BLUR_XSize, size), TagItem(BLUR_YSize, size)};
  for (auto _ : state) Consume(frame.BlurOfImageTagList(tags), state);
}
// Process CPU time sums the work of all worker threads, while UseRealTime makes the reported time
// wall-clock time. Comparing the two shows how well the service spreads its work.
BENCHMARK(BM_GaussianBlurRadius20)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ResizeHalf(benchmark::State& state) {
  const Image& frame = Frame();
  for (auto _ : state) Consume(frame.ResizeOfImage(kWidth / 2, kHeight / 2), state);
}
BENCHMARK(BM_ResizeHalf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ResizeDouble(benchmark::State& state) {
  const Image& frame = Frame();
  for (auto _ : state) Consume(frame.ResizeOfImage(kWidth * 2, kHeight * 2), state);
}
BENCHMARK(BM_ResizeDouble)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Transform10Degrees(benchmark::State& state) {
  const Image& frame = Frame();
  for (auto _ : state) Consume(frame.TransformOf(0.5, 0.5, 0.5, 0.5, 1.0, 1.0, 10.0, EM_Black), state);
}
BENCHMARK(BM_Transform10Degrees)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One thread, a million samples at fractional positions 0.37 pixels apart, over a patch that
// straddles the frame's bottom-left corner so the edge paths are taken too.
template <int Edge>
void BM_SamplePixel(benchmark::State& state) {
  const Image& frame = Frame();
  // Coordinates are 16.16 fixed point. The step is int(0.37 * 65536) = 24248, and the start is
  // -1310720 + 1234 = -1309486, about -19.98 pixels. The last sample, i = 999, lands near 349.6
  // pixels, so the patch spans roughly -20 to 350 on each axis.
  const int32_t step = int32_t(0.37 * 65536), start = -20 * 65536 + 1234;
  for (auto _ : state) {
    uint32_t sum = 0;
    Pixel p;
    for (int j = 0; j < 1000; ++j)
      for (int i = 0; i < 1000; ++i) {
        const int32_t x = start + i * step, y = start + j * step;
        // Edge is a template constant, so each instantiation compiles to a single sampler call
        // with no run-time branch.
        if (Edge == EM_Wrap) frame.SamplePixelW(x, y, p);
        else if (Edge == EM_Duplicate) frame.SamplePixelD(x, y, p);
        else frame.SamplePixelB(x, y, p);
        // The red channels are summed and the sum passed to DoNotOptimize, so the samples cannot
        // be discarded.
        sum += p.R;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
// There is one instantiation per edge mode. These run on one thread, so CPU time is reported
// rather than real time.
BENCHMARK_TEMPLATE(BM_SamplePixel, EM_Black)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SamplePixel, EM_Wrap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SamplePixel, EM_Duplicate)->Unit(benchmark::kMillisecond);

}  // namespace
