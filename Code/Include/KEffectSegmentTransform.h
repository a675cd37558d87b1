#pragma once
// The "Segment Transform" tool: cuts the image into a grid (or a polar grid) of cells and turns
// and scales every cell about its own centre.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectSegmentTransform : public KEffectWarp {
 public:
  enum Type { kGrid = 0, kRadial = 1 };

  int type = kGrid;
  KVector2 center;
  bool lockSize = true;
  float sizeX = 0.1f;
  float sizeY = 0.1f;
  float angle = 0.0f;
  bool lockScale = true;
  float scaleX = 1.0f;
  float scaleY = 1.0f;

  KEffectSegmentTransform();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  KVector2 Cell(const KVector2& v) const;

  float sx = 0.1f;
  float sy = 0.1f;
  float kx = 1.0f;
  float ky = 1.0f;
};
