// The "Talvix\3D Region" tools through the host: their registry entries, and the regions their
// outputs hand on, queried through the region parameter.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/KRegion3D.h"
#include "Effects3D/KRegion3DParameter.h"
#include "RegistryEntryText.h"
#include "ToolSceneSupport.h"
#include "VXF_ThreadedOperator.h"

using namespace Dovado;
using namespace RegistryText;

namespace {

// Parent, output type, tile, flags and category are the same for all nine tools. A row holds only
// the four texts that differ.
struct RegionEntry {
  const char* className;
  const char* name;
  const char* shortName;
  const char* help;
};

// Each id is built by prefixing "VessikLantry." to the class name.
const RegionEntry kRegionEntries[] = {
    {"VX_Region3DCube", "rCube", "rCub", "Region 3D Cube"},
    {"VX_Region3DImage", "rImage", "rIma", "Region 3D Image"},
    {"VX_Region3DMerge", "rMerge", "rMrg", "Region 3D Merge"},
    {"VX_Region3DModify", "rModify", "rMod", "Region 3D Modify"},
    {"VX_Region3DNoise", "rNoise", "rNoi", "Region 3D Noise"},
    {"VX_Region3DPlane", "rPlane", "rPla", "Region 3D Plane"},
    {"VX_Region3DShape", "rShape", "rSha", "Region 3D Shape"},
    {"VX_Region3DSphere", "rSphere", "rSph", "Region 3D Sphere"},
    {"VX_Region3DTransform", "rTransform", "rXf", "Region 3D Transform"},
};

// The region an output handed on; null when there is none.
const KRegion3D* RegionOf(const DovadoTesting::Held& out) {
  // A held value of another parameter type, or none at all, gives null rather than a bad region.
  const auto* p = dynamic_cast<const KRegion3DParameter*>(out.Get());
  return p ? p->region : nullptr;
}

}  // namespace

// Checks the registry tags of each region tool, then makes and frees one through its factory.
TEST(CatalogueScene3D, RegionToolsAreRegionEntries) {
  for (const RegionEntry& t : kRegionEntries) {
    const std::string id = std::string("VessikLantry.") + t.className;
    SCOPED_TRACE(id);
    const Registry* entry = ClassRegistry.Find(ID(id.c_str()));
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> pairs = Pairs(*entry);
    // Every region entry must carry all of these pairs. The pointer tags are matched by the text
    // PtrPair gives them.
    for (const std::string& pair :
         {TextPair(REG_ClassName, t.className), PtrPair(REG_ParentClassID, "parent VX_ThreadedOperator"),
          IntPair(REG_ClassKind, 3), TextPair(REG_OutputType, "VessikLantry.VX_Region3DParameter"),
          PtrPair(REG_TileColor, "tile 11,187,139,255 / 0,0,0,255"), IntPair(REG_Flag3E, 0),
          TextPair(REG_Category, "Talvix\\3D Region"), TextPair(REG_ShortName, t.shortName),
          TextPair(REG_Name, t.name), TextPair(REG_Help, t.help), IntPair(REG_Flag03, 1), IntPair(REG_Flag17, 1),
          IntPair(REG_Flag19, 1)})
      EXPECT_TRUE(Has(pairs, pair)) << pair;
    EXPECT_EQ(entry->GetParent(), &VX_ThreadedOperator::Reg);
    DovadoDoc doc;
    // The block count is taken after the document exists, so only the tool's own blocks are
    // counted. It must come back to this number once the tool is deleted.
    const int64_t blocks = Reuser::LiveBlocks();
    // The factory takes the entry, an empty script value and a tag list that hands it the
    // document.
    Object* tool = entry->GetFactory()(entry, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
    ASSERT_NE(tool, nullptr);
    delete tool;
    EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  }
}

// A sphere and a cube meet in a merge, and its result is probed first as Combine 3 and then as
// Combine 4.
TEST(CatalogueScene3D, MergeOfTwoSpheresThroughTheHost) {
  DovadoTesting::Harness harness;
  const DovadoTesting::Tool a = harness.CreateTool("VessikLantry.VX_Region3DSphere");
  const DovadoTesting::Tool b = harness.CreateTool("VessikLantry.VX_Region3DCube");
  const DovadoTesting::Tool merge = harness.CreateTool("VessikLantry.VX_Region3DMerge");
  harness.Connect(a, "Output", merge, "Region 1");
  harness.Connect(b, "Output", merge, "Region 2");
  merge.Input("Combine").Set(3.0);  // Subtract: the sphere less the cube
  const DovadoTesting::Held out = harness.Render(merge, "Output", 1.0);
  const KRegion3D* region = RegionOf(out);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->GetType(), KRT_Merge);
  // The origin lies in both the sphere and the cube, so subtracting leaves nothing there.
  EXPECT_EQ(region->IsIn(KVector3(0, 0, 0)), 0.0f);
  // At 1.1 along z the point is past the sphere's radius of 1 and past the cube's edge at 1.
  EXPECT_EQ(region->IsIn(KVector3(0, 0, 1.1f)), 0.0f);
  // A point at 0.9 on each axis is inside the cube but about 1.56 from the centre, which is
  // outside the sphere.
  EXPECT_EQ(region->IsIn(KVector3(0.9f, 0.9f, 0.9f)), 0.0f);
  // Sphere ends at radius 1, the cube at 1 on each axis: nothing of the sphere is outside it.
  merge.Input("Combine").Set(4.0);
  // Each render here uses a time of its own.
  const DovadoTesting::Held exclusive = harness.Render(merge, "Output", 2.0);
  ASSERT_NE(RegionOf(exclusive), nullptr);
  // The point inside only the cube now counts fully, while the origin, shared by both shapes,
  // still gives 0.
  EXPECT_EQ(RegionOf(exclusive)->IsIn(KVector3(0.9f, 0.9f, 0.9f)), 1.0f);
  EXPECT_EQ(RegionOf(exclusive)->IsIn(KVector3(0, 0, 0)), 0.0f);
}

