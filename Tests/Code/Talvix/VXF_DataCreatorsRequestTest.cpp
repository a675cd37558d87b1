// The data creators through the host: patterns, images (the example swatch as 16-bit PNG and as
// float OpenEXR), regions built here, and the Reuser counters over many renders of a chain.
#include <gtest/gtest.h>

#include <Dovado/Memory.h>

#include <cmath>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/KRegion3D.h"
#include "Effects3D/KRegion3DParameter.h"
#include "ImageFile.h"
#include "KDataParameter.h"
#include "KEffectDataPatternCreate.h"

namespace {

using DovadoTesting::Harness;
using DovadoTesting::Held;
using DovadoTesting::Tool;

const KData* DataOf(const Held& held) {
  const auto* p = dynamic_cast<KDataParameter*>(held.Get());
  return p ? p->data : nullptr;
}

TEST(VXF_DataCreatorsRequest, PatternGridAndRings) {
  KDataEffectPatternCreateData r;
  r.positionName = "position", r.indexName = "index", r.index1Name = "indexx";
  std::string error;
  std::unique_ptr<KData> grid(KEffectDataPatternCreate::PatternCreate(r, error));
  ASSERT_EQ(grid->channels.size(), 3u);
  EXPECT_EQ(grid->channels[0]->count, 100);
  EXPECT_FLOAT_EQ(grid->channels[0]->floatValues[0], -0.5f);
  EXPECT_FLOAT_EQ(grid->channels[0]->floatValues[99 * 3 + 1], 0.5f);

  r.type = KDataEffectPatternCreateData::kRing;
  r.ringSegmentMin = r.ringSegmentMax = -6.2831853f;
  r.ringStartMin = r.ringStartMax = 0.5f;
  std::unique_ptr<KData> rings(KEffectDataPatternCreate::PatternCreate(r, error));
  ASSERT_EQ(rings->channels[0]->count, 24);
  EXPECT_EQ(rings->channels[2]->intValues[8], 1);
  // The first item of a ring lies at the start angle.
  EXPECT_NEAR(std::atan2(rings->channels[0]->floatValues[1], rings->channels[0]->floatValues[0]), 0.5f, 1e-5f);

  // A distance or angle of 0 gives rings without items; a tiny one fails the step.
  r.ringCountType = KDataEffectPatternCreateData::kByDistance;
  r.ringDistanceMin = r.ringDistanceMax = 0.0f;
  std::unique_ptr<KData> none(KEffectDataPatternCreate::PatternCreate(r, error));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->channels[0]->count, 0);
  r.ringDistanceMin = r.ringDistanceMax = 1e-12f;
  EXPECT_EQ(KEffectDataPatternCreate::PatternCreate(r, error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(VXF_DataCreatorsRequest, FromImageAgreesOnPngAndExr) {
  const std::string folder = std::string(TALVIX_SOURCE_DIR) + "/Examples/images/";
  std::string text[2];
  const char* files[2] = {"swatch.png", "swatch.exr"};
  std::vector<float> colours[2];
  for (int k = 0; k < 2; ++k) {
    std::string error;
    Dovado::Image* image = Dovado::ReadImageFile(folder + files[k], error);
    ASSERT_NE(image, nullptr) << error;
    Harness harness(image->Width, image->Height);
    const Tool source = harness.Source(image);
    image->Recycle();
    const Tool tool = harness.CreateTool("VessikLantry.VX_DataCFromImageCreate");
    tool.Input("NumberX").Set(4.0);
    tool.Input("NumberY").Set(3.0);
    harness.Connect(source, "Output", tool, "Image");
    const Held out = harness.Render(tool, "Output", 1.0);
    const KData* d = DataOf(out);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->channels.size(), 2u);
    EXPECT_EQ(d->channels[0]->count, 12);
    colours[k] = d->channels[1]->floatValues;
  }
  ASSERT_EQ(colours[0].size(), colours[1].size());
  for (size_t i = 0; i < colours[0].size(); ++i) EXPECT_NEAR(colours[0][i], colours[1][i], 1.0 / 65535) << i;
}

// The chart (192 x 108, a different colour in every square) sampled on a 5 x 3 grid: elements
// run column by column, element ix x 3 + iy at u = (ix + 0.5) / 5 and v = (iy + 0.5) / 3, the
// pixel at column u x 192 and row v x 108 truncated; the positions in each of the three types.
TEST(VXF_DataCreatorsRequest, FromImageSamplesTheChartColumnByColumn) {
  std::string error;
  Dovado::Image* image = Dovado::ReadImageFile(std::string(TALVIX_SOURCE_DIR) + "/Examples/images/chart.png", error);
  ASSERT_NE(image, nullptr) << error;
  ASSERT_EQ(image->Width, 192);
  ASSERT_EQ(image->Height, 108);
  const int nx = 5, ny = 3;
  // The pixels that the samples must take, read here straight from the file's image.
  std::vector<Dovado::FltPixel> expected;
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy) {
      Dovado::FltPixel p;
      image->GetPixel(int((ix + 0.5) / nx * 192.0), int((iy + 0.5) / ny * 108.0), p);
      expected.push_back(p);
    }
  // The grid must land on different colours, or the order could not show.
  EXPECT_NE(expected[1].R, expected[3].R);
  EXPECT_NE(expected[1].G, expected[3].G);
  const struct {
    int type;
    double x0, xScale, yScale;  // position = (x0 + u xScale, y0 + v yScale, 0)
    double y0;
  } types[] = {
      {0, -0.5, 1.0, 108.0 / 192.0, -0.5 * 108.0 / 192.0},  // Correct Aspect: (u - 0.5, (v - 0.5) / a)
      {1, 0.0, 1.0, 1.0, 0.0},                              // Normalized: (u, v)
      {2, 0.0, 192.0, 108.0, 0.0},                          // In Pixels: (u w, v h)
  };
  for (const auto& t : types) {
    Harness harness(image->Width, image->Height);
    const Tool source = harness.Source(image);
    const Tool tool = harness.CreateTool("VessikLantry.VX_DataCFromImageCreate");
    tool.Input("NumberX").Set(double(nx));
    tool.Input("NumberY").Set(double(ny));
    tool.Input("PositionTypeExport").Set(double(t.type));
    tool.Input("ChannelValueEnable4").Set(1.0);
    tool.Input("NumbersMinimum4").Set(0.25);
    tool.Input("NumbersMaximum4").Set(0.75);
    harness.Connect(source, "Output", tool, "Image");
    const Held out = harness.Render(tool, "Output", 1.0);
    const KData* d = DataOf(out);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->channels.size(), 3u) << "position, colour and luminance";
    const std::vector<float>& position = d->channels[0]->floatValues;
    const std::vector<float>& colour = d->channels[1]->floatValues;
    const std::vector<float>& value = d->channels[2]->floatValues;
    ASSERT_EQ(position.size(), size_t(3 * nx * ny));
    ASSERT_EQ(colour.size(), size_t(4 * nx * ny));
    ASSERT_EQ(value.size(), size_t(nx * ny));
    for (int ix = 0; ix < nx; ++ix)
      for (int iy = 0; iy < ny; ++iy) {
        const size_t e = size_t(ix * ny + iy);
        const double u = (ix + 0.5) / nx, v = (iy + 0.5) / ny;
        EXPECT_NEAR(position[3 * e], t.x0 + u * t.xScale, 1e-4) << "type " << t.type << " element " << e;
        EXPECT_NEAR(position[3 * e + 1], t.y0 + v * t.yScale, 1e-4) << "type " << t.type << " element " << e;
        EXPECT_EQ(position[3 * e + 2], 0.0f);
        const Dovado::FltPixel& p = expected[e];
        EXPECT_NEAR(colour[4 * e], p.R, 1e-6) << "element " << e;
        EXPECT_NEAR(colour[4 * e + 1], p.G, 1e-6) << "element " << e;
        EXPECT_NEAR(colour[4 * e + 2], p.B, 1e-6) << "element " << e;
        EXPECT_NEAR(colour[4 * e + 3], p.A, 1e-6) << "element " << e;
        const double luminance = 0.299 * p.R + 0.587 * p.G + 0.114 * p.B;
        EXPECT_NEAR(value[e], 0.25 + 0.5 * luminance, 1e-5) << "element " << e;
      }
  }
  image->Recycle();
}

