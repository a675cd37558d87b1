// The region tools' own work: the region each builds from its inputs and settings, queried
// directly, and the inputs each declares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Effects3D/KEffectRegion3DCube.h"
#include "Effects3D/KEffectRegion3DImage.h"
#include "Effects3D/KEffectRegion3DMerge.h"
#include "Effects3D/KEffectRegion3DModify.h"
#include "Effects3D/KEffectRegion3DNoise.h"
#include "Effects3D/KEffectRegion3DPlane.h"
#include "Effects3D/KEffectRegion3DShape.h"
#include "Effects3D/KEffectRegion3DSphere.h"
#include "Effects3D/KEffectRegion3DTransform.h"
#include "Effects3D/KRegion3D.h"
#include "KMessage.h"
#include "KShapeGroup.h"

namespace {

KTransformation MovedBy(const KVector3& v) {
  KTransformation t;
  t.type = 1;
  t.position3D = v;
  return t;
}

std::unique_ptr<KRegion3D> Sphere(const KVector3& centre, float softness) {
  std::unique_ptr<KRegion3D> r(new KRegion3D(KRT_Sphere));
  r->Set(MovedBy(centre).GetMatrix(), false, KVector3(softness, softness, softness));
  return r;
}

// The labels of the declared inputs, chapters included, in order.
std::vector<std::string> Labels(const KEffect& e) {
  std::vector<std::string> labels;
  for (const KParameter* p = e.FirstParameter(); p; p = p->Next()) labels.push_back(p->label.Get());
  return labels;
}

}  // namespace

// Each tool's parameter list is read from a default-constructed tool, so this checks both the
// labels and their order before any ProcessData call.
TEST(KEffectRegion3DToolsTest, InputsAreDeclaredInOrderWithTheTransformLast) {
  using L = std::vector<std::string>;
  // The inputs shared by the plane, cube and sphere tools; each of those lists starts with its own
  // chapter label. "Transform" appears twice here, as in every tool list below that has it.
  const L primitive = {"Invert", "Softness Lock", "Softness X", "Softness Y", "Softness Z", "Transform", "Transform"};
  // Each effect by its own type: the effect classes are not deleted through a base.
  KEffectRegion3DMerge merge;
  KEffectRegion3DTransform transform;
  KEffectRegion3DModify modify;
  KEffectRegion3DShape shape;
  KEffectRegion3DImage image;
  KEffectRegion3DNoise noise;
  // Labels include chapter entries such as "Region Merge", so the chapter's position among the
  // inputs is checked as well.
  EXPECT_EQ(Labels(merge), (L{"Region 1", "Region 2", "Combine", "Region Merge", "Invert"}));
  EXPECT_EQ(Labels(transform), (L{"Region", "Region Transform", "Invert", "Transform", "Transform"}));
  EXPECT_EQ(Labels(modify),
            (L{"Region", "Region Modify", "Invert", "Brightness", "Contrast", "Edge only", "Use Shape", "Shape"}));
  EXPECT_EQ(Labels(shape), (L{"Shape", "Region Shape", "Invert", "Mapping", "Transform", "Transform"}));
  EXPECT_EQ(Labels(image), (L{"Image", "Region Image", "Channel", "Invert", "Resolution", "Sampling Horizontal",
                              "Sampling Vertical", "Do Interpolation", "Mapping", "Outside", "Transform", "Transform"}));
  EXPECT_EQ(Labels(noise), (L{"Region Noise", "Invert", "Brightness", "Contrast", "Transform", "Transform"}));
  // Only these few defaults are pinned: image channel 4, horizontal sampling 32 and modify
  // contrast 1.
  EXPECT_EQ(image.channel, 4);
  EXPECT_EQ(image.samplingHorizontal, 32);
  EXPECT_EQ(modify.contrast, 1.0f);
  KEffectRegion3DPlane plane;
  // Plane and cube differ only in the leading chapter label, so the same list is reused by
  // overwriting element 0.
  L withChapter = primitive;
  withChapter.insert(withChapter.begin(), "Region Plane");
  EXPECT_EQ(Labels(plane), withChapter);
  KEffectRegion3DCube cube;
  withChapter[0] = "Region Cube";
  EXPECT_EQ(Labels(cube), withChapter);
  KEffectRegion3DSphere sphere;
  // For the sphere, only the softness lock's default and the chapter label are checked here.
  EXPECT_TRUE(sphere.softnessLock);
  EXPECT_EQ(sphere.FirstParameter()->label.Get(), std::string("Region Sphere"));
}

