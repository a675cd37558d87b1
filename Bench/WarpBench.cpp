// The warp tools rendered through the document on 3840 x 2160 frames with all worker threads,
// each timed in the same run against a reference written here: a row loop on the host's worker
// pool that maps every pixel through Transform's affine matrix (10 degrees, size 1.2) to the
// host's bilinear sample, into a new image like the tool's. The Transform render on a 16-bit
// frame ("Pixel", "Black", no under-sampling) is the one with a target: within 1.5 times the
// reference. The others show what float pixels, under-sampling, area sampling, the heaviest
// mappings and one worker cost beside the same reference.
#include <cmath>

#include "BenchSupport.h"
#include "KEffectTransform.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

constexpr double kAngle = 10.0;
constexpr double kSize = 1.2;

// Transform's matrix in pixel units: source x = ax * x + bx * y + cx, and likewise y.
struct AffineJob {
  const Image* source;
  Image* dest;
  float ax, bx, cx, ay, by, cy;
};

AffineJob MakeJob(const Image* source) {
  const float w = float(source->Width - 1), a = float(source->Width) / float(source->Height);
  const float h = float(source->Height - 1) * a;
  // The inputs as the tool receives them: the angle negated in radians, the axis in the middle.
  const KMatrix3 m = KEffectTransform::Matrix(KVector2(0.0f, 0.0f), KVector2(0.5f, 0.5f / a),
                                              float(-kAngle * 3.14159265358979 / 180.0), 0, float(kSize), float(kSize));
  return AffineJob{source, nullptr, m.m[0], m.m[3] * w / h, m.m[6] * w, m.m[1] * h / w, m.m[4], m.m[7] * h};
}

template <class P>
void AffineRow(void* context, int row) {
  const auto* job = static_cast<const AffineJob*>(context);
  uint8_t* out = job->dest->GetRowPtr(row);
  const int stride = job->dest->PixelStride();
  const float y = float(row);
  P p;
  for (int x = 0; x < job->dest->Width; ++x, out += stride) {
    const float sx = job->ax * float(x) + job->bx * y + job->cx, sy = job->ay * float(x) + job->by * y + job->cy;
    job->source->SamplePixelB(int32_t(sx * 65536.0f), int32_t(sy * 65536.0f), p);
    job->dest->WritePixel(out, p);
  }
}

// Render and reference alternate within each iteration, so that both see the same machine load;
// the counters are per-iteration means.
void Run(benchmark::State& state, Image* frame, const std::function<void(DovadoTesting::Tool&)>& setup,
         const char* id = "VessikLantry.VX_Transform", ToolWorkers workers = ToolWorkers::All) {
  SetAllWorkers();
  ToolFlow flow(state, "Talvix", id, frame);
  if (!flow.Ready()) return;
  setup(flow.Get());
  AffineJob job = MakeJob(frame);
  const auto row = frame->IsFloat() ? &AffineRow<FltPixel> : &AffineRow<Pixel>;
  double render = 0.0, reference = 0.0;
  for (auto _ : state) {
    if (workers == ToolWorkers::One) SetWorkerCount(1);
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    render += Seconds(start);
    SetAllWorkers();
    start = std::chrono::steady_clock::now();
    job.dest = frame->CopyOfImage(true);
    RunOnWorkers(kHeight, row, &job);
    benchmark::ClobberMemory();
    job.dest->Recycle();
    reference += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = render / n * 1e3;
  state.counters["reference_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0.0 ? render / reference : 0.0;
  state.counters["workers"] = workers == ToolWorkers::One ? 1 : GetWorkerCount();
}

void TransformSettings(DovadoTesting::Tool& tool) {
  tool.Input("Axis angle").Set(kAngle);
  tool.Input("Size X").Set(kSize);
  tool.Input("Size Y").Set(kSize);
  tool.Input("Filtering").Set(1.0);
  tool.Input("Edges").Set(0.0);
}

void BM_Warp_Transform16(benchmark::State& s) { Run(s, IntFrame(), TransformSettings); }
void BM_Warp_TransformFloat(benchmark::State& s) { Run(s, FloatFrame(), TransformSettings); }
void BM_Warp_Transform16_UnderSample4(benchmark::State& s) {
  Run(s, IntFrame(), [](DovadoTesting::Tool& t) {
    TransformSettings(t);
    t.Input("Under-sample resolution").Set(4.0);
  });
}
// The source's summed-area table is built anew in every render.
void BM_Warp_Transform16_Area(benchmark::State& s) {
  Run(s, IntFrame(), [](DovadoTesting::Tool& t) {
    TransformSettings(t);
    t.Input("Filtering").Set(2.0);
  });
}
void BM_Warp_Transform16_OneWorker(benchmark::State& s) {
  Run(s, IntFrame(), TransformSettings, "VessikLantry.VX_Transform", ToolWorkers::One);
}
void BM_Warp_KaleidoscopeClassic16(benchmark::State& s) {
  Run(s, IntFrame(), [](DovadoTesting::Tool& t) { t.Input("Radius").Set(0.2); }, "VessikLantry.VX_Kaleidoscope");
}
void BM_Warp_Remap16(benchmark::State& s) {
  Run(s, IntFrame(), [](DovadoTesting::Tool& t) {
    t.Input("Type Input").Set(1.0);
    t.Input("Type Output").Set(0.0);
    t.Input("Angle Y").Set(30.0);
  }, "VessikLantry.VX_Remap");
}
BENCHMARK(BM_Warp_Transform16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_TransformFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_Transform16_UnderSample4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_Transform16_Area)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_Transform16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_KaleidoscopeClassic16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Warp_Remap16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
