#include "KEffectHueSaturation.h"

#include <cmath>

namespace {

// A value that is not finite would make every pixel NaN or infinite: it changes nothing instead.
float Finite(float v, float neutral) { return std::isfinite(v) ? v : neutral; }

// The colour correction wraps a shifted hue by one turn only, so a hue typed beyond one turn
// first loses its whole turns; within -1 to 1 it is used as it is.
float WithinOneTurn(float h) { return std::fabs(h) > 1.0f ? std::fmod(h, 1.0f) : h; }

}  // namespace

KEffectHueSaturation::KEffectHueSaturation() {
  constexpr uint32_t softMinMax = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Hue/Saturation");
  parameters.AddSlider(&hue, 0.0f, "Hue", KId("sHue"), softMinMax, -1.0, 1.0);
  parameters.AddSlider(&saturationMultiply, 1.0f, "Saturation Multiply", KId("sSaM"), KPFL_SoftMaximum, 0.0, 2.0);
  parameters.AddSlider(&saturationAdd, 0.0f, "Saturation Add", KId("sSat"), softMinMax, -1.0, 1.0);
  parameters.AddSlider(&lightnessMultiply, 1.0f, "Lightness Multiply", KId("sLiM"), KPFL_SoftMaximum, 0.0, 2.0);
  parameters.AddSlider(&lightnessAdd, 0.0f, "Lightness Add", KId("sLig"), softMinMax, -1.0, 1.0);
  parameters.AddCheckbox(&colorize, false, "Colorize", KId("cCol"), 0, 1);
}

const char* KEffectHueSaturation::Category() { return "Talvix\\Image Color"; }

const char* KEffectHueSaturation::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "HSL";
    case KPN_Help: return "A simple color correcting tool, operating in HLS color space";
    default: return "Hue/Saturation";
  }
}

bool KEffectHueSaturation::Init(KImage* source) {
  KEffectColor::Init(source);
  // The tool writes the targets anew before every request, so cleaning them in place is safe.
  hue = WithinOneTurn(Finite(hue, 0.0f));
  saturationMultiply = Finite(saturationMultiply, 1.0f);
  saturationAdd = Finite(saturationAdd, 0.0f);
  lightnessMultiply = Finite(lightnessMultiply, 1.0f);
  lightnessAdd = Finite(lightnessAdd, 0.0f);
  return hue != 0.0f || saturationAdd != 0.0f || lightnessAdd != 0.0f || saturationMultiply != 1.0f ||
         lightnessMultiply != 1.0f || colorize;
}

KColor KEffectHueSaturation::F(const KColor& c) {
  return c.CorrectHLS(hue, saturationAdd, lightnessAdd, saturationMultiply, lightnessMultiply, colorize ? 1 : 0);
}

KColor32 KEffectHueSaturation::F(const KColor32& c) {
  return c.CorrectHLS(hue, saturationAdd, lightnessAdd, saturationMultiply, lightnessMultiply, colorize ? 1 : 0);
}
