#pragma once
// The render styles that travel with every shape list: how a shape's fill and pen are drawn and
// how their coverage is composed into an image. Plain values, copied freely; the colours of the
// channel styles are only valid after the renderer has prepared its own copy with Init.
#include <Dovado/Types.h>

#include <cstdint>

#include "KColor.h"
#include "KShapeEffectData.h"
#include "KVector.h"

class KImage;

// How a texture is read for each composed pixel.
enum SuperSamplingType : int32_t {
  SST_Nearest = 0,  // the texture pixel under the point
  SST_Point = 1,    // the host's interpolating point sampler
  SST_Area = 2,     // the host's area sampler over the pixel's footprint
};

// What a fill is drawn with.
class KFillStyle {
 public:
  int rule = 0;  // 1 even-odd, anything else non-zero
  KColor color;
};

// A pen: its colour and rule, and how the outline around the path is built.
class KPenStyle : public KFillStyle {
 public:
  int outlineMethod = 1;
  float thickness = 0.1f;
  float thicknessBias = 0.0f;  // -1 all inside the path, +1 all outside
  float miterLimit = 4.0f;
  int joinType = 0;  // 0 miter, 1 bevel, 2 round
  int roundSteps = 8;
  int endType = 1;  // 0 simple, 1 round
  float endRoundness = 1.0f;
  int outlineWinding = 2;  // the winding mode outlines hand to scan conversion
  KShapeEffectDashDotData dash;

  // The part of the thickness to the right of the direction of travel, and to the left.
  float ThicknessOuter() const { return float(double(thickness) * (double(thicknessBias) + 1.0) / 2.0); }
  float ThicknessInner() const { return float(double(thickness) * (1.0 - double(thicknessBias)) / 2.0); }
};

// How one coverage buffer is composed into an image.
class ChannelStyle {
 public:
  bool enabled = true;
  int kind = 0;  // 0 colour, 1 image texture
  double blurWidth = 0.0;
  double blurHeight = 0.0;
  double blurSoftness = 0.0;
  double blurAmount = 1.0;
  bool blurWhole = false;
  int blurType = 4;
  float opacity = 1.0f;
  uint16_t color16[4] = {65535, 65535, 65535, 65535};  // R, G, B, A
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  double textureAngle = 0.0;
  double textureScale = 1.0;
  double textureAspect = 1.0;
  KImage* textureImage = nullptr;  // not owned
  int superSampling = SST_Point;
  Dovado::EdgeModes edgeMode = Dovado::EM_Wrap;
  KMatrix4 texturePlacement;
  int channel = 5;

  // From the image coordinates that composing hands out into the texture's unit square.
  KMatrix4 GetImageTransformInverse() const;
  // Whether coverage composed with other would come out the same as with this style, so that
  // both can share one pass. Any NaN among the compared values makes them incompatible.
  bool IsRenderCompatibleWith(const ChannelStyle& other) const;
  bool RequiresNewImage(int, bool r, bool g, bool b) const;
};

class KStyle {
 public:
  ChannelStyle channelFill;
  ChannelStyle channelPen;
  KFillStyle fill;
  KPenStyle pen;

  // Before drawing: the channel styles take their colours from the fill and the pen. The 16-bit
  // colour cannot hold channels outside 0..1; composing switches to float work for those.
  void Init();
};
