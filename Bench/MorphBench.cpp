// The Morph tool rendered through the document on a 3840 x 2160 frame with all worker threads:
// 50 curved curves of 8 points, 20 subdivisions (7000 warp segments), field warp, under-sampled 4
// and not at all, each beside a same-run multi-threaded copy of the frame. The warp's cost grows
// with the pixels it is asked about, so the two should stand near 16 : 1. One iteration each: a
// full-resolution render asks the warp about every pixel against every segment.
#include <cmath>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// The morph value, made by the plug-in's own parameter type from its saved form.
Parameter* Curves() {
  ScriptVal table = ScriptVal::NewTable();
  ScriptVal& curves = table.FindKey("Controls_Specification");
  for (int i = 0; i < 50; ++i) {
    ScriptVal& curve = curves.FindKey(int64_t(i + 1));
    curve.FindKey("Curved") = ScriptVal(true);
    ScriptVal& points = curve.FindKey("Controls_Morph");
    const double y = (i + 0.5) / 50.0;
    for (int j = 0; j < 8; ++j) {
      ScriptVal& p = points.FindKey(int64_t(j + 1));
      const double x = (j + 0.5) / 8.0;
      p.FindKey("Type") = ScriptVal(1);
      p.FindKey("X0") = ScriptVal(x);
      p.FindKey("Y0") = ScriptVal(y + 0.004 * std::sin(3.0 * x + i));
      p.FindKey("X1") = ScriptVal(x + 0.01 * std::cos(double(i + j)));
      p.FindKey("Y1") = ScriptVal(y + 0.008 * std::sin(double(i * j)));
    }
  }
  const Registry* entry = ClassRegistry.Find(ID("VessikLantry.VX_MorphParameter"));
  return entry ? dynamic_cast<Parameter*>(entry->New(table, TagList())) : nullptr;
}

void Morph(benchmark::State& state, int underSample) {
  ToolOverCopy(state, "VessikLantry.VX_Morph", IntFrame(), [&state, underSample](DovadoTesting::Tool& tool) {
    Parameter* curves = Curves();
    if (!curves) {
      state.SkipWithError("the morph parameter type is not registered");
      return;
    }
    tool.Input("Morph Setup").Set(curves);
    curves->Recycle();
    tool.Input("Curve subdivisions").Set(20.0);
    tool.Input("Warp Type").Set(0.0);
    tool.Input("Under-sample resolution").Set(double(underSample));
  });
}

void BM_Morph_Field_UnderSample4(benchmark::State& state) { Morph(state, 4); }
void BM_Morph_Field_UnderSample1(benchmark::State& state) { Morph(state, 1); }

}  // namespace

BENCHMARK(BM_Morph_Field_UnderSample4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Morph_Field_UnderSample1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
