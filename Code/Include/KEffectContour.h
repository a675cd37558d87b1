#pragma once
// The "Contour" tool: each channel becomes contour lines where its blurred value crosses the
// channel's threshold, or an even multiple of its level step away from it, between two samples a
// small distance apart.
#include <cstdint>

#include "KEffectPosition.h"
#include "KProcessNameType.h"

class KImage;

class KEffectContour : public KEffectPosition {
 public:
  bool lockWidth = true;
  bool lockThreshold = true;
  bool lockLevels = true;
  // Fractions of the image width.
  float width = 0.01f;
  float widthVertical = 0.01f;
  float threshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float levels[4] = {5.0f, 5.0f, 5.0f, 5.0f};
  // Made in Init.
  int threshold32[4] = {};
  int step32[4] = {};
  float step[4] = {};
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  KImage* blurred = nullptr;
  float blurWidth = 0.0f;
  float blurHeight = 0.0f;

  KEffectContour();
  ~KEffectContour();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  void Done(KImage** destination) override;
  Dovado::Pixel F(Dovado::Pixel& in, KVector2& pos) override;
  Dovado::FltPixel F(Dovado::FltPixel& in, KVector2& pos) override;

  // The band of v against threshold t with step L (0 to 65535 scale): a triangle wave whose sign
  // flips at t and at every even multiple of L from it.
  static int64_t Apply(int64_t v, int64_t t, int64_t L);
  static float Apply(float v, float t, float L);

 private:
  // Bits 0..3: red, green, blue, alpha lie on a contour at pos.
  int Lines(const KVector2& pos) const;
};