TEST(KEffectRegion3DToolsTest, MergeModesOfTwoHardSpheres) {
  const auto a = Sphere(KVector3(0, 0, 0), 0);
  const auto b = Sphere(KVector3(1.5f, 0, 0), 0);
  // With unit spheres at x = 0 and x = 1.5: -0.5 is 2 from b, so only in a. 0.75 is 0.75 from both
  // centres, so in both. 2.0 is 0.5 from b and 2 from a, so only in b. (0, 3, 0) is outside both.
  const KVector3 onlyA(-0.5f, 0, 0), both(0.75f, 0, 0), onlyB(2.0f, 0, 0), neither(0, 3, 0);
  // The expected IsIn at the four points for each combine value. Per the table, 0 and 2 give the
  // union, 1 keeps only the overlap, 3 keeps a outside b, and 4 keeps points in exactly one
  // sphere.
  struct Case {
    int combine;
    float onlyA, both, onlyB, neither;
  };
  // A combine value past the five modes counts as a union.
  for (const Case& c : {Case{0, 1, 1, 1, 0}, Case{1, 0, 1, 0, 0}, Case{2, 1, 1, 1, 0}, Case{3, 1, 0, 0, 0},
                        Case{4, 1, 0, 1, 0}, Case{7, 1, 1, 1, 0}, Case{-1, 1, 1, 1, 0}}) {
    SCOPED_TRACE(c.combine);
    KEffectRegion3DMerge merge;
    // The tool only borrows the regions, which a and b own. Each iteration uses a fresh tool and
    // clears these pointers again before that tool goes out of scope.
    merge.input = a.get();
    merge.second = b.get();
    merge.combine = c.combine;
    merge.ProcessData();
    ASSERT_NE(merge.output, nullptr);
    EXPECT_EQ(merge.output->GetType(), KRT_Merge);
    EXPECT_EQ(merge.output->IsIn(onlyA), c.onlyA);
    EXPECT_EQ(merge.output->IsIn(both), c.both);
    EXPECT_EQ(merge.output->IsIn(onlyB), c.onlyB);
    EXPECT_EQ(merge.output->IsIn(neither), c.neither);
    merge.input = merge.second = nullptr;
  }
}

TEST(KEffectRegion3DToolsTest, MergeOfOneConnectedRegionCountsTheOtherAsEmpty) {
  const auto a = Sphere(KVector3(0, 0, 0), 0);
  // Here second stays at its default and is not connected.
  for (int combine : {0, 1}) {
    KEffectRegion3DMerge merge;
    merge.input = a.get();
    merge.combine = combine;
    merge.invert = true;
    merge.ProcessData();
    // Union gives the region, intersect nothing; invert flips either.
    EXPECT_EQ(merge.output->IsIn(KVector3(0, 0, 0)), combine == 0 ? 0.0f : 1.0f);
    merge.input = nullptr;
  }
}

