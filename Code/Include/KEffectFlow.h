#pragma once
// An inverse warp along the slopes of a height map, carried without a menu entry: every output
// position samples the source shifted along the map's surface normal, turned towards the normal's
// perpendicular where the surface is flat.
#include "KEffectWarp.h"
#include "KVector.h"

class KImage;

class KEffectFlow : public KEffectWarp {
 public:
  KImage* flowMap = nullptr;
  int mapChannel = 4;
  float scale = 0.01f;
  float bumpHeight = 0.1f;
  // Map pixels per unit of position, set by Init.
  KVector2 mapScale;

  KEffectFlow();

  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;
};
