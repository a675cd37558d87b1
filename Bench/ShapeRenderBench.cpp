// Scan-converting a filled 1,000-point shape into a 3840 x 2160 frame and composing it with the
// host's worker pool at its default size (one worker per processor): the two halves alone and
// together, on 16-bit and float frames, and with 8 and 1 sub-samples.
#include <benchmark/benchmark.h>

#include <Dovado/Image.h>
#include <Dovado/Threads.h>

#include <cmath>
#include <memory>

#include "KImage.h"
#include "KImageChannel.h"
#include "KShape.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

std::unique_ptr<KImage> MakeFrame(int depth) {
  using namespace Dovado;
  std::unique_ptr<KImage> image(ImageFromHost(
      NewImageTagList(TagList{TagItem(IMG_Width, kWidth), TagItem(IMG_Height, kHeight), TagItem(IMG_Depth, depth)}),
      true));
  Pixel p;
  p.B = p.A = 65535;
  image->Fill(p);
  return image;
}

// A 1,000-point star over most of the frame: 500 spikes, so scan lines cross many edges.
const KShape& Star() {
  static const KShape* star = [] {
    auto* s = new KShape();
    const double aspect = double(kHeight) / kWidth;
    for (int i = 0; i < 1000; ++i) {
      const double a = 2.0 * M_PI * i / 1000.0, r = (i % 2 ? 0.3 : 0.45) * aspect;
      const KVector2 p(float(0.5 + r * std::cos(a)), float(0.5 * aspect + r * std::sin(a)));
      if (i == 0) {
        s->MoveTo(p);
      } else {
        s->LineTo(p, i == 999);
      }
    }
    return s;
  }();
  return *star;
}

ChannelStyle Colour() {
  ChannelStyle style;
  style.opacity = 0.8f;
  style.color16[0] = 60000;
  style.color16[1] = 20000;
  style.color16[2] = 0;
  style.color16[3] = 65535;
  style.color[0] = 60000.0f / 65535.0f;
  style.color[1] = 20000.0f / 65535.0f;
  style.color[2] = 0.0f;
  style.color[3] = 1.0f;
  return style;
}

// range(0): 0 scan only, 1 compose only, 2 both; range(1): sub-samples; range(2): 1 for float.
void BM_ShapeRender(benchmark::State& state) {
  Dovado::SetWorkerCount(0);
  const int stage = int(state.range(0)), N = int(state.range(1));
  const auto frame = MakeFrame(state.range(2) ? Dovado::DEPTH_Float32 : Dovado::DEPTH_Int16);
  KImageChannel filled(frame.get(), N, nullptr, true);
  filled.ShapeFill(&Star(), 1, nullptr);
  for (auto _ : state) {
    if (stage == 1) {
      ChannelStyle style = Colour();
      filled.PutToImage(CM_Merge, style);
      continue;
    }
    KImageChannel channel(frame.get(), N, nullptr, true);
    channel.ShapeFill(&Star(), 1, nullptr);
    if (stage == 2) {
      ChannelStyle style = Colour();
      channel.PutToImage(CM_Merge, style);
    }
    benchmark::DoNotOptimize(channel.buffer);
  }
  state.counters["workers"] = Dovado::GetWorkerCount();
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

}  // namespace

BENCHMARK(BM_ShapeRender)
    ->ArgNames({"stage", "N", "float"})
    ->Args({0, 8, 0})
    ->Args({1, 8, 0})
    ->Args({2, 8, 0})
    ->Args({2, 8, 1})
    ->Args({2, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