TEST(KEffectRegion3DToolsTest, ModifyEdgeOnlyTurnsASoftSphereIntoAShell) {
  // With softness 0.4, the plain sphere is fully in at 0.5, half in at radius 1 and out at 2.
  const auto a = Sphere(KVector3(0, 0, 0), 0.4f);
  KEffectRegion3DModify modify;
  modify.input = a.get();
  // With edge 1, half membership maps to 1 and full or zero membership maps to 0. The point at
  // 0.9, inside the ramp, lands at 0.5.
  modify.edge = 1.0f;
  modify.ProcessData();
  ASSERT_NE(modify.output, nullptr);
  EXPECT_EQ(modify.output->GetType(), KRT_Modify);
  EXPECT_NEAR(modify.output->IsIn(KVector3(1, 0, 0)), 1.0f, 1e-6f);
  EXPECT_NEAR(modify.output->IsIn(KVector3(0, 0.9f, 0)), 0.5f, 1e-5f);
  EXPECT_EQ(modify.output->IsIn(KVector3(0, 0, 0.5f)), 0.0f);
  EXPECT_EQ(modify.output->IsIn(KVector3(2, 0, 0)), 0.0f);
  modify.input = nullptr;
}

TEST(KEffectRegion3DToolsTest, ModifyWithoutUseShapeIgnoresTheCurve) {
  // With softness 1, the plain sphere is half in at radius 1, so brightness 0.25 lifts that point
  // to 0.5 + 0.25 = 0.75. Any curve applied would move it away from that value.
  const auto a = Sphere(KVector3(0, 0, 0), 1.0f);
  KEffectRegion3DModify modify;
  modify.input = a.get();
  modify.brightness = 0.25f;
  // Any table would change the values; with "Use Shape" off the tool must not hand it on.
  modify.shapeCurve = reinterpret_cast<KLookUpTable*>(&modify);
  modify.ProcessData();
  modify.shapeCurve = nullptr;
  EXPECT_NEAR(modify.output->IsIn(KVector3(1, 0, 0)), 0.75f, 1e-6f);
  modify.input = nullptr;
}

TEST(KEffectRegion3DToolsTest, TransformPlacesTheInputAndInvertsAfterPlacement) {
  const auto a = Sphere(KVector3(0, 0, 0), 0);
  KEffectRegion3DTransform t;
  t.input = a.get();
  // The same tool is reused, and each ProcessData rebuilds output from the current fields.
  t.transform = MovedBy(KVector3(3, 0, 0));
  for (bool invert : {false, true}) {
    t.invert = invert;
    t.ProcessData();
    EXPECT_EQ(t.output->GetType(), KRT_Transform);
    EXPECT_EQ(t.output->IsIn(KVector3(3, 0, 0)), invert ? 0.0f : 1.0f);
    EXPECT_EQ(t.output->IsIn(KVector3(0, 0, 0)), invert ? 1.0f : 0.0f);
  }
  // With no input connected, even the moved centre is outside once invert is off.
  t.input = nullptr;
  t.invert = false;
  t.ProcessData();
  EXPECT_EQ(t.output->IsIn(KVector3(3, 0, 0)), 0.0f);
}

TEST(KEffectRegion3DToolsTest, SoftnessLockCopiesXAndHidesYAndZ) {
  KEffectRegion3DSphere sphere;
  // The lock is on by default, so ProcessData overwrites y and z with x.
  sphere.softness = KVector3(0.4f, 0.8f, 0.1f);
  sphere.ProcessData();
  EXPECT_EQ(sphere.softness.y, 0.4f);
  EXPECT_EQ(sphere.softness.z, 0.4f);
  // Half membership at the radius, none at 1.2 (softness 0.4 ramps from 0.8 to 1.2).
  EXPECT_NEAR(sphere.output->IsIn(KVector3(1, 0, 0)), 0.5f, 1e-6f);
  EXPECT_EQ(sphere.output->IsIn(KVector3(1.2f, 0, 0)), 0.0f);

  KEffectRegion3DCube cube;
  // With the lock off, only y is soft. The x face at 1 has softness 0, so it lies outside, while
  // the y face at 1 is half in.
  cube.softnessLock = false;
  cube.softness = KVector3(0, 0.8f, 0);
  cube.ProcessData();
  EXPECT_EQ(cube.softness.y, 0.8f);
  EXPECT_EQ(cube.output->IsIn(KVector3(1, 0, 0)), 0.0f);
  EXPECT_NEAR(cube.output->IsIn(KVector3(0, 1, 0)), 0.5f, 1e-6f);

  // AffectInputs for "SofL" returns one visibility message each for "SofY" and "SofZ", in that
  // order: 0 (hidden) when locked and 1 (shown) when unlocked.
  for (int lock : {0, 1}) {
    KParameterValue value;
    value.number = lock;
    // The caller owns the returned list, which is held in a unique_ptr here.
    std::unique_ptr<KMessageList> messages(sphere.AffectInputs(KId("SofL"), value));
    std::vector<uint32_t> ids;
    for (const KMessage* m = messages->First(); m; m = m->Next()) {
      EXPECT_EQ(m->type, KMT_Visible);
      EXPECT_EQ(m->value.number, lock ? 0 : 1);
      ids.push_back(m->id);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{KId("SofY"), KId("SofZ")}));
  }
  KParameterValue value;
  // Any other id yields an empty list, not a null pointer, since First is called on it directly.
  std::unique_ptr<KMessageList> none(sphere.AffectInputs(KId("SofX"), value));
  EXPECT_EQ(none->First(), nullptr);
}

