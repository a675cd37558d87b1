// The vector tools on 3840 x 2160 frames with velocity channels. Vector Field (multi-threaded)
// beside the same-run multi-threaded copy of the frame; Vector Time beside a same-run loop on the
// worker pool that takes two bilinear samples a pixel; Vector Blur on a uniform 20-pixel field,
// serial and threaded; the tracker's steps on a textured frame pair on one thread, with the
// pattern counts; Vector Motion's evaluation at under-sample steps 1 and 4, one worker and all.
#include <memory>

#include "BenchSupport.h"
#include "KImage.h"
#include "KTracking.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

uint32_t Noise(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (h ^ (h >> 16)) & 0xffffu;
}

// A frame with velocity channels; colours from the texture moved by dx (blocks of 4 pixels, so
// that the edges are strong but not everywhere), velocity (vx, vy).
Image* VelocityFrame(int dx, float vx, float vy) {
  TagList tags{TagItem(IMG_Width, kWidth), TagItem(IMG_Height, kHeight), TagItem(IMG_Depth, int(DEPTH_Int16))};
  tags.Add(IMG_Channel, int(CHAN_VELX));
  tags.Add(IMG_Channel, int(CHAN_VELY));
  Image* image = NewImageTagList(tags);
  Pixel p;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int bx = (x - dx) >> 2, by = y >> 2;
      p.R = Noise(bx, by, 1);
      p.G = Noise(bx, by, 2);
      p.B = Noise(bx, by, 3);
      p.A = 65535;
      p.VelX = vx;
      p.VelY = vy;
      image->SetPixel(x, y, p);
    }
  return image;
}

Image* MovingFrame() {
  static Image* frame = VelocityFrame(0, 3.0f, -2.0f);
  return frame;
}

Image* UniformField() {
  static Image* frame = VelocityFrame(0, 20.0f, 0.0f);
  return frame;
}

