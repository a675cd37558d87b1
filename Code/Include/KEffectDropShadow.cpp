/*
 * Warps the image by one affine matrix that Init builds and that F applies to each output point to
 * find its source point.
 */
#include "KEffectDropShadow.h"

#include <algorithm>

KEffectDropShadow::KEffectDropShadow() {
  parameters.AddChapter("Drop Shadow");
  parameters.AddPoint(&floorLeft, KVector2(0.25f, 0.5f), "Floor Left", KId("FlrL"), 4, KPOT_Aspect);
  parameters.AddPoint(&floorRight, KVector2(0.75f, 0.5f), "Floor Right", KId("FlrR"), 8388612, KPOT_Aspect);
  parameters.AddSlider(&size, 1.0f, "Size", KId("Size"), 0, 0.0, 10.0);
  parameters.AddSlider(&taper, 1.0f, "Taper", KId("Tapr"), 0, 0.0, 10.0);
  parameters.AddSlider(&shear, 0.0f, "Shear", KId("Shea"), 0, -1.0, 1.0);
}

const char* KEffectDropShadow::Category() { return "Talvix\\Image Warp"; }

const char* KEffectDropShadow::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "DSh";
    case KPN_Help: return "Slant and stretch the image away from a floor line";
    default: return "Drop Shadow";
  }
}

bool KEffectDropShadow::Init(KImage* source) {
  KEffectImage::Init(source);
  // a is the floor line's angle from floorLeft to floorRight; the rotations by a and −a, inside
  // the moves by floorLeft, set the shear and scale relative to that line.
  const float a = (floorRight - floorLeft).Angle();
  matrix.Identity();
  matrix.Move(-floorLeft.x, -floorLeft.y);
  matrix.Rotate(a);
  matrix.Shear(-shear, 0.0f);
  // This is a reciprocal because the matrix maps output to source, so a size of 2 reads the source
  // at half the distance.
  matrix.Scale(1.0f, 1.0f / std::max(1e-7f, size));
  matrix.Rotate(-a);
  matrix.Move(floorLeft.x, floorLeft.y);
  return true;
}

bool KEffectDropShadow::F(KVector2& source, const KVector2& destination) {
  source = matrix * destination;
  return true;
}
