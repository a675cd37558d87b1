#include "Effects3D/KEffectRegion3D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Effects3D/KEffectRegion3DCreate.h"
#include "Effects3D/KRegion3D.h"

namespace {

// A unit sphere, placed (as every region tool does) with its own transform when it has one,
// or left at the identity for the base to place.
class Ball : public KEffectRegion3DCreate {
 public:
  explicit Ball(bool withTransform, bool selfPlaced = true) : placesItself(selfPlaced) {
    if (withTransform) ParametersAddTransform();
  }
  const bool placesItself;
  int built = 0;
  KRegion3D* FRegion3D() override {
    ++built;
    auto* r = new KRegion3D(KRT_Sphere);
    r->Set(transformEnabled && placesItself ? transform.GetMatrix() : KMatrix4(), invert, softness);
    return r;
  }
};

// Combines its input with nothing, as a tool without a "Transform" input does.
class Pass : public KEffectRegion3D {
 public:
  KRegion3D* FRegion3D() override {
    auto* r = new KRegion3D(KRT_Transform);
    r->SetInputs(input, nullptr, KRM_Union);
    return r;
  }
};

KTransformation MovedBy(const KVector3& v) {
  KTransformation t;
  t.type = 1;
  t.position3D = v;
  return t;
}

}  // namespace

TEST(KEffectRegion3DTest, BothBasesAreRegionKindsWithOneRegionOutput) {
  KEffectRegion3D base;
  Ball create(false);
  for (KEffectRegion3D* e : {&base, static_cast<KEffectRegion3D*>(&create)}) {
    EXPECT_EQ(e->ProcessType(), 17);
    EXPECT_EQ(e->OutputCount(KPT_None), 1);
    EXPECT_EQ(e->OutputCount(KPT_Region3D), 1);
    const KOutput* o = e->FirstOutput();
    EXPECT_EQ(std::string(o->name.Get()), "Output");
    EXPECT_EQ(o->id, KId("PR3D"));
    EXPECT_EQ(o->flags, 1u);
    EXPECT_EQ(o->target, static_cast<void*>(&e->output));
    EXPECT_EQ(e->ParameterCount(), 0);
    EXPECT_FALSE(e->transformEnabled);
    EXPECT_EQ(e->input, nullptr);
    EXPECT_EQ(e->output, nullptr);
    EXPECT_FALSE(e->invert);
    EXPECT_FALSE(e->softnessLock);
    KParameterValue value;
    std::unique_ptr<KMessageList> messages(e->AffectInputs(0, value));
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->first, nullptr);
  }
}

TEST(KEffectRegion3DTest, TransformInputIsAChapterAndATransformationDefaultingToTheCurrentValue) {
  Ball e(false);
  e.transform = MovedBy(KVector3(1, 2, 3));
  e.ParametersAddTransform();
  EXPECT_TRUE(e.transformEnabled);
  ASSERT_EQ(e.ParameterCount(), 2);
  const KParameter* chapter = e.FirstParameter();
  EXPECT_EQ(chapter->control, KCT_Chapter);
  EXPECT_EQ(std::string(chapter->label.Get()), "Transform");
  const KParameter* t = chapter->Next();
  EXPECT_EQ(std::string(t->label.Get()), "Transform");
  EXPECT_EQ(t->Id(), KId("PeCT"));
  EXPECT_EQ(t->flags, 0x4u);
  EXPECT_EQ(t->type, KPT_Transformation);
  EXPECT_EQ(t->transformationType, KTT_AllToo);
  EXPECT_EQ(t->target, static_cast<void*>(&e.transform));
  EXPECT_EQ(t->defaultTransformation.position3D.z, 3.0f);
  EXPECT_EQ(e.transform.position3D.z, 3.0f);
}

TEST(KEffectRegion3DTest, ProcessDataPlacesTheBuiltRegionWithTheTransform) {
  struct Case {
    bool withTransform, placesItself;
    KVector3 inside, outside;
  };
  for (const Case& c : {Case{false, true, KVector3(0, 0, 0), KVector3(2, 0, 0)},
                        Case{true, true, KVector3(2, 0, 0), KVector3(0, 0, 0)},
                        Case{true, false, KVector3(2, 0, 0), KVector3(0, 0, 0)}}) {
    SCOPED_TRACE(testing::Message() << c.withTransform << c.placesItself);
    Ball e(c.withTransform, c.placesItself);
    e.transform = MovedBy(KVector3(2, 0, 0));
    // Two requests: the second region replaces (and frees) the first; placing the region twice
    // with the same matrix changes nothing.
    for (int request = 1; request <= 2; ++request) {
      e.ProcessData();
      ASSERT_NE(e.output, nullptr);
      EXPECT_EQ(e.built, request);
      EXPECT_EQ(e.output->IsIn(c.inside), 1.0f);
      EXPECT_EQ(e.output->IsIn(c.outside), 0.0f);
    }
  }
}

TEST(KEffectRegion3DTest, ToolsWithoutTransformKeepTheIdentityAndTheBaseBuildsNothing) {
  Pass pass;
  std::unique_ptr<KRegion3D> sphere(new KRegion3D(KRT_Sphere));
  pass.input = sphere.get();
  pass.ProcessData();
  ASSERT_NE(pass.output, nullptr);
  EXPECT_EQ(pass.output->IsIn(KVector3(0, 0, 0)), 1.0f);
  EXPECT_EQ(pass.output->IsIn(KVector3(2, 0, 0)), 0.0f);

  // A region that is not connected reaches the tool as null: membership 0.
  pass.input = nullptr;
  pass.ProcessData();
  EXPECT_EQ(pass.output->IsIn(KVector3(0, 0, 0)), 0.0f);

  // The base builds no region; the one of an earlier request goes.
  KEffectRegion3D base;
  base.output = new KRegion3D(KRT_None);
  base.ProcessData();
  EXPECT_EQ(base.output, nullptr);
}
