// A chain of region tools copies its region tree at every step. With a curve on every step, the
// chain should cost what the same chain without curves costs: the copies share each curve's
// entries, and a curve input hands out the entries it sampled before. Each measurement runs at
// two lengths beside the same length without curves, so the ratio stays near 1 at both when
// the curves add nothing per copy or per request.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Effects3D/KRegion3D.h"
#include "KLookUpTable.h"

namespace {

using BenchSupport::SideBySide;

// A sphere under length Modify regions, each with the curve (null: none).
std::unique_ptr<KRegion3D> ModifyChain(int length, const KLookUpTable* curve) {
  std::unique_ptr<KRegion3D> region(new KRegion3D(KRT_Sphere));
  for (int i = 0; i < length; ++i) {
    std::unique_ptr<KRegion3D> next(new KRegion3D(KRT_Modify));
    next->SetInputs(region.get(), nullptr, KRM_Union);
    next->SetModify(0.0f, 1.2f, 0.0f, curve);
    region = std::move(next);
  }
  return region;
}

// One copy of a tree of Modify regions with curves beside one of the same tree without.
void BM_RegionTreeCopy(benchmark::State& state) {
  const int length = int(state.range(0));
  KLookUpTable curve(nullptr);
  curve.SetCount(65536);
  for (int i = 0; i < 65536; ++i) curve.table[i] = uint16_t(65535 - i);
  const std::unique_ptr<KRegion3D> curved = ModifyChain(length, &curve);
  const std::unique_ptr<KRegion3D> plain = ModifyChain(length, nullptr);
  SideBySide(
      state,
      [&] {
        std::unique_ptr<KRegion3D> copy(curved->CopyOf());
        benchmark::DoNotOptimize(copy.get());
      },
      [&] {
        std::unique_ptr<KRegion3D> copy(plain->CopyOf());
        benchmark::DoNotOptimize(copy.get());
      });
}

// A sphere and length tools of id after it, in harness; the last tool.
DovadoTesting::Tool ToolChain(DovadoTesting::Harness& harness, const DovadoTesting::Tool& sphere, const char* id,
                              int length, const std::function<void(const DovadoTesting::Tool&)>& setup) {
  DovadoTesting::Tool last = sphere;
  for (int i = 0; i < length; ++i) {
    const DovadoTesting::Tool tool = harness.CreateTool(id);
    if (setup) setup(tool);
    harness.Connect(last, "Output", tool, "Region");
    last = tool;
  }
  return last;
}

// A chain of Region Modify tools with "Use Shape" on, every other one with a curve set and the
// rest with the unset identity, rendered afresh through the host, beside a chain of Region
// Transform tools (no curve input) of the same length.
void BM_RegionModifyChainHost(benchmark::State& state) {
  std::string error;
  if (!BenchSupport::Plugin("Talvix", &error)) {
    state.SkipWithError(("the plug-in did not load: " + error).c_str());
    return;
  }
  Dovado::Journal::Enable(false);
  const int length = int(state.range(0));
  DovadoTesting::Harness harness;
  const Dovado::AutoParam<Dovado::LookUpTable> curve(
      std::vector<Dovado::LookUpTable::ControlPoint>{{0, 0}, {0.3, 0.6}, {1, 0.95}});
  const DovadoTesting::Tool modifySphere = harness.CreateTool("VessikLantry.VX_Region3DSphere");
  int made = 0;
  const DovadoTesting::Tool modifyEnd =
      ToolChain(harness, modifySphere, "VessikLantry.VX_Region3DModify", length, [&](const DovadoTesting::Tool& t) {
        t.Input("Use Shape").Set(1.0);
        if (made++ % 2) t.Input("Shape").Set(curve);
      });
  const DovadoTesting::Tool transformSphere = harness.CreateTool("VessikLantry.VX_Region3DSphere");
  const DovadoTesting::Tool transformEnd =
      ToolChain(harness, transformSphere, "VessikLantry.VX_Region3DTransform", length, nullptr);
  const auto render = [&harness](const DovadoTesting::Tool& first, const DovadoTesting::Tool& last) {
    harness.Doc().Invalidate(first.Get());
    DovadoTesting::Held out = harness.Render(last, "Output", 1.0);
    benchmark::DoNotOptimize(out.Get());
  };
  SideBySide(
      state, [&] { render(modifySphere, modifyEnd); }, [&] { render(transformSphere, transformEnd); });
}

}  // namespace

// Argument: the Modify regions (or tools) after the sphere; 255 makes the largest tree a tool
// may hand on.
BENCHMARK(BM_RegionTreeCopy)->ArgName("length")->Arg(32)->Arg(255)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionModifyChainHost)->ArgName("length")->Arg(32)->Arg(255)->Unit(benchmark::kMillisecond);
