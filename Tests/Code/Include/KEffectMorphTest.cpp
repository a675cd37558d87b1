// The older morph effect: GetWarp's kind and constants, and F setting the fade amount and the
// shared specification's subdivisions without writing pixels.
#include <gtest/gtest.h>

#include <memory>

#include "KEffectMorph.h"
#include "KImageTestSupport.h"
#include "KSpecificationMorph.h"
#include "KWarpField.h"
#include "KWarpRadial.h"
#include "MW_Parameter.h"

// GetWarp chooses the warp class by warpType: 1 gives a KWarpRadial that carries radius, and 0 and
// 2 both give a KWarpField that carries adherence, locality and lengthInfluence.
TEST(KEffectMorphTest, GetWarpMakesTheKindWithItsConstants) {
  KSpecificationMorph spec(2, 2, 1);
  KEffectMorph morph;
  morph.radius = 0.3f;
  morph.adherence = 0.2f;
  morph.locality = 2.0f;
  morph.lengthInfluence = 0.7f;
  morph.warpType = 1;
  // The test owns each warp GetWarp returns, so it holds it in a unique_ptr that frees it at the
  // end of the scope.
  std::unique_ptr<KWarpSpecification> radial(morph.GetWarp(&spec));
  auto* r = dynamic_cast<KWarpRadial*>(radial.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->radius, 0.3f);
  for (const int type : {0, 2}) {
    morph.warpType = type;
    std::unique_ptr<KWarpSpecification> field(morph.GetWarp(&spec));
    auto* f = dynamic_cast<KWarpField*>(field.get());
    ASSERT_NE(f, nullptr) << type;
    EXPECT_EQ(f->adherence, 0.2f);
    EXPECT_EQ(f->locality, 2.0f);
    EXPECT_EQ(f->lengthInfluence, 0.7f);
  }
}

// The output is first filled with (1, 2, 3, 4). A red of 1 still read at (3, 3) after F shows that
// F only copies warpAmount into fadeAmount and subdivisions into the parameter's specification.
TEST(KEffectMorphTest, FSetsFadeAndSubdivisionsAndWritesNoPixels) {
  MW_Parameter parameter(0, 3, 3);
  auto source = KImageTests::MakeImage(8, 6, KImageTests::Depth::Int16);
  auto out = KImageTests::MakeImage(8, 6, KImageTests::Depth::Int16);
  KImageTests::SetAll(*out, KImageTests::Px(1, 2, 3, 4));
  KEffectMorph morph;
  morph.morph = &parameter;
  morph.subdivisions = 6;
  morph.warpAmount = 0.4f;
  // Init must succeed and take the width from the 8-pixel-wide source.
  EXPECT_TRUE(morph.Init(source.get()));
  EXPECT_EQ(morph.width, 8);
  morph.F(0, 0, source.get(), out.get());
  EXPECT_EQ(morph.fadeAmount, 0.4f);
  EXPECT_EQ(parameter.specification->subdivisions, 6);
  EXPECT_EQ(KImageTests::ReadInt(*out, 3, 3).R, 1u);
  // Without a parameter only the fade is set.
  KEffectMorph bare;
  bare.warpAmount = 0.7f;
  bare.F(0, 0, source.get(), out.get());
  EXPECT_EQ(bare.fadeAmount, 0.7f);
}
