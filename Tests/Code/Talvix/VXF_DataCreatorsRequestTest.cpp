// The data creators through the host: patterns, images (the example swatch as 16-bit PNG and as
// float OpenEXR), regions built here, and the Reuser counters over many renders of a chain.
#include <gtest/gtest.h>

#include <Dovado/Memory.h>

#include <cmath>
#include <string>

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
