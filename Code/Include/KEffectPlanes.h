#pragma once
// The "Planes" tool: lays up to 32 images into a small 3-D scene over the main input and renders
// them through one camera, farthest first, each scaled by its blend and laid "over" what is
// below. Init places every plane and sorts them by distance; F composites one output pixel.
#include "KEffectPixel.h"
#include "KPlanePlacement.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectPlanes : public KEffectPixel {
 public:
  static constexpr int kPlanes = 32;
  static constexpr int kInputsPerPlane = 11;

  struct Plane {
    KImage* image = nullptr;
    KPlaneSettings place;
    float blend = 1.0f;
  };
  struct OrderEntry {
    int index;
    float distance;
  };

  // ---- inputs
  Plane planes[kPlanes];
  KSceneCamera scene;
  int filtering = 1;
  int edges = 0;

  // ---- prepared by Init
  KPlanePlacement placements[kPlanes];
  OrderEntry order[kPlanes] = {};
  int activeCount = 0;
  float clipDepth = -1.0f;

  // ---- what AffectInputs last heard
  int lastConnected = 0;
  int shownUpTo = -1;

  KEffectPlanes();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  KString labels[kPlanes][kInputsPerPlane];

  template <class P>
  P Composite(int x, int y, KImage* in) const;
};