// A chain of Modify tools, half of them with a curve of their own and half with the unset
// identity: rendered again at another time, no curve is sampled again, and the region (whose
// copies hand each curve on along the chain) answers as before.
TEST(CatalogueScene3D, AChainOfModifyToolsSamplesNoCurveTwice) {
  DovadoTesting::Harness harness;
  const DovadoTesting::Tool sphere = harness.CreateTool("VessikLantry.VX_Region3DSphere");
  sphere.Input("Softness X").Set(1.5);
  // The curve rises through (0.3, 0.6) to 0.9 at 1, so every tool that applies it caps the value
  // at 0.9.
  const AutoParam<LookUpTable> curve(std::vector<LookUpTable::ControlPoint>{{0, 0}, {0.3, 0.6}, {1, 0.9}});
  DovadoTesting::Tool last = sphere;
  // Twelve Modify tools; odd i gets the curve, so six carry it and six keep the unset identity.
  for (int i = 0; i < 12; ++i) {
    const DovadoTesting::Tool modify = harness.CreateTool("VessikLantry.VX_Region3DModify");
    modify.Input("Use Shape").Set(1.0);
    if (i % 2) modify.Input("Shape").Set(curve);
    harness.Connect(last, "Output", modify, "Region");
    last = modify;
  }
  const DovadoTesting::Held first = harness.Render(last, "Output", 1.0);
  // The count is taken after the first render, so only samplings made by the second render can
  // change it.
  const int64_t samplings = LookUpTable::SamplingCount();
  // A new time makes the host render the chain again rather than hand back the result at time 1.
  const DovadoTesting::Held again = harness.Render(last, "Output", 2.0);
  EXPECT_EQ(LookUpTable::SamplingCount(), samplings);
  ASSERT_TRUE(RegionOf(first) && RegionOf(again));
  // Thirteen nodes: the sphere and one for each of the twelve Modify tools.
  EXPECT_EQ(RegionOf(again)->NodeCount(), 13);
  // The probes run along x from the centre to 2.0, beyond the sphere's radius.
  for (const float x : {0.0f, 0.3f, 0.5f, 0.7f, 2.0f}) {
    const KVector3 p(x, 0, 0);
    EXPECT_EQ(RegionOf(again)->IsIn(p), RegionOf(first)->IsIn(p)) << x;
  }
  // Every curve applies: the sphere's full centre ends below the curve's top of 0.9.
  const float centre = RegionOf(first)->IsIn(KVector3(0, 0, 0));
  EXPECT_LT(centre, 0.9f);
  // The lower bound requires the chain of curves to still leave most of the centre.
  EXPECT_GT(centre, 0.8f);
}

