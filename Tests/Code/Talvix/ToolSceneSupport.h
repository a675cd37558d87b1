#pragma once
// Helpers of the end-to-end tool tests: one tool fed by a source image of either depth, its
// output read as floats whatever the depth, and the same request rendered on eight workers, on
// one, and with multi-threading off.
#include <gtest/gtest.h>

#include <Dovado/Threads.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "../Include/KImageTestSupport.h"
#include "DovadoTesting/Harness.h"

namespace ToolScenes {

using KImageTests::Fx;
using KImageTests::Px;

// Values for inputs by name, set in order: one input may show, hide or change another.
using Settings = std::vector<std::pair<const char*, double>>;

// Colours in 0 to 1 terms by pixel.
using Painter = std::function<Dovado::FltPixel(int, int)>;

// A new image (one reference for the caller); on integer images each code is the one nearest to
// the painted fraction.
inline Dovado::Image* ImageOf(int width, int height, const Painter& paint, bool floatImage) {
  if (floatImage) return DovadoTesting::MakeFloatImage(width, height, paint);
  return DovadoTesting::MakeImage(width, height, [&paint](int x, int y) {
    const Dovado::FltPixel f = paint(x, y);
    return Px(uint32_t(f.R * 65535.0f + 0.5f), uint32_t(f.G * 65535.0f + 0.5f), uint32_t(f.B * 65535.0f + 0.5f),
              uint32_t(f.A * 65535.0f + 0.5f));
  });
}

// The host's worker count is process-wide: put back the usual eight whatever the test does.
struct Workers {
  explicit Workers(int count) { Dovado::SetWorkerCount(count); }
  ~Workers() { Dovado::SetWorkerCount(8); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
};

// One tool fed by a source image, in a document of the image's size.
struct Scene {
  DovadoTesting::Harness harness;
  DovadoTesting::Tool tool;

  // Takes the caller's reference to image over.
  Scene(const char* id, Dovado::Image* image)
      : harness(image->Width, image->Height), tool(harness.CreateTool(id)) {
    const DovadoTesting::Tool source = harness.Source(image);
    image->Recycle();
    harness.Connect(source, "Output", tool, "Image");
  }
  Scene(const char* id, int width, int height, const Painter& paint, bool floatImage)
      : Scene(id, ImageOf(width, height, paint, floatImage)) {}

  DovadoTesting::InputRef In(const char* name) const { return tool.Input(name); }
  void Set(const Settings& settings) const {
    for (const auto& setting : settings) In(setting.first).Set(setting.second);
  }
  bool Visible(const char* input) const { return tool.Input(input)->IsVisible(); }
  // The document caches results by tool, time and render options, not by worker count: a render
  // meant to run afresh on other workers needs a time of its own.
  DovadoTesting::Held Render(int workers = 8, double time = 1.0) {
    const Workers w(workers);
    return harness.Render(tool, "Output", time);
  }
};

// A pixel of either depth as floats; a missing image reads as -1 in every channel, which no
// expected value is near.
inline Dovado::FltPixel At(const DovadoTesting::Held& out, int x, int y) {
  const Dovado::Image* image = out.AsImage();
  if (!image) return Fx(-1, -1, -1, -1);
  if (image->IsFloat()) return DovadoTesting::ReadFltPixel(image, x, y);
  const Dovado::Pixel p = DovadoTesting::ReadPixel(image, x, y);
  return Fx(p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, p.A / 65535.0f);
}

// Every channel of pixel (x, y) within tolerance; a failure names the pixel, as whole images are
// checked in loops.
inline void ExpectPixel(const DovadoTesting::Held& out, int x, int y, const Dovado::FltPixel& expected,
                        float tolerance) {
  const Dovado::FltPixel p = At(out, x, y);
  EXPECT_NEAR(p.R, expected.R, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.G, expected.G, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.B, expected.B, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.A, expected.A, tolerance) << "at " << x << ", " << y;
}

// Red, green and blue only, for results whose alpha is checked apart or not at all.
inline void ExpectColour(const DovadoTesting::Held& out, int x, int y, float r, float g, float b, float tolerance) {
  const Dovado::FltPixel p = At(out, x, y);
  EXPECT_NEAR(p.R, r, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.G, g, tolerance) << "at " << x << ", " << y;
  EXPECT_NEAR(p.B, b, tolerance) << "at " << x << ", " << y;
}

// Renders on eight workers, on one, and with multi-threading off; all three must agree to the
// bit. Hands back the first; multi-threading is on again afterwards.
inline DovadoTesting::Held RenderEveryWay(Scene& scene) {
  DovadoTesting::Held many = scene.Render(8, 1.0);
  const DovadoTesting::Held one = scene.Render(1, 2.0);
  scene.In("Do multi-threading").Set(0.0);
  const DovadoTesting::Held off = scene.Render(8, 3.0);
  scene.In("Do multi-threading").Set(1.0);
  EXPECT_TRUE(many.AsImage() && one.AsImage() && off.AsImage());
  if (many.AsImage() && one.AsImage() && off.AsImage()) {
    EXPECT_EQ(DovadoTesting::CompareImages(many.AsImage(), one.AsImage()), "") << "one worker differs from eight";
    EXPECT_EQ(DovadoTesting::CompareImages(many.AsImage(), off.AsImage()), "") << "multi-threading off differs";
  }
  return many;
}

}  // namespace ToolScenes
