#include "KEffectSolid.h"

#include <cmath>

namespace {

// A channel that is not a number would poison every float pixel it touches; it counts as 0,
// which is also what the integer conversion makes of it.
float Cleaned(float v) { return std::isnan(v) ? 0.0f : v; }

}  // namespace

KEffectSolid::KEffectSolid() {
  parameters.AddChapter("Color");
  parameters.AddColor(&color, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Color", KId("ColR"), 0);
  parameters.AddButtons(&type, kReplace, "Type", KId("InTy"), 0, "Replace", "Add", "Subtract", "Multiply", "Divide",
                        "[end]");
}

const char* KEffectSolid::Category() { return "Talvix\\Image Color"; }

const char* KEffectSolid::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Col";
    case KPN_Help: return "Simple tool for easy fading to a certain color";
    default: return "Color";
  }
}

bool KEffectSolid::Init(KImage* source) {
  KEffectColor::Init(source);
  // The tool writes the target anew before every request, so cleaning it in place is safe.
  color.Set(Cleaned(color.r), Cleaned(color.g), Cleaned(color.b), Cleaned(color.a));
  color32 = color;
  return true;
}