TEST(CatalogueScene3D, SoftnessLockShowsAndHidesTheYAndZSliders) {
  DovadoTesting::Harness harness;
  const DovadoTesting::Tool sphere = harness.CreateTool("VessikLantry.VX_Region3DSphere");
  sphere.Input("Softness X").Set(0.4);
  sphere.Input("Softness Y").Set(0.8);
  // Both sliders stay visible while the lock is off, whatever their values.
  sphere.Input("Softness Lock").Set(0.0);
  EXPECT_TRUE(sphere.Input("Softness Y")->IsVisible());
  EXPECT_TRUE(sphere.Input("Softness Z")->IsVisible());
  sphere.Input("Softness Lock").Set(1.0);
  EXPECT_FALSE(sphere.Input("Softness Y")->IsVisible());
  EXPECT_FALSE(sphere.Input("Softness Z")->IsVisible());
  // Only the x axis is probed. With Softness X at 0.4, radius 1 reads half, and by 1.2 the value
  // has fallen to 0.
  const DovadoTesting::Held out = harness.Render(sphere, "Output", 1.0);
  ASSERT_NE(RegionOf(out), nullptr);
  EXPECT_NEAR(RegionOf(out)->IsIn(KVector3(1, 0, 0)), 0.5f, 1e-6f);
  EXPECT_EQ(RegionOf(out)->IsIn(KVector3(1.2f, 0, 0)), 0.0f);
}

// A 2 x 2 sampling reads pixels (0, 0), (w/2, 0), (0, h/2), (w/2, h/2); only exactly 0.5 reaches
// the second column and row. Images of 16 bits and of floats alike.
TEST(CatalogueScene3D, ImageRegionSampledTwoByTwo) {
  // The same checks run on a 16-bit image and on a float image.
  for (bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage);
    DovadoTesting::Harness harness(8, 8);
    const auto paint = [](int x, int y) {
      // Each sampled pixel gets its own red, and every other pixel gets 1.0. A read from any pixel
      // outside the four would show as 1.
      const float red = (x == 0 && y == 0) ? 0.2f : (x == 4 && y == 0) ? 0.4f : (x == 0 && y == 4) ? 0.6f
                                                  : (x == 4 && y == 4)   ? 0.8f
                                                                         : 1.0f;
      return Dovado::FltPixel{red, 0, 0, 1};
    };
    Dovado::Image* image = ToolScenes::ImageOf(8, 8, paint, floatImage);
    const DovadoTesting::Tool source = harness.Source(image);
    // This gives back the reference ImageOf handed the caller, once the source tool has the image.
    image->Recycle();
    const DovadoTesting::Tool tool = harness.CreateTool("VessikLantry.VX_Region3DImage");
    harness.Connect(source, "Output", tool, "Image");
    // Channel 0 is red, the only channel painted with distinct values.
    tool.Input("Channel").Set(0.0);
    tool.Input("Sampling Horizontal").Set(2.0);
    tool.Input("Sampling Vertical").Set(2.0);
    const DovadoTesting::Held out = harness.Render(tool, "Output", 1.0);
    const KRegion3D* region = RegionOf(out);
    ASSERT_NE(region, nullptr);
    // All three points fall in the first cell, whatever their z; a z of 7 or -3 still reads pixel
    // (0, 0).
    for (const KVector3& p : {KVector3(-0.5f, -0.5f, 0), KVector3(0.49f, 0.49f, 7), KVector3(0, 0, -3)})
      EXPECT_NEAR(region->IsIn(p), 0.2f, 1e-4f);
    // Exactly 0.5 on x reaches the second column, pixel (4, 0).
    EXPECT_NEAR(region->IsIn(KVector3(0.5f, -0.5f, 0)), 0.4f, 1e-4f);
    EXPECT_NEAR(region->IsIn(KVector3(-0.5f, 0.5f, 0)), 0.6f, 1e-4f);
    EXPECT_NEAR(region->IsIn(KVector3(0.5f, 0.5f, 0)), 0.8f, 1e-4f);
    // At 0.6 the point is past the image's extent, so with the default outside setting the region
    // gives 0.
    EXPECT_EQ(region->IsIn(KVector3(0.6f, 0, 0)), 0.0f);
    // With Outside set to 1, a point far past the image no longer reads 0.
    tool.Input("Outside").Set(1.0);
    const DovadoTesting::Held duplicated = harness.Render(tool, "Output", 2.0);
    ASSERT_NE(RegionOf(duplicated), nullptr);
    // (3, 3) reads 0.8, the red of pixel (4, 4).
    EXPECT_NEAR(RegionOf(duplicated)->IsIn(KVector3(3, 3, 0)), 0.8f, 1e-4f);
  }
}
