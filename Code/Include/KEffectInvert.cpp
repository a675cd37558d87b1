/*
 * Registers the "Invert" tool's single mode parameter and its names; the colour work is the
 * header's F, which hands the mode to Inverse.
 */
#include "KEffectInvert.h"

KEffectInvert::KEffectInvert() {
  parameters.AddChapter("Invert");
  parameters.AddButtons(&type, kColor, "Type", KId("InTy"), 0, "Color", "Luminance", "Hue", "[end]");
}

const char* KEffectInvert::Category() { return "Talvix\\Image Color"; }

const char* KEffectInvert::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Inv";
    case KPN_Help: return "Invert color, luminance or hue";
    default: return "Invert";
  }
}
