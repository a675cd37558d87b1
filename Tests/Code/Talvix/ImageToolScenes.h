#pragma once
// Helpers of the image tool tests: a varied test picture, a scene with a second image connected
// to a numbered input, and a scene whose main input is a sequence of frames for the time tools.
#include <cmath>
#include <string>
#include <vector>

#include <Dovado/Sources.h>

#include "ToolSceneSupport.h"

namespace ImageToolScenes {

using namespace ToolScenes;
using KImageTests::Fx;

// Colour ramps across the frame, an opaque disc in the middle and a soft transparent edge around
// it, so that every tool finds edges, gradients and empty areas.
inline Dovado::FltPixel Picture(int x, int y, int w, int h) {
  const float fx = float(x) / float(w), fy = float(y) / float(h);
  const float dx = fx - 0.5f, dy = fy - 0.5f;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float a = d < 0.25f ? 1.0f : (d < 0.35f ? (0.35f - d) * 10.0f : 0.0f);
  return Fx(fx * a, fy * a, (1.0f - fx) * 0.5f * a, a);
}

inline Painter PictureOf(int w, int h) {
  return [w, h](int x, int y) { return Picture(x, y, w, h); };
}

// A second image into the tool's input of that name.
inline void ConnectImage(Scene& scene, const char* input, Dovado::Image* image) {
  const DovadoTesting::Tool source = scene.harness.Source(image);
  image->Recycle();
  scene.harness.Connect(source, "Output", scene.tool, input);
}

// A time tool fed by a sequence: frame k is frames(k) for k in [first, last], nothing elsewhere.
struct SequenceScene {
  DovadoTesting::Harness harness;
  DovadoTesting::Tool tool;
  DovadoTesting::Tool source;

  SequenceScene(const char* id, int width, int height, int first, int last,
                const std::function<Dovado::Image*(int)>& frames)
      : harness(width, height), tool(harness.CreateTool(id)), source(harness.Source(nullptr)) {
    auto* s = dynamic_cast<Dovado::ImageSource*>(source.Get());
    for (int k = first; k <= last; ++k) {
      Dovado::Image* image = frames(k);
      s->SetFrame(k, image);
      image->Recycle();
    }
    harness.Connect(source, "Output", tool, "Input");
  }
  void Set(const Settings& settings) const {
    for (const auto& setting : settings) tool.Input(setting.first).Set(setting.second);
  }
  DovadoTesting::Held Render(double time, int workers = 8) {
    const Workers w(workers);
    return harness.Render(tool, "Output", time);
  }
};

}  // namespace ImageToolScenes
