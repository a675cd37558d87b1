/*
 * Combines every pixel with one chosen colour, channel by channel and alpha included. The float
 * path leaves results unclamped, while the integer path clamps to 0..65535. Init converts the
 * colour once so the integer F does not convert it per pixel.
 */
#include "KEffectContrastize.h"

#include <algorithm>
#include <cstdint>

KEffectContrastize::KEffectContrastize() {
  parameters.AddChapter("Color");
  parameters.AddColor(&color, KColor(1, 1, 1, 1), "Color", KId("ColR"), 0);
  parameters.AddButtons(&mode, kReplace, "Type", KId("InTy"), 0, "Replace", "Add", "Subtract", "Multiply", "Divide",
                        "[end]");
}

const char* KEffectContrastize::Category() { return "Talvix\\Image Color"; }

const char* KEffectContrastize::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "CCb";
    case KPN_Help: return "Combine every pixel with a colour";
    default: return "Color Combine";
  }
}

bool KEffectContrastize::Init(KImage* source) {
  KEffectImage::Init(source);
  color32 = color;
  return true;
}

namespace {

// One integer channel; products and quotients in 64 bits, since 65535 x 65535 leaves int32.
int32_t Combine(int mode, int64_t c, int64_t k) {
  int64_t v = c;
  switch (mode) {
    case KEffectContrastize::kReplace: v = k; break;
    case KEffectContrastize::kAdd: v = c + k; break;
    case KEffectContrastize::kSubtract: v = c - k; break;
    // 65535 stands for 1.0; 65535 times 32768 divided by 65535 gives 32768, so 1.0 × 0.5 = 0.5.
    case KEffectContrastize::kMultiply: v = c * k / 65535; break;
    // A zero colour channel leaves the pixel's channel unchanged rather than dividing by zero.
    case KEffectContrastize::kDivide: v = k == 0 ? c : c * 65535 / k; break;
    default: break;
  }
  // The clamp also catches negative results from subtract and overflow past 65535 from add or
  // divide.
  return int32_t(std::clamp<int64_t>(v, 0, 65535));
}

float Combine(int mode, float c, float k) {
  switch (mode) {
    case KEffectContrastize::kReplace: return k;
    case KEffectContrastize::kAdd: return c + k;
    case KEffectContrastize::kSubtract: return c - k;
    case KEffectContrastize::kMultiply: return c * k;
    // A zero divisor is treated as 1, leaving the channel unchanged, just as the integer path
    // does.
    case KEffectContrastize::kDivide: return c / (k == 0.0f ? 1.0f : k);
    default: return c;
  }
}

}  // namespace

KColor32 KEffectContrastize::F(const KColor32& c) {
  return KColor32(Combine(mode, int64_t(c.r), int64_t(color32.r)), Combine(mode, int64_t(c.g), int64_t(color32.g)),
                  Combine(mode, int64_t(c.b), int64_t(color32.b)), Combine(mode, int64_t(c.a), int64_t(color32.a)));
}

KColor KEffectContrastize::F(const KColor& c) {
  return KColor(Combine(mode, c.r, color.r), Combine(mode, c.g, color.g), Combine(mode, c.b, color.b),
                Combine(mode, c.a, color.a));
}
