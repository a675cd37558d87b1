// Scan-converting a filled 1,000-point shape into a 3840 x 2160 frame and composing it with the
// host's worker pool at its default size (one worker per processor): the two halves alone and
// together, on 16-bit and float frames, and with 8 and 1 sub-samples. Then Shape Render's drawing
// of shapes of 100,000, 1,000,000 and 4,194,304 points (the point bound of a tool's shape output)
// into a 1920 x 1080 frame, beside their flattening.
#include <benchmark/benchmark.h>

#include <Dovado/Image.h>
#include <Dovado/Threads.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "BenchSupport.h"
#include "KImage.h"
#include "KImageChannel.h"
#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeRenderData.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;
constexpr int kHdWidth = 1920, kHdHeight = 1080;

std::unique_ptr<KImage> MakeFrame(int depth, int width = kWidth, int height = kHeight) {
  using namespace Dovado;
  std::unique_ptr<KImage> image(ImageFromHost(
      NewImageTagList(TagList{TagItem(IMG_Width, width), TagItem(IMG_Height, height), TagItem(IMG_Depth, depth)}),
      true));
  Pixel p;
  p.B = p.A = 65535;
  image->Fill(p);
  return image;
}

// A closed star of `points` line points over most of a frame of that aspect: points / 2 spikes,
// so scan lines cross many edges.
KShape* NewStar(int points, double aspect) {
  auto* s = new KShape();
  for (int i = 0; i < points; ++i) {
    const double a = 2.0 * M_PI * i / points, r = (i % 2 ? 0.3 : 0.45) * aspect;
    const KVector2 p(float(0.5 + r * std::cos(a)), float(0.5 * aspect + r * std::sin(a)));
    if (i == 0) {
      s->MoveTo(p);
    } else {
      s->LineTo(p, i == points - 1);
    }
  }
  return s;
}

const KShape& Star() {
  static const KShape* star = NewStar(1000, double(kHeight) / kWidth);
  return *star;
}

// A closed ring of `points` line points whose radius waves 64 times around the centre of a frame
// of that aspect: scan lines cross a few dozen edges at most, however many points it has.
KShape* NewWavyRing(int points, double aspect) {
  auto* s = new KShape();
  for (int i = 0; i < points; ++i) {
    const double a = 2.0 * M_PI * i / points, r = (0.35 + 0.05 * std::sin(64.0 * a)) * aspect;
    s->To(KVector2(float(0.5 + r * std::cos(a)), float(0.5 * aspect + r * std::sin(a))), i == 0, i == points - 1);
  }
  return s;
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

namespace {

// Shape Render's drawing of one wavy ring of range(0) points into a 1920 x 1080 frame (the fill and
// the pen outline of the list's default style, as the tool's render draws its group), beside the
// same ring's flattening into the fill's scan tables alone, the same-run reference. Counters: the time
// a point of each (ns_per_point, flatten_ns_per_point) and their ratio; the peak resident memory
// each adds to the process (measured once, before timing), in megabytes and in bytes a point.
void BM_ShapeRenderPoints(benchmark::State& state) {
  Dovado::SetWorkerCount(0);
  const int n = int(state.range(0));
  const auto frame = MakeFrame(Dovado::DEPTH_Int16, kHdWidth, kHdHeight);
  const KShapeGroup group(NewWavyRing(n, double(kHdHeight) / kHdWidth), false);
  const KShape& ring = *group.Get(0)->GetFirst();
  const KShapeRenderData data;
  const auto render = [&] { group.Render(frame.get(), data); };
  // As the fill's channel maps the shape: 8 sub-samples a pixel, curves with one step a column.
  const float scale = float(data.subSampling * kHdWidth);
  const auto flatten = [&] {
    ShapeEdgeTables tables;
    ring.ConvertTo(tables, 0.5f, -0.5f, scale, scale, kHdWidth);
    benchmark::DoNotOptimize(tables.points);
  };
  const double renderPeak = BenchSupport::PeakGrowthMegabytes(render);
  const double flattenPeak = BenchSupport::PeakGrowthMegabytes(flatten);
  double rendered = 0.0, flattened = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    render();
    rendered += BenchSupport::Seconds(start);
    start = std::chrono::steady_clock::now();
    flatten();
    flattened += BenchSupport::Seconds(start);
  }
  const double perPoint = 1e9 / (double(state.iterations()) * n);
  state.counters["ns_per_point"] = rendered * perPoint;
  state.counters["flatten_ns_per_point"] = flattened * perPoint;
  state.counters["ratio"] = flattened > 0.0 ? rendered / flattened : 0.0;
  state.counters["peak_mb"] = renderPeak;
  state.counters["peak_bytes_per_point"] = renderPeak * 1048576.0 / n;
  state.counters["flatten_peak_mb"] = flattenPeak;
  state.counters["workers"] = Dovado::GetWorkerCount();
}

}  // namespace

BENCHMARK(BM_ShapeRenderPoints)
    ->ArgName("points")
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4194304)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
