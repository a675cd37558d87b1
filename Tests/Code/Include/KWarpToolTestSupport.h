#pragma once
// Helpers of the warp tool tests: an effect prepared over an image of a given size (so that its
// frame aspect is known) and closeness of positions.
#include <gtest/gtest.h>

#include <memory>

#include "KImageTestSupport.h"
#include "KVector.h"

namespace KWarpTests {

// Runs the effect's Init over a blank image of that size; the image lives as long as the holder.
struct Prepared {
  std::unique_ptr<KImage> image;
  bool answer = false;
};

template <class Effect>
Prepared Prepare(Effect& effect, int width = 100, int height = 100) {
  Prepared p;
  p.image = KImageTests::MakeImage(width, height, KImageTests::Depth::Int16);
  p.answer = effect.Init(p.image.get());
  return p;
}

template <class Effect>
KVector2 Map(Effect& effect, const KVector2& destination) {
  KVector2 s(-99.0f, -99.0f);
  EXPECT_TRUE(effect.F(s, destination));
  return s;
}

inline void ExpectNear(const KVector2& a, const KVector2& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// An angle as the effect receives it from a host input in degrees: negated, in radians.
inline float AngleInput(float degrees) { return -degrees * kDegrees; }

}  // namespace KWarpTests
