/*
 * Works out each pixel's angle and length for a vector field. Angle and Length each pick a way by
 * their type: linear gives the constant, radial uses the pixel's frame position relative to
 * centre, and bitmap reads a map, where a channel blends two constants and velocity uses the
 * pixel's own vector. GetVector simply calls both, and a bitmap pixel outside its map gives 0.
 */
#include "KVectorField.h"

#include <cmath>

#include "KImage.h"

namespace {

// A null map, a map without pixel storage, or a coordinate off its edges all count as outside, so
// the bitmap paths return 0 instead of reading.
bool InsideMap(const KImage* map, int x, int y) {
  return map && map->image && x >= 0 && y >= 0 && x < map->width && y < map->height;
}

}  // namespace

float KVectorField::ChannelValue(const KImage& map, int x, int y, int channel) {
  Dovado::Pixel p;
  map.GetPixel(x, y, p);
  switch (channel) {
    // Green counts twice and the sum is shifted right by 2: pure green 65535 gives 131070 >> 2 =
    // 32767, about 0.5.
    case kLuminance: return float((p.R + 2u * p.G + p.B) >> 2) / 65536.0f;
    // Height reads the red channel, exactly as kRed does.
    case kHeight:
    case kRed: return float(p.R) / 65535.0f;
    case kGreen: return float(p.G) / 65535.0f;
    case kBlue: return float(p.B) / 65535.0f;
    case kAlpha: return float(p.A) / 65535.0f;
    default: return 0.0f;
  }
}

KVector2 KVectorField::FramePosition(int x, int y) const {
  // Without an orientation map the divisors are 1, so the position is the pixel coordinate itself,
  // y still divided by frame aspect.
  const float mw = orientationMap ? float(orientationMap->width) : 1.0f;
  const float mh = orientationMap ? float(orientationMap->height) : 1.0f;
  return KVector2(float(x) / mw, float(y) / mh / frameAspect);
}

float KVectorField::Angle(int x, int y) const {
  const float a0 = -angle, a1 = -angleWhite;
  switch (angleType) {
    case kLinear: return a0;
    case kRadial: return centre.Angle(FramePosition(x, y)) + a0;
    default: break;
  }
  if (!InsideMap(orientationMap, x, y)) return 0.0f;
  if (angleChannel != kVelocity) {
    const float c = ChannelValue(*orientationMap, x, y, angleChannel);
    // The channel value c blends the two negated angles: c = 0 gives -angle, c = 1 gives
    // -angleWhite, c = 0.25 gives 0.75 a0 + 0.25 a1.
    return c * a1 + (1.0f - c) * a0;
  }
  Dovado::FltPixel p;
  orientationMap->GetPixel(x, y, p);
  const float u = swap ? p.VelY : p.VelX, w = swap ? p.VelX : p.VelY;
  // The velocity's angle as the tool has always measured it; "Swap X/Y" gives the usual one.
  if (u == 0.0f) return 0.0f;
  // u is tested first, so 0 / 0 never happens; a nonzero u over a zero w gives pi / 2 rather than
  // a division by zero.
  if (w == 0.0f) return float(M_PI / 2.0);
  return std::atan(u / w);
}

float KVectorField::Length(int x, int y) const {
  switch (lengthType) {
    case kLinear: return length;
    // The radial length grows with the distance from centre in frame units, scaled by length.
    case kRadial: return (centre - FramePosition(x, y)).Length() * length;
    default: break;
  }
  if (!InsideMap(lengthMap, x, y)) return 0.0f;
  if (lengthChannel != kVelocity) {
    const float c = ChannelValue(*lengthMap, x, y, lengthChannel);
    return c * lengthWhite + (1.0f - c) * length;
  }
  Dovado::FltPixel p;
  lengthMap->GetPixel(x, y, p);
  // The velocity's magnitude times the multiplier: a velocity (3, 4) with multiplier 2 gives 10.
  return KVector2(p.VelX, p.VelY).Length() * lengthMultiplier;
}

void KVectorField::GetVector(int x, int y, float& angleOut, float& lengthOut, float& weight) const {
  angleOut = Angle(x, y);
  lengthOut = Length(x, y);
  weight = 1.0f;
}
