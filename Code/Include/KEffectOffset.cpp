/*
 * Warp that moves each pixel's source position by amounts read from a deformation map. Init turns
 * scale and the black and white sliders into an offset and a slope per axis, and declines a
 * request that has no map. F, the mapping the KEffectWarp base applies, samples the map at the
 * destination point. It then adds offset plus slope times the chosen channel's 0 to 65535 value to
 * each coordinate; ChannelValue picks that channel or the lightness.
 */
#include "KEffectOffset.h"

#include <algorithm>

#include "KImage.h"

KEffectOffset::KEffectOffset() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Offset");
  parameters.AddSlider(&scale, 1.0f, "Scale", KId("sGlo"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddButtonsChannel(&horizontalSource, 4, "Horizontal source", KId("cSoX"), 0);
  parameters.AddSlider(&horizontalBlack, 0.0f, "Horizontal Offset Black", KId("sOXB"), soft, -1.0, 1.0);
  parameters.AddSlider(&horizontalWhite, 0.0f, "Horizontal Offset White", KId("sOXW"), soft, -1.0, 1.0);
  parameters.AddButtonsChannel(&verticalSource, 4, "Vertical source", KId("cCoY"), 0);
  parameters.AddSlider(&verticalBlack, 0.0f, "Vertical Offset Black", KId("sOYB"), soft, -1.0, 1.0);
  parameters.AddSlider(&verticalWhite, 0.0f, "Vertical Offset White", KId("sOYW"), soft, -1.0, 1.0);
  parameters.AddImage(reinterpret_cast<void**>(&map), "Deformation map", 2, KPFL_MainInput);
}

const char* KEffectOffset::Category() { return "Talvix\\Image Warp"; }

const char* KEffectOffset::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Off";
    case KPN_Help: return "Offsets the  background based on the colors of the second source";
    default: return "Offset";
  }
}

int KEffectOffset::ChannelValue(const Dovado::Pixel& p, int channel) {
  switch (channel) {
    case 0: return int(p.R);
    case 1: return int(p.G);
    case 2: return int(p.B);
    case 3: return int(p.A);
    default: {
      const int r = int(p.R), g = int(p.G), b = int(p.B);
      // Lightness example: r = 100, g = 200, b = 50 gives (50 + 200) / 2 = 125.
      return (std::min(std::min(r, g), b) + std::max(std::max(r, g), b)) / 2;
    }
  }
}

bool KEffectOffset::Init(KImage* source) {
  KEffectWarp::Init(source);
  // Without a map there is nothing to displace by: the runner copies the image.
  if (!map || !map->image) return false;
  // A channel value of 0 gives -scale * black and 65535 gives -scale * black + scale * (black -
  // white) = -scale * white, so the source is read at minus the slider's amount. For example scale
  // 1, white 0.2 and a white map pixel read from x - 0.2.
  offsetX = -scale * horizontalBlack;
  offsetY = -scale * verticalBlack;
  slopeX = scale * (horizontalBlack - horizontalWhite) / 65535.0f;
  slopeY = scale * (verticalBlack - verticalWhite) / 65535.0f;
  mapWidth = float(map->width);
  // The vertical sampling scale carries frameAspect, set by the base Init, so x.y becomes map rows
  // under the same aspect.
  mapHeight = float(map->height) * frameAspect;
  return true;
}

bool KEffectOffset::F(KVector2& s, const KVector2& x) {
  Dovado::Pixel p;
  // Points outside the map are sampled in the EM_Duplicate edge mode.
  map->GetSamplePixel(x.x * mapWidth, x.y * mapHeight, p, Dovado::EM_Duplicate);
  s.x = x.x + offsetX + slopeX * float(ChannelValue(p, horizontalSource));
  s.y = x.y + offsetY + slopeY * float(ChannelValue(p, verticalSource));
  // Every point gets a source, so the result is always true.
  return true;
}
