// The viewer drawing back end, drawn offscreen: the pixel mapping, the colour table, squares,
// rectangles, the frame and the marker, in rendered pixels.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "DovadoTesting/Harness.h"
#include "DovadoTesting/Viewer.h"
#include "DrawHost_OpenGL.h"

using namespace DovadoTesting;

namespace {

// The lit pixels of a drawing (alpha above 0).
std::set<std::pair<int, int>> Lit(const Held& image) {
  // The whole set is compared, so any stray lit pixel fails a test as surely as a missing one.
  std::set<std::pair<int, int>> lit;
  const Dovado::Image* i = image.AsImage();
  for (int y = 0; y < i->Height; ++y)
    for (int x = 0; x < i->Width; ++x)
      if (ReadPixel(i, x, y).A > 0) lit.insert({x, y});
  return lit;
}

// Only the origin and scale are set; the rest of the info stays as default-constructed.
Dovado::PreviewInfo InfoOf(double originX, double originY, double scaleX, double scaleY) {
  Dovado::PreviewInfo info;
  info.OriginX = originX;
  info.OriginY = originY;
  info.ScaleX = scaleX;
  info.ScaleY = scaleY;
  return info;
}

}  // namespace

// The size is scale + 1 = 513. Map adds the origin to the scaled unit and truncates: 100 + 0.5 *
// 512 = 356, and 100 + 0.9999 * 512 = 611.95 gives 611. For y, 20 + 0.5 * 256 = 148.
TEST(DrawHost_OpenGL, MapsImageUnitsToTruncatedPixels) {
  Dovado::PreviewInfo info = InfoOf(100.0, 20.0, 512.0, 256.0);
  const DrawHost_OpenGL host(&info);
  EXPECT_EQ(host.size.x, 513.0f);
  EXPECT_EQ(host.Map(KVector3(0.5f, 0.0f, 0.0f)).x, 356.0f);
  EXPECT_EQ(host.Map(KVector3(0.9999f, 0.0f, 0.0f)).x, 611.0f);
  EXPECT_EQ(host.Map(KVector3(0.0f, 0.5f, 0.0f)).y, 148.0f);
}

// Size 2 draws a 5 by 5 outline, from 8 to 12 around pixel (10, 20). That is 16 pixels with an
// unlit inside. Colour 3 reads as opaque red.
TEST(DrawHost_OpenGL, SquaresLightExactlyTheirOutline) {
  Dovado::PreviewInfo info = InfoOf(0.0, 0.0, 100.0, 100.0);
  const Held drawn(DrawOffscreen(32, 32, [&info] {
    DrawHost_OpenGL host(&info);
    host.SetColor(3);
    host.Square(KVector2(0.1f, 0.2f), 2);  // pixel (10, 20)
  }));
  std::set<std::pair<int, int>> expected;
  for (int i = 8; i <= 12; ++i) {
    expected.insert({i, 18});
    expected.insert({i, 22});
    expected.insert({8, i + 10});
    expected.insert({12, i + 10});
  }
  EXPECT_EQ(Lit(drawn), expected);
  const Dovado::Pixel p = ReadPixel(drawn.AsImage(), 8, 18);
  EXPECT_EQ(p.R, 65535u);
  EXPECT_EQ(p.G, 0u);
  EXPECT_EQ(p.A, 65535u);
}

// 15 and -1 are ignored, so the line keeps colour 10. Its blue and alpha are the 8-bit 128 widened
// to 16 bits (times 257). At scale 10 the line runs along row 5 through pixel (5, 5).
TEST(DrawHost_OpenGL, ColoursOutsideTheTableKeepThePresentOne) {
  Dovado::PreviewInfo info = InfoOf(0.0, 0.0, 10.0, 10.0);
  const Held drawn(DrawOffscreen(16, 16, [&info] {
    DrawHost_OpenGL host(&info);
    host.SetColor(10);
    host.SetColor(15);
    host.SetColor(-1);
    KVector2 end(0.8f, 0.5f);
    host.Line(KVector2(0.2f, 0.5f), end);
  }));
  const Dovado::Pixel p = ReadPixel(drawn.AsImage(), 5, 5);
  EXPECT_EQ(p.R, 0u);
  EXPECT_EQ(p.G, 65535u);
  EXPECT_EQ(p.B, 128u * 257u);
  EXPECT_EQ(p.A, 128u * 257u);
}

// Origin 6 and scale 10 put the unit square on pixels 6 to 16. The pen must end back at the
// rectangle's start.
TEST(DrawHost_OpenGL, RectangleEndsWhereItStartedAndTheFrameLiesOutside) {
  Dovado::PreviewInfo info = InfoOf(6.0, 6.0, 10.0, 10.0);
  const Held rect(DrawOffscreen(24, 24, [&info] {
    DrawHost_OpenGL host(&info);
    host.SetColor(0);
    host.Rectangle(KVector2(0.0f, 0.0f), KVector2(1.0f, 1.0f));
    EXPECT_EQ(host.pen.x, 6.0f);
    EXPECT_EQ(host.pen.y, 6.0f);
  }));
  // The far corner's pixel is the rasteriser's to light or not.
  for (int i = 6; i < 16; ++i) {
    EXPECT_EQ(Lit(rect).count({i, 6}), 1u) << i;
    EXPECT_EQ(Lit(rect).count({16, i}), 1u) << i;
  }
  const Held frame(DrawOffscreen(24, 24, [&info] {
    DrawHost_OpenGL host(&info);
    host.SetColor(0);
    host.FrameBorder(5);
  }));
  // A border of 5 lights pixels 5 outside the square, at 1 and 21. The square's own corner (6, 6)
  // stays dark.
  const auto lit = Lit(frame);
  EXPECT_EQ(lit.count({1, 1}), 1u);
  EXPECT_EQ(lit.count({21, 12}), 1u);
  EXPECT_EQ(lit.count({12, 21}), 1u);
  EXPECT_EQ(lit.count({6, 6}), 0u);
  // The marker points along its direction: lit right of the point, not left of it.
  const Held marker(DrawOffscreen(24, 24, [&info] {
    DrawHost_OpenGL host(&info);
    host.SetColor(0);
    host.Triangle(KVector2(0.5f, 0.5f), KVector2(1.0f, 0.0f));
  }));
  // The marker sits at pixel (11, 11) and points along +x, so (15, 11) is lit and (7, 11) is not.
  const auto m = Lit(marker);
  EXPECT_EQ(m.count({15, 11}), 1u);
  EXPECT_EQ(m.count({7, 11}), 0u);
}
