#pragma once
// Helpers of the end-to-end tests of the placement tools: a painter whose colour tells the
// pixel it came from, images standing for a proxy render (scaled down, with the full size in
// their attributes), renders at a proxy factor, and checks that an output pixel shows a given
// input pixel.
#include <gtest/gtest.h>

#include <string>

#include "ToolSceneSupport.h"

namespace PlacementScenes {

using namespace ToolScenes;

// Red and green tell x and y within a block of 64, blue tells the block; alpha opaque. Every
// value is exact on integer images to within half a code.
inline Dovado::FltPixel Coded(int x, int y) {
  return Fx(float(x % 64 + 1) / 65.0f, float(y % 64 + 1) / 65.0f, float(x / 64 + 4 * (y / 64) + 1) / 32.0f, 1.0f);
}

// The largest difference of a value once stored in an integer image.
constexpr float kCode = 1e-5f;

inline const char* DepthName(bool floatImage) { return floatImage ? "float" : "int"; }

// An image of width x height painted by paint, whose attributes say it is a proxy render of an
// image scale times larger.
inline Dovado::Image* ProxyImageOf(int width, int height, int scale, const Painter& paint, bool floatImage) {
  Dovado::Image* image = ImageOf(width, height, paint, floatImage);
  if (scale > 1)
    image->SetAttrsTagList(
        Dovado::TagList{{Dovado::IMG_FullWidth, width * scale}, {Dovado::IMG_FullHeight, height * scale}});
  return image;
}

inline DovadoTesting::Held RenderAtProxy(Scene& scene, int proxy, double time = 1.0) {
  Dovado::RenderOptions options;
  options.Proxy = proxy;
  return scene.harness.Render(scene.tool, "Output", time, options);
}

inline int WidthOf(const DovadoTesting::Held& out) { return out.AsImage() ? out.AsImage()->Width : -1; }
inline int HeightOf(const DovadoTesting::Held& out) { return out.AsImage() ? out.AsImage()->Height : -1; }

// Output pixel (x, y) is the coded input pixel (sx, sy).
inline void ExpectShows(const DovadoTesting::Held& out, int x, int y, int sx, int sy) {
  SCOPED_TRACE("showing " + std::to_string(sx) + ", " + std::to_string(sy));
  ExpectPixel(out, x, y, Coded(sx, sy), kCode);
}

// Every pixel of the output equals the input's at the same place, to the bit unless a tolerance
// is given.
inline void ExpectSameImage(const DovadoTesting::Held& out, const Dovado::Image* input, double tolerance = 0.0) {
  ASSERT_TRUE(out.AsImage());
  EXPECT_EQ(DovadoTesting::CompareImages(out.AsImage(), input, tolerance), "");
}

// The value of a number input as the tool would read it now.
inline double NumberIn(const Scene& scene, const char* input) {
  Dovado::Parameter* p = scene.In(input)->GetValueAt(Dovado::TIME_UNDEFINED);
  const auto* n = dynamic_cast<Dovado::Number*>(p);
  const double v = n ? n->Value : -1e30;
  if (p) p->Recycle();
  return v;
}

}  // namespace PlacementScenes