void BM_VectorField_Threaded(benchmark::State& state) {
  ToolOverCopy(state, "VessikLantry.VX_VectorField", MovingFrame(),
               [](DovadoTesting::Tool& tool) { tool.Input("Do multi-threading").Set(1.0); });
}
BENCHMARK(BM_VectorField_Threaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BlurOnUniformField(benchmark::State& state, bool threaded) {
  ToolOverCopy(state, "VessikLantry.VX_VectorBlur", UniformField(),
               [threaded](DovadoTesting::Tool& tool) { tool.Input("Do multi-threading").Set(threaded ? 1.0 : 0.0); });
}
void BM_VectorBlur_Uniform20_Serial(benchmark::State& s) { BlurOnUniformField(s, false); }
void BM_VectorBlur_Uniform20_Threaded(benchmark::State& s) { BlurOnUniformField(s, true); }
BENCHMARK(BM_VectorBlur_Uniform20_Serial)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_VectorBlur_Uniform20_Threaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A time tool whose "Input" reads one frame at every time; each Render is a new request.
class TimeFlow {
 public:
  TimeFlow(benchmark::State& state, const char* id, Image* frame) : m_Harness(kWidth, kHeight) {
    Journal::Enable(false);
    std::string error;
    if (!Plugin("Talvix", &error)) {
      state.SkipWithError(("the plug-in did not load: " + error).c_str());
      return;
    }
    m_Source = std::make_unique<DovadoTesting::Tool>(m_Harness.Source(frame));
    m_Tool = std::make_unique<DovadoTesting::Tool>(m_Harness.CreateTool(id));
    m_Harness.Connect(*m_Source, "Output", *m_Tool, "Input");
  }
  bool Ready() const { return m_Tool != nullptr; }
  DovadoTesting::Tool& Get() { return *m_Tool; }
  double Render() {
    m_Harness.Doc().Invalidate(m_Tool->Get());
    const auto start = std::chrono::steady_clock::now();
    DovadoTesting::Held result = m_Harness.Render(*m_Tool);
    benchmark::DoNotOptimize(result.Get());
    return Seconds(start);
  }

 private:
  DovadoTesting::Harness m_Harness;
  std::unique_ptr<DovadoTesting::Tool> m_Source, m_Tool;
};

// The reference of Vector Time: every pixel two bilinear samples of the frame, moved by its own
// velocity, averaged into a new image.
struct TwoSamples {
  const Image* frame;
  Image* out;
};

void TwoSamplesRow(void* context, int y) {
  auto* job = static_cast<TwoSamples*>(context);
  Pixel p, a, b;
  for (int x = 0; x < kWidth; ++x) {
    job->frame->GetPixel(x, y, p);
    const float ax = x - 0.5f * p.VelX, ay = y - 0.5f * p.VelY;
    job->frame->SamplePixelD(KImage::ToFixed(ax), KImage::ToFixed(ay), a);
    job->frame->SamplePixelD(KImage::ToFixed(ax + p.VelX), KImage::ToFixed(ay + p.VelY), b);
    a.R = (a.R + b.R) >> 1;
    a.G = (a.G + b.G) >> 1;
    a.B = (a.B + b.B) >> 1;
    a.A = (a.A + b.A) >> 1;
    job->out->SetPixel(x, y, a);
  }
}

void BM_VectorTime_HalfwayPhase(benchmark::State& state) {
  SetAllWorkers();
  TimeFlow flow(state, "VessikLantry.VX_VectorTime", MovingFrame());
  if (!flow.Ready()) return;
  flow.Get().Input("Adjust").Set(2.0);
  flow.Get().Input("Source time").Set(1.5);
  double render = 0.0, reference = 0.0;
  for (auto _ : state) {
    render += flow.Render();
    const auto start = std::chrono::steady_clock::now();
    TwoSamples job{MovingFrame(), MovingFrame()->CopyOfImage(true)};
    RunOnWorkers(kHeight, TwoSamplesRow, &job);
    job.out->Recycle();
    reference += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = render / n * 1e3;
  state.counters["two_samples_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0.0 ? render / reference : 0.0;
  state.counters["workers"] = GetWorkerCount();
}
BENCHMARK(BM_VectorTime_HalfwayPhase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The tracker's steps on a frame and the same frame moved 3 pixels, on this thread.
void BM_Tracking_Steps(benchmark::State& state) {
  static Image* next = VelocityFrame(3, 0.0f, 0.0f);
  KImage reference(MovingFrame(), false), following(next, false);
  double find = 0.0, thin = 0.0, track = 0.0;
  int found = 0, kept = 0, tracked = 0;
  for (auto _ : state) {
    KTracking t(&reference);
    t.margin = t.separation = 0.02f;
    auto start = std::chrono::steady_clock::now();
    t.FindPatterns();
    find += Seconds(start);
    found = t.LocatorCount();
    start = std::chrono::steady_clock::now();
    t.PreFilterPatterns();
    thin += Seconds(start);
    kept = t.LocatorCount();
    start = std::chrono::steady_clock::now();
    t.TrackPatterns(nullptr, &following);
    track += Seconds(start);
    tracked = t.TrackedCount();
  }
  const double n = double(state.iterations());
  state.counters["find_ms"] = find / n * 1e3;
  state.counters["thin_ms"] = thin / n * 1e3;
  state.counters["track_ms"] = track / n * 1e3;
  state.counters["locators"] = found;
  state.counters["kept"] = kept;
  state.counters["tracked"] = tracked;
}
BENCHMARK(BM_Tracking_Steps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Vector Motion on one frame at every time (every patch tracked, standing still): the cost is the
// search and the evaluation of the tracked motion at every grid point.
void MotionAtStep(benchmark::State& state, int step, bool oneWorker) {
  SetAllWorkers();
  TimeFlow flow(state, "VessikLantry.VX_VectorMotion", MovingFrame());
  if (!flow.Ready()) return;
  flow.Get().Input("Under-sample resolution").Set(double(step));
  flow.Get().Input("Edge separation").Set(0.05);
  double render = 0.0;
  for (auto _ : state) {
    if (oneWorker) SetWorkerCount(1);
    render += flow.Render();
    SetAllWorkers();
  }
  state.counters["tool_ms"] = render / double(state.iterations()) * 1e3;
  state.counters["workers"] = oneWorker ? 1 : GetWorkerCount();
}
void BM_VectorMotion_Step1_AllWorkers(benchmark::State& s) { MotionAtStep(s, 1, false); }
void BM_VectorMotion_Step1_OneWorker(benchmark::State& s) { MotionAtStep(s, 1, true); }
void BM_VectorMotion_Step4_AllWorkers(benchmark::State& s) { MotionAtStep(s, 4, false); }
void BM_VectorMotion_Step4_OneWorker(benchmark::State& s) { MotionAtStep(s, 4, true); }
BENCHMARK(BM_VectorMotion_Step1_AllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_VectorMotion_Step1_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_VectorMotion_Step4_AllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_VectorMotion_Step4_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
