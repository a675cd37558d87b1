#include "KEffectFlow.h"

#include <cmath>

#include "KImage.h"

KEffectFlow::KEffectFlow() {
  parameters.AddChapter("Flow");
  parameters.AddButtonsChannel(&mapChannel, 4, "Channel", KId("Chan"), 0);
  parameters.AddSlider(&scale, 0.01f, "Scale", KId("Scal"), KPFL_SoftMaximum, -0.2, 0.2);
  parameters.AddImage(reinterpret_cast<void**>(&flowMap), "Flow map", 2, KPFL_MainInput);
  parameters.AddSlider(&bumpHeight, 0.1f, "Height", KId("BeHe"), KPFL_SoftMaximum, 0.0001, 1.0);
}

bool KEffectFlow::Init(KImage* source) {
  KEffectWarp::Init(source);
  if (!flowMap || !flowMap->image) return false;
  mapScale = KVector2(float(flowMap->width), float(flowMap->height) * frameAspect);
  return true;
}

namespace {

// A map position, truncated; positions no int holds are pulled to the map's far side (the normal
// repeats the border there anyway).
int MapPosition(float p) {
  if (!(p > -1e9f)) return -1;
  if (p > 1e9f) return 1000000000;
  return int(p);
}

}  // namespace

bool KEffectFlow::F(KVector2& src, const KVector2& dst) {
  const int mx = MapPosition(dst.x * mapScale.x);
  const int my = MapPosition(dst.y * mapScale.y);
  const KVector3 normal = flowMap->GetNormal(mx, my, mapChannel, bumpHeight, nullptr);
  const KVector2 n(normal.x, normal.y);
  const float len = std::sqrt(n.x * n.x + n.y * n.y);
  // The unit perpendicular of the normal whose y is not negative; on a flat map (no normal) the
  // one that steeper slopes along x tend to.
  KVector2 t(0.0f, 1.0f);
  if (len > 0.0f) t = n.x >= 0.0f ? KVector2(-n.y / len, n.x / len) : KVector2(n.y / len, -n.x / len);
  const KVector2 d(n.x + (1.0f - len) * t.x, n.y + (1.0f - len) * t.y);
  src = KVector2(dst.x + scale * d.x, dst.y + scale * d.y);
  return true;
}
