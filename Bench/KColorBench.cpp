// Per-pixel colour work: the conversions and KColor32 arithmetic that the colour and pixel
// runners do for every pixel.
#include <benchmark/benchmark.h>

#include <vector>

#include "KColor.h"

namespace {

// A linear congruential generator seeded with 12345 gives the same pixels every run. Each pixel
// keeps R ≤ A, G = R / 2 and B = A - R, so no colour channel exceeds alpha.
std::vector<Dovado::Pixel> MakePixels(size_t count) {
  std::vector<Dovado::Pixel> pixels(count);
  uint32_t v = 12345;
  for (Dovado::Pixel& p : pixels) {
    v = v * 1103515245u + 12345u;
    p.A = (v >> 8) & 0xffff;
    // Taking the value modulo A + 1 puts R in 0..A. When A is 0, the whole pixel stays 0, which
    // also avoids a modulo by 1 on a transparent pixel.
    p.R = p.A ? ((v >> 3) & 0xffff) % (p.A + 1) : 0;
    p.G = p.R / 2;
    p.B = p.A - p.R;
  }
  return pixels;
}

// 4096 pixels per pass; each benchmark reports items processed as passes times this count.
constexpr size_t kPixels = 4096;

void BM_PreDivideAndPostMultiply(benchmark::State& state) {
  std::vector<Dovado::Pixel> pixels = MakePixels(kPixels);
  for (auto _ : state) {
    for (Dovado::Pixel& p : pixels) {
      unsigned alpha;
      // The alpha that PreDivide returns is passed back to PostMultiply. The pixel is written in
      // place, so each pass starts from the previous pass's output.
      PixelPreDivide(p, alpha);
      PixelPostMultiply(p, alpha);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_PreDivideAndPostMultiply);

void BM_KColor32Multiply(benchmark::State& state) {
  const std::vector<Dovado::Pixel> pixels = MakePixels(kPixels);
  const KColor32 tint(50000, 40000, 30000, 65535);
  int64_t sum = 0;
  for (auto _ : state) {
    for (const Dovado::Pixel& p : pixels) {
      KColor32 c(p);
      c *= tint;
      c += KColor32(100, 100, 100, 0);
      c.Limit(0, 65535);
      // The sum runs in int64 across all passes and goes to DoNotOptimize, so none of the
      // arithmetic can be dropped.
      sum += c.r + c.g + c.b + c.Luminance();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_KColor32Multiply);

void BM_KColor32Divide(benchmark::State& state) {
  const std::vector<Dovado::Pixel> pixels = MakePixels(kPixels);
  // The divisor's blue channel is 0, so every division in this loop includes a zero blue divisor.
  const KColor32 divisor(32767, 40000, 0, 65535);
  int64_t sum = 0;
  for (auto _ : state) {
    for (const Dovado::Pixel& p : pixels) {
      const KColor32 c = KColor32(p) / divisor;
      sum += c.r + c.g + c.b;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_KColor32Divide);

void BM_PixelToColorAndBack(benchmark::State& state) {
  std::vector<Dovado::Pixel> pixels = MakePixels(kPixels);
  for (auto _ : state) {
    for (Dovado::Pixel& p : pixels) {
      KColor c(p);
      // The scaled colour is written back into the same vector, so each pass starts from the
      // previous pass's result rather than from the original pixels.
      c *= 0.9f;
      PixelFromColor(p, c);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_PixelToColorAndBack);

void BM_CorrectHLS(benchmark::State& state) {
  const std::vector<Dovado::Pixel> pixels = MakePixels(kPixels);
  int64_t sum = 0;
  for (auto _ : state) {
    for (const Dovado::Pixel& p : pixels) {
      const KColor32 c = KColor32(p).CorrectHLS(0.1f, 0.05f, 0.0f, 1.2f, 1.0f, 0);
      sum += c.r;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_CorrectHLS);

void BM_HSVRoundTrip(benchmark::State& state) {
  const std::vector<Dovado::Pixel> pixels = MakePixels(kPixels);
  float sum = 0.0f;
  for (auto _ : state) {
    for (const Dovado::Pixel& p : pixels) {
      const KColor c(p);
      float h, s, v, r, g, b;
      // The round trip works on KColor's float channels, and the three outputs are summed so both
      // conversions are kept.
      RGBtoHSV(c.r, c.g, c.b, h, s, v);
      HSVtoRGB(h, s, v, r, g, b);
      sum += r + g + b;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_HSVRoundTrip);

}  // namespace