// The analyzer is the pack creator under another class: the same image gives the same items.
TEST(VXF_DataCreatorsRequest, PackAndAnalyzerListTheSameItems) {
  std::string dumps[2];
  const char* ids[2] = {"VessikLantry.VX_DataCFromImagePackCreate", "VessikLantry.VX_DataCFromImageHistogramkCreate"};
  for (int k = 0; k < 2; ++k) {
    Harness harness(48, 32);
    Dovado::Image* image = DovadoTesting::MakeImage(48, 32, [](int x, int) {
      Dovado::Pixel p;
      p.R = 65535, p.G = 30000, p.A = x < 24 ? 65535u : 0u;
      return p;
    });
    const Tool source = harness.Source(image);
    image->Recycle();
    const Tool tool = harness.CreateTool(ids[k]);
    const Held empty = harness.Render(tool, "Output", 1.0);
    EXPECT_TRUE(DataOf(empty)->channels.empty()) << "no image, no channels";
    harness.Connect(source, "Output", tool, "Image");
    const Held out = harness.Render(tool, "Output", 2.0);
    const KData* d = DataOf(out);
    ASSERT_EQ(d->channels.size(), 3u);
    EXPECT_GT(d->channels[0]->count, 0);
    for (const KDataChannel* c : d->channels)
      for (const float f : c->floatValues) dumps[k] += std::to_string(f) + " ";
    // Items lie on the opaque left half: x below the frame's centre.
    for (int i = 0; i < d->channels[0]->count; ++i) EXPECT_LT(d->channels[0]->floatValues[size_t(i) * 3], 0.01f);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(VXF_DataCreatorsRequest, FromRegionWithRegionsBuiltHere) {
  Harness harness;
  const Tool make = harness.CreateTool("VessikLantry.VX_DataChannelsCreate");
  make.Input("CountFromInput").Set(0.0);
  make.Input("Count").Set(2.0);
  make.Input("ChannelVector3Enable0").Set(1.0);
  const Tool place = harness.CreateTool("VessikLantry.VX_DataSetRamp");
  place.Input("ChannelName").Set("position");
  harness.Connect(make, "Output", place, "Data");
  const Tool tool = harness.CreateTool("VessikLantry.VX_DataCFromRegion3DCreate");
  harness.Connect(place, "Output", tool, "Data");

  // Without a region the input passes unchanged.
  const Held plain = harness.Render(tool, "Output", 1.0);
  ASSERT_EQ(DataOf(plain)->channels.size(), 1u);

  // A sphere at the origin: the ramp puts element 0 at (0, 0, 0), inside, and element 1 at
  // (1, 1, 1), outside the unit ball.
  auto* sphere = new KRegion3D(KRT_Sphere);
  sphere->Set(KMatrix4(), false, KVector3(0, 0, 0));
  auto* value = new KRegion3DParameter(sphere, false);
  tool.Input("Region").Set(value);
  value->Recycle();
  tool.Input("ValueOutsideRegion").Set(0.25);
  const Held out = harness.Render(tool, "Output", 2.0);
  const KData* d = DataOf(out);
  ASSERT_EQ(d->channels.size(), 2u);
  EXPECT_EQ(d->channels[1]->name.str(), "value");
  EXPECT_FLOAT_EQ(d->channels[1]->floatValues[0], 1.0f);
  EXPECT_FLOAT_EQ(d->channels[1]->floatValues[1], 0.25f);
}

TEST(VXF_DataCreatorsRequest, ManyRendersLeaveTheReuserAtBaseline) {
  Harness harness;
  const Tool make = harness.CreateTool("VessikLantry.VX_DataPatternCreate");
  const Tool random = harness.CreateTool("VessikLantry.VX_DataSetRandom");
  const Tool sort = harness.CreateTool("VessikLantry.VX_DataSort");
  harness.Connect(make, "Output", random, "Data");
  harness.Connect(random, "Output", sort, "Data");
  harness.Doc().ClearCache();
  const int64_t blocks = Dovado::Reuser::LiveBlocks();
  const int64_t bytes = Dovado::Reuser::LiveBytes();
  for (int i = 1; i <= 100; ++i) {
    const Held out = harness.Render(sort, "Output", double(i));
    ASSERT_NE(DataOf(out), nullptr);
  }
  harness.Doc().ClearCache();
  EXPECT_EQ(Dovado::Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Dovado::Reuser::LiveBytes(), bytes);
}

}  // namespace
