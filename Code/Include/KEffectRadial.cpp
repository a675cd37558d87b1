/*
 * A radial warp in which each output point samples the source at a distance shifted by the offset
 * along its line from the centre.
 */
#include "KEffectRadial.h"

#include <algorithm>

KEffectRadial::KEffectRadial() {
  parameters.AddChapter("Radial");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddScrew(&offset, 0.0f, "Radial Offset", KId("RaOX"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
}

const char* KEffectRadial::Category() { return "Talvix\\Image Warp"; }

const char* KEffectRadial::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Radi";
    case KPN_Help: return "Offsets the image radially";
    default: return "Radial";
  }
}

// The source distance is r minus offset: centre (0.5, 0.5), x = (0.8, 0.5) and offset 0.1 give s =
// (0.7, 0.5). Points nearer than offset land across the centre.
bool KEffectRadial::F(KVector2& s, const KVector2& x) {
  const KVector2 d = x - center;
  // At the centre itself the direction is undefined; the small floor keeps the answer finite.
  const float r = std::max(d.Length(), 1e-5f);
  s = center + d * (1.0f - offset / r);
  return true;
}
