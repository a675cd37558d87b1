#pragma once
// The vector of a pixel from constants, a radial pattern about a centre, or channels of two map
// images. Angles in radians, lengths in image widths (or in pixels for velocity maps, scaled by
// the length multiplier). Only reads once set up, so any number of rows may ask at once.
#include "KVector.h"

class KImage;

class KVectorField {
 public:
  enum Type { kLinear = 0, kRadial = 1, kBitmap = 2 };
  enum Channel { kVelocity = 0, kLuminance = 1, kHeight = 2, kRed = 3, kGreen = 4, kBlue = 5, kAlpha = 6 };

  float pixelAspect = 1.0f;
  float frameAspect = 1.0f;
  int angleType = kBitmap;
  int angleChannel = kVelocity;
  int lengthType = kBitmap;
  int lengthChannel = kVelocity;
  // As the effect receives them: the user's angles negated.
  float angle = 0.0f;
  float angleWhite = 0.0f;
  float length = 0.0f;
  float lengthWhite = 0.0f;
  float lengthMultiplier = 1.0f;
  bool swap = false;
  KVector2 centre;
  // Not owned.
  KImage* orientationMap = nullptr;
  KImage* lengthMap = nullptr;

  KVectorField() = default;

  // weight is always 1.
  void GetVector(int x, int y, float& angleOut, float& lengthOut, float& weight) const;

  // The value 0..1 of a map channel other than velocity.
  static float ChannelValue(const KImage& map, int x, int y, int channel);

 private:
  float Angle(int x, int y) const;
  float Length(int x, int y) const;
  // The pixel's position in the orientation map's frame: x / width, y / height / frame aspect.
  KVector2 FramePosition(int x, int y) const;
};
