// The mesh warp runner, driven pass by pass on the host's workers: the unwarped mesh reproduces
// the image, a uniform shift moves it, filtering 0 copies single pixels, and a row squeezed 2:1
// averages pixel pairs in the box filter. Every driving mode gives the same pixels.
#include <gtest/gtest.h>

#include "KProcessImageMesh.h"
#include "KRunnerTestSupport.h"
#include "KSpecificationMesh.h"
#include "KWarpMesh.h"

using namespace KRunnerTests;

namespace {

KProcessImageData Filtering(const KImage& source, int filtering) {
  KProcessImageData d = SettingsFor(source);
  d.filtering = filtering;
  d.edges = 0;
  return d;
}

void MoveDestinations(KSpecificationMesh& m, float dx, float scaleX) {
  for (int r = 0; r < m.GetRowCount(); ++r)
    for (int c = 0; c < m.GetColCount(); ++c) {
      KVector2& d = m.GetGridItem(c, r)->Destination();
      d.x = d.x * scaleX + dx;
    }
}

}  // namespace

TEST(KProcessImageMeshTest, PassesAndIdentity) {
  auto source = Pattern(40, 24, Depth::Int16);
  KSpecificationMesh mesh(3, 4);
  KWarpMesh warp(&mesh, 1.0f);
  {
    KImage* slot = source->LikeOf(-1, -1, -1.0f, -1.0f);
    KProcessImageData d = Filtering(*source, 0);
    KProcessImageMesh runner(source.get(), &slot, &warp, d);
    EXPECT_EQ(runner.GetStepCount(), 2);
    EXPECT_EQ(runner.GetThreadCount(0), 24);
    EXPECT_EQ(runner.GetThreadCount(1), 40);
    delete slot;
  }
  KVector2 out;
  EXPECT_TRUE(warp.F(out, KVector2(0.3f, 0.6f)));
  EXPECT_EQ(out.x, 0.3f);
  for (const int subdivisions : {0, 4})
    for (const int filtering : {0, 2})
      for (const Mode mode : {Mode::Calling, Mode::OneWorker, Mode::EightWorkers}) {
        mesh.subdivisions = subdivisions;
        auto result = Render<KProcessImageMesh>(warp, source.get(), Filtering(*source, filtering), mode);
        EXPECT_TRUE(SameBits(*result, *source)) << subdivisions << " " << filtering << " " << ModeName(mode);
      }
}

TEST(KProcessImageMeshTest, UniformShiftMovesTheImage) {
  auto source = Pattern(40, 24, Depth::Int16);
  KSpecificationMesh mesh(3, 3);
  mesh.subdivisions = 3;
  MoveDestinations(mesh, 0.25f, 1.0f);  // ten pixels to the right
  KWarpMesh warp(&mesh, 1.0f);
  const auto out = Render<KProcessImageMesh>(warp, source.get(), Filtering(*source, 0), Mode::EightWorkers);
  for (int y = 0; y < 24; ++y)
    for (int x = 10; x < 40; ++x) {
      const Dovado::Pixel o = KImageTests::ReadInt(*out, x, y), s = KImageTests::ReadInt(*source, x - 10, y);
      ASSERT_EQ(o.R, s.R) << x << ", " << y;
      ASSERT_EQ(o.A, s.A) << x << ", " << y;
    }
}

TEST(KProcessImageMeshTest, BoxFilterAveragesARowSqueezedTwoToOne) {
  auto source = Pattern(40, 6, Depth::Int16);
  KSpecificationMesh mesh(2, 2);
  mesh.subdivisions = 2;
  MoveDestinations(mesh, 0.0f, 0.5f);
  KWarpMesh warp(&mesh, 1.0f);
  const auto one = Render<KProcessImageMesh>(warp, source.get(), Filtering(*source, 2), Mode::OneWorker);
  const auto many = Render<KProcessImageMesh>(warp, source.get(), Filtering(*source, 2), Mode::EightWorkers);
  EXPECT_TRUE(SameBits(*one, *many));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 19; ++x) {
      const Dovado::Pixel o = KImageTests::ReadInt(*one, x, y);
      const Dovado::Pixel a = KImageTests::ReadInt(*source, 2 * x, y), b = KImageTests::ReadInt(*source, 2 * x + 1, y);
      ASSERT_EQ(o.R, (a.R + b.R) / 2) << x << ", " << y;
      ASSERT_EQ(o.A, (a.A + b.A) / 2) << x << ", " << y;
    }
}

// A mesh folded on itself or thrown far off neither crashes nor hangs.
TEST(KProcessImageMeshTest, FoldedAndFarMeshesStayBounded) {
  auto source = Pattern(16, 8, Depth::Float32);
  for (const float scale : {-1.0f, 1e9f}) {
    KSpecificationMesh mesh(3, 3);
    MoveDestinations(mesh, 0.0f, scale);
    KWarpMesh warp(&mesh, 1.0f);
    for (const int filtering : {0, 1, 2}) {
      const auto out = Render<KProcessImageMesh>(warp, source.get(), Filtering(*source, filtering), Mode::EightWorkers);
      EXPECT_EQ(out->width, 16);
    }
  }
}

// A destination of another size than the source: the intermediate image takes the destination's
// size, so both passes stay inside it, and every destination pixel is written. A uniform source
// read with repeated borders gives its colour everywhere.
TEST(KProcessImageMeshTest, ADestinationOfAnotherSizeIsFilledWithinBounds) {
  auto source = KImageTests::MakeImage(8, 6, Depth::Int16);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) source->SetPixel(x, y, KImageTests::Px(30000, 20000, 10000, 65535));
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side == 0 ? "larger" : "smaller");
    const int w = side == 0 ? 13 : 5, h = side == 0 ? 10 : 4;
    KImage* destination = source->LikeOf(w, h, -1.0f, -1.0f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) destination->SetPixel(x, y, KImageTests::Px(1, 1, 1, 1));
    KSpecificationMesh mesh(3, 3);
    KWarpMesh warp(&mesh, 1.0f);
    KProcessImageData d = Filtering(*source, 0);
    d.edges = Dovado::EM_Duplicate;
    const auto out = Render<KProcessImageMesh>(warp, source.get(), d, Mode::EightWorkers, destination);
    ASSERT_EQ(out->width, w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Dovado::Pixel o = KImageTests::ReadInt(*out, x, y);
        ASSERT_EQ(o.R, 30000u) << x << ", " << y;
        ASSERT_EQ(o.B, 10000u) << x << ", " << y;
        ASSERT_EQ(o.A, 65535u) << x << ", " << y;
      }
  }
}
