// The data tools beside plain loops doing the same work, measured in the same run: the set
// operations on a million-element set of six channels, a five-tool chain through the host, image
// sampling on a 4K float frame and reading a million-row comma-separated file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "KData.h"
#include "KDataRecords.h"
#include "KEffectDataFromImageCreate.h"
#include "KEffectDataLoaderCreate.h"
#include "KEffectDataPatternCreate.h"
#include "KImage.h"
#include "KRandom.h"

namespace {

using BenchSupport::SideBySide;

// One million elements per channel, so each set built by SixChannels holds six million values.
constexpr int kElements = 1000000;

// Six channels: value1, value2 and value3 (Float), position (Vector3), color (Color), index (Integer).
std::unique_ptr<KData> SixChannels() {
  auto data = std::make_unique<KData>(0);
  const char* names[] = {"value1", "value2", "value3"};
  // Each float channel gets a different last argument, 11 + k, so value3 (k = 2) is filled with 13
  // where value1 has 11.
  for (int k = 0; k < 3; ++k) {
    auto* c = new KDataChannel(names[k], KPT_Float, kElements);
    c->SetFloatRandom(0, 1, 11 + k);
    data->AddChannel(c);
  }
  auto* p = new KDataChannel("position", KPT_Point3D, kElements);
  p->SetFloatRandom(-1, 1, 3);
  data->AddChannel(p);
  auto* c = new KDataChannel("color", KPT_Color, kElements);
  c->SetFloatRandom(0, 1, 4);
  data->AddChannel(c);
  auto* n = new KDataChannel("index", KPT_Int, kElements);
  // Fills index with 0, 1, 2, … 999999 through intValues directly, giving every element a
  // distinct, increasing index.
  std::iota(n->intValues.begin(), n->intValues.end(), 0);
  data->AddChannel(n);
  return data;
}

// The reference of a set operation copies the five other channels as the operation does.
std::vector<std::vector<float>> OtherChannels(const KData& data, int selected) {
  // Channels are copied in the order SixChannels added them, so selected 0 skips value1 and any
  // other index skips the channel at that position.
  std::vector<std::vector<float>> copies;
  for (int k = 0; k < int(data.channels.size()); ++k)
    if (k != selected) copies.push_back(data.channels[size_t(k)]->floatValues);
  return copies;
}

void BM_DataSetRandom(benchmark::State& state) {
  const auto data = SixChannels();
  KDataEffectSetRandomData r;
  r.channels = "value1";
  r.seed = 5;
  SideBySide(
      state, [&] { std::unique_ptr<KData> out(KData::SetRandomOf(data.get(), r)); benchmark::DoNotOptimize(out.get()); },
      [&] {
        // The five untouched channels are copied first, then value1 is copied and overwritten,
        // matching the two kinds of work the tool does on its output set.
        auto copies = OtherChannels(*data, 0);
        std::vector<float> v(data->channels[0]->floatValues);
        // Reseeding with 5 on every call, the same seed r holds, makes each iteration draw the
        // same sequence.
        KRandomSeed(5);
        for (float& f : v) f = KRandom(0.0f, 1.0f);
        benchmark::DoNotOptimize(v.data());
        benchmark::DoNotOptimize(copies.data());
      });
}

void BM_DataSort(benchmark::State& state) {
  const auto data = SixChannels();
  KDataEffectSortData r;
  r.channels = "value1";
  SideBySide(
      state, [&] { std::unique_ptr<KData> out(KData::SortOf(data.get(), r)); benchmark::DoNotOptimize(out.get()); },
      [&] {
        auto copies = OtherChannels(*data, 0);
        // Only the copy of value1 is sorted; the other copies keep their original element order.
        std::vector<float> v(data->channels[0]->floatValues);
        std::stable_sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
        benchmark::DoNotOptimize(copies.data());
      });
}

void BM_DataMath(benchmark::State& state) {
  const auto data = SixChannels();
  auto r = std::make_unique<KDataEffectMathData>();
  r->resultName = "result";
  r->valueNames[0] = "value1", r->valueNames[1] = "value2", r->valueNames[2] = "value3";
  SideBySide(
      state, [&] { std::unique_ptr<KData> out(KData::MathOf(data.get(), *r)); benchmark::DoNotOptimize(out.get()); },
      [&] {
        // All six channels are copied here, since the math result is a new channel beside every
        // input.
        auto copies = OtherChannels(*data, -1);
        const std::vector<float>& a = data->channels[0]->floatValues;
        const std::vector<float>& b = data->channels[1]->floatValues;
        const std::vector<float>& c = data->channels[2]->floatValues;
        std::vector<float> out(a.size());
        // Element-wise sum of the three float channels, e.g. 0.2 + 0.3 + 0.4 gives 0.9.
        for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + b[i] + c[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(copies.data());
      });
}

void BM_DataRemap(benchmark::State& state) {
  const auto data = SixChannels();
  KDataEffectRemapData r;
  r.channels = "value1";
  SideBySide(
      state,
      [&] {
        // A fresh copy of r is handed to RemapOf on each call, so every iteration starts from the
        // settings r holds.
        KDataEffectRemapData work = r;
        std::unique_ptr<KData> out(KData::RemapOf(data.get(), work));
        benchmark::DoNotOptimize(out.get());
      },
      [&] {
        auto copies = OtherChannels(*data, 0);
        std::vector<float> v(data->channels[0]->floatValues);
        const float hi = *std::max_element(v.begin(), v.end());
        // A maximum of zero falls back to a scale of 1, so no division by zero; with hi = 0.5 the
        // scale is 2 and 0.25 becomes 0.5.
        const float scale = 1.0f / (hi == 0.0f ? 1.0f : hi);
        for (float& f : v) f = f * scale;
        benchmark::DoNotOptimize(v.data());
        benchmark::DoNotOptimize(copies.data());
      });
}

// Pattern (a 100 x 100 x 10 grid) -> dSet Random -> dMath -> dSort -> dRemap through the host,
// beside the same four operations and the pattern called directly.
void BM_DataChainHost(benchmark::State& state) {
  std::string error;
  // Without the plug-in the host tools cannot be created, so the benchmark is skipped and reports
  // the load error.
  if (!BenchSupport::Plugin("Talvix", &error)) {
    state.SkipWithError(("the plug-in did not load: " + error).c_str());
    return;
  }
  Dovado::Journal::Enable(false);
  DovadoTesting::Harness harness;
  const DovadoTesting::Tool make = harness.CreateTool("VessikLantry.VX_DataPatternCreate");
  make.Input("GridNumberZ").Set(10.0);
  // 100 x 100 x 10 grid points make a set of 100,000 elements.
  make.Input("GridNumberX").Set(100.0);
  make.Input("GridNumberY").Set(100.0);
  const char* ids[] = {"VessikLantry.VX_DataSetRandom", "VessikLantry.VX_DataMath", "VessikLantry.VX_DataSort",
                       "VessikLantry.VX_DataRemap"};
  DovadoTesting::Tool last = make;
  std::vector<DovadoTesting::Tool> chain;
  // Each new tool's Data input is wired to the previous tool's Output, so after the loop last is
  // the Remap tool at the end of the chain.
  for (const char* id : ids) {
    chain.push_back(harness.CreateTool(id));
    harness.Connect(last, "Output", chain.back(), "Data");
    last = chain.back();
  }
  chain[0].Input("ChannelName").Set("index");
  chain[1].Input("ChannelNameValue1").Set("index");
  // indexx is one of the channels the pattern tool writes, matching pattern.index1Name below.
  chain[1].Input("ChannelNameValue2").Set("indexx");
  chain[2].Input("ChannelName").Set("result");
  chain[3].Input("ChannelName").Set("result");
  KDataEffectPatternCreateData pattern;
  // These settings mirror the host tool inputs above, so the direct path builds the same
  // 100,000-element set.
  pattern.gridNumber[0] = pattern.gridNumber[1] = 100, pattern.gridNumber[2] = 10;
  pattern.positionName = "position", pattern.rotationName = "rotation", pattern.scaleName = "scale";
  pattern.indexName = "index", pattern.index1Name = "indexx", pattern.index2Name = "indexy",
  pattern.index3Name = "indexz";
  KDataEffectSetRandomData random;
  random.channels = "index";
  auto math = std::make_unique<KDataEffectMathData>();
  math->resultName = "result", math->valueNames[0] = "index", math->valueNames[1] = "indexx";
  KDataEffectSortData sort;
  sort.channels = "result";
  KDataEffectRemapData remap;
  remap.channels = "result";
  SideBySide(
      state,
      [&] {
        // Marks the pattern tool invalid before each render, so the whole chain is rendered again
        // rather than reused from the previous iteration.
        harness.Doc().Invalidate(make.Get());
        DovadoTesting::Held out = harness.Render(last, "Output", 1.0);
        benchmark::DoNotOptimize(out.Get());
      },
      [&] {
        std::string e;
        // The direct path runs the same five steps in order, each reading the set made by the step
        // before it.
        std::unique_ptr<KData> a(KEffectDataPatternCreate::PatternCreate(pattern, e));
        std::unique_ptr<KData> b(KData::SetRandomOf(a.get(), random));
        std::unique_ptr<KData> c(KData::MathOf(b.get(), *math));
        std::unique_ptr<KData> d(KData::SortOf(c.get(), sort));
        KDataEffectRemapData work = remap;
        std::unique_ptr<KData> f(KData::RemapOf(d.get(), work));
        benchmark::DoNotOptimize(f.get());
      });
}

// 400 x 400 samples of a 3840 x 2160 float frame beside a raw loop reading the same pixels.
void BM_DataFromImage(benchmark::State& state) {
  Dovado::Image* frame = BenchSupport::FloatFrame();
  KImage image(frame, false);
  KDataEffectFromImageCreateData r;
  r.image = &image;
  // 400 x 400 gives 160,000 sampled elements.
  r.numberX = r.numberY = 400;
  r.positionName = "position", r.colorName = "color";
  SideBySide(
      state,
      [&] {
        KData out(0);
        KEffectDataFromImageCreate::FromImageCreate(out, r);
        benchmark::DoNotOptimize(out.channels.data());
      },
      [&] {
        // Three floats of position and four of colour per sample, 480,000 and 640,000 floats in
        // all.
        std::vector<float> position(400 * 400 * 3), colour(400 * 400 * 4);
        for (int ix = 0; ix < 400; ++ix)
          for (int iy = 0; iy < 400; ++iy) {
            Dovado::FltPixel p;
            // Elements run x-major: e = ix * 400 + iy, so (1, 2) is element 402.
            const int e = ix * 400 + iy;
            // Each sample reads the pixel under its cell centre: ix = 0 maps to 0.5 / 400 * 3840 =
            // 4.8, pixel 4; iy = 399 maps to 2157.3, pixel 2157.
            frame->GetPixel(int((ix + 0.5f) / 400 * 3840), int((iy + 0.5f) / 400 * 2160), p);
            // Positions are the same cell centres in the range 0 to 1.
            position[size_t(e) * 3] = (ix + 0.5f) / 400;
            position[size_t(e) * 3 + 1] = (iy + 0.5f) / 400;
            float* c = &colour[size_t(e) * 4];
            c[0] = p.R, c[1] = p.G, c[2] = p.B, c[3] = p.A;
          }
        benchmark::DoNotOptimize(position.data());
        benchmark::DoNotOptimize(colour.data());
      });
}

// A million rows of "name,number,number,number" read by column, beside strtof over the same bytes.
void BM_DataLoaderCsv(benchmark::State& state) {
  std::string bytes = "name,a,b,c\n";
  // Row i = 5 reads "r5,1.250000,1.5,5"; the header line is "name,a,b,c".
  for (int i = 0; i < 1000000; ++i) bytes += "r" + std::to_string(i % 97) + "," + std::to_string(i * 0.25) + ",1.5," + std::to_string(i % 1000) + "\n";
  const std::string path = "/tmp/talvix-bench-rows.csv";
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the loader first reads it.
  std::ofstream(path, std::ios::binary) << bytes;
  KEffectDataLoaderCreate loader;
  // path lives until the function returns, so the pointer stays valid through every timed call.
  loader.fileName = path.c_str();
  loader.direction = KEffectDataLoaderCreate::kByColumn;
  SideBySide(
      state,
      [&] {
        std::unique_ptr<KData> out(loader.FData());
        benchmark::DoNotOptimize(out.get());
      },
      [&] {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> columns[3];
        const char* p = text.c_str();
        // Skips the header line.
        p = std::strchr(p, '\n') + 1;
        while (*p) {
          // Skips the name field; the three numbers follow it.
          p = std::strchr(p, ',') + 1;
          for (int k = 0; k < 3; ++k) {
            char* end = nullptr;
            columns[k].push_back(std::strtof(p, &end));
            // end + 1 steps over the comma or newline after each number; after the last row p
            // reaches the terminating zero and the loop ends.
            p = end + 1;
          }
        }
        benchmark::DoNotOptimize(columns[0].data());
      });
  // The file is deleted only after all iterations of both sides have read it.
  std::remove(path.c_str());
}

}  // namespace

// Fixed iteration counts bound the run time, since each iteration handles a million-element set.
BENCHMARK(BM_DataSetRandom)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DataSort)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DataMath)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DataRemap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DataChainHost)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DataFromImage)->Unit(benchmark::kMillisecond)->Iterations(5);
// The loader runs only three times because writing and parsing the million-row file dominates.
BENCHMARK(BM_DataLoaderCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