TEST(KEffectRegion3DToolsTest, DefaultPlaneHoldsEveryPointAtOrAboveZeroZ) {
  KEffectRegion3DPlane plane;
  plane.ProcessData();
  EXPECT_EQ(plane.output->GetType(), KRT_Plane);
  // x and y are ignored. The boundary z = 0 counts as in, and any negative z counts as out.
  for (float z : {0.0f, 0.001f, 5.0f}) EXPECT_EQ(plane.output->IsIn(KVector3(7, -3, z)), 1.0f) << z;
  for (float z : {-0.001f, -5.0f}) EXPECT_EQ(plane.output->IsIn(KVector3(7, -3, z)), 0.0f) << z;
}

TEST(KEffectRegion3DToolsTest, NoiseWithContrastZeroIsHalfEverywhere) {
  KEffectRegion3DNoise noise;
  // Contrast 0 flattens the noise to 0.5 at every point, whatever the position.
  noise.contrast = 0.0f;
  noise.ProcessData();
  EXPECT_EQ(noise.output->GetType(), KRT_Noise);
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(0.3f, 1.7f, -2.2f), KVector3(100, 5, 9)})
    EXPECT_FLOAT_EQ(noise.output->IsIn(p), 0.5f);
  // With brightness 1 and invert together, the sample point reaches 0.
  noise.invert = true;
  noise.brightness = 1.0f;
  noise.ProcessData();
  EXPECT_FLOAT_EQ(noise.output->IsIn(KVector3(0.3f, 1.7f, -2.2f)), 0.0f);
}

TEST(KEffectRegion3DToolsTest, ShapeAndImageWithoutInputContainNothing) {
  KEffectRegion3DShape shape;
  KShapeGroup empty;
  // The group is borrowed and cleared after ProcessData, because empty is declared after shape and
  // is destroyed first at scope end.
  shape.shape = &empty;
  shape.mapping = 9;
  shape.softness = KVector3(1, 1, 1);
  shape.ProcessData();
  shape.shape = nullptr;
  // ProcessData resets softness x to 0 for this empty group, even though 1 was set.
  EXPECT_EQ(shape.softness.x, 0.0f);
  EXPECT_EQ(shape.output->GetType(), KRT_Shape);
  EXPECT_EQ(shape.output->IsIn(KVector3(0, 0, 0)), 0.0f);

  KEffectRegion3DImage image;
  // With no image connected, the region holds nothing, and invert turns that into every point.
  for (bool invert : {false, true}) {
    image.invert = invert;
    image.ProcessData();
    EXPECT_EQ(image.output->GetType(), KRT_Image);
    EXPECT_EQ(image.output->IsIn(KVector3(0, 0, 0)), invert ? 1.0f : 0.0f);
  }
}
