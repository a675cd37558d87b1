/*
 * Fills in the derived colours of the channel styles and answers the renderer's questions about
 * them. It provides the texture transform, says whether two styles can share a pass, and says
 * whether a channel needs an image of its own.
 */
#include "KStyle.h"

#include "KImage.h"

namespace {

void ColorsFrom(const KColor& c, ChannelStyle& channel) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) {
    channel.color16[i] = uint16_t(KColor32::FromFloat(v[i]));
    channel.color[i] = v[i];
  }
}

}  // namespace

void KStyle::Init() {
  ColorsFrom(fill.color, channelFill);
  ColorsFrom(pen.color, channelPen);
}

KMatrix4 ChannelStyle::GetImageTransformInverse() const {
  KMatrix4 m = texturePlacement.Inverse();
  double f = 1.0;
  if (kind == 1 && textureImage) {
    const KImage& t = *textureImage;
    // f is the texture's width over height with the pixel aspect applied; for example, 200 × 100
    // with xScale = yScale gives 2. Without an image texture, f stays 1 and drops out of the last
    // scale.
    f = double(t.width) * (double(t.xScale) / double(t.yScale)) / double(t.height);
    m.Scale(1.0f, float(1.0 / f), 1.0f);
  }
  m.RotZ(float(-textureAngle));
  m.Scale(float(1.0 / textureScale), float(f / (textureScale * textureAspect)), 1.0f);
  m.Move(0.5f, 0.5f, 0.0f);
  return m;
}

bool ChannelStyle::IsRenderCompatibleWith(const ChannelStyle& other) const {
  if (kind != other.kind) return false;
  // Kinds 1 and 2 ignore the colours. Colours are compared at 16 bits, so floats that round alike
  // count as equal.
  if (kind != 1 && kind != 2) {
    for (int i = 0; i < 4; ++i)
      if (color16[i] != other.color16[i]) return false;
  }
  return blurWidth == other.blurWidth && blurHeight == other.blurHeight && blurSoftness == other.blurSoftness &&
         blurAmount == other.blurAmount && blurWhole == other.blurWhole && opacity == other.opacity;
}

bool ChannelStyle::RequiresNewImage(int, bool r, bool g, bool b) const {
  if (kind == 0) return false;
  switch (channel) {
    case 0:
    case 1: return false;
    case 2: return !r;
    case 3: return !g;
    case 4: return !b;
    // Any other channel, including the default 5, always needs a new image unless kind is 0.
    default: return true;
  }
}
