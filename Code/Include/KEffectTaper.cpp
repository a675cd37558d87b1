/*
 * Maps each destination point back to the source point it reads. Init builds, once per frame, a
 * matrix that moves the centre to the origin, turns the axis onto x, divides by the two sizes,
 * then turns and moves back. F applies that matrix to every point when "Scale all" is on.
 * Otherwise it applies it only to points ahead of the centre along the axis and leaves the rest
 * where they are.
 */
#include "KEffectTaper.h"

#include <algorithm>
#include <cmath>

KEffectTaper::KEffectTaper() {
  parameters.AddChapter("Taper");
  parameters.AddCheckbox(&scaleAll, false, "Scale all", KId("SAll"), 0, 1);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), 4, KPOT_Aspect);
  parameters.AddAngle(&axisAngle, 0.0f, "Axis angle", KId("Angl"), 16777220, KAT_Radians);
  parameters.AddSlider(&sizeAlong, 5.0f, "Size along axis", KId("Size"), 2048, 0.0, 10.0);
  parameters.AddSlider(&sizeAcross, 1.0f, "Size in other direction", KId("SizY"), 2048, 0.0, 10.0);
}

const char* KEffectTaper::Category() { return "Talvix\\Image Warp"; }

const char* KEffectTaper::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Tpr";
    case KPN_Help: return "Stretch the image along an axis and across it";
    default: return "Taper";
  }
}

bool KEffectTaper::Init(KImage* source) {
  KEffectImage::Init(source);
  const float a = axisAngle;
  // NaN sizes fail the comparison in max and count as the floor too.
  const float along = std::max(1e-7f, sizeAlong), across = std::max(1e-7f, sizeAcross);
  matrix.Identity();
  matrix.Move(-center.x, -center.y);
  matrix.Rotate(-a);
  // Dividing maps destination to source, so a size of 5 magnifies: a destination point 5 units
  // along the axis reads the source 1 unit along.
  matrix.Scale(1.0f / along, 1.0f / across);
  matrix.Rotate(a);
  matrix.Move(center.x, center.y);
  axis = KVector2(std::cos(a), -std::sin(a));
  return true;
}

bool KEffectTaper::F(KVector2& source, const KVector2& destination) {
  // A point exactly on the centre line has a dot product of 0, so it counts as behind and passes
  // unchanged.
  if (!scaleAll && (destination - center) * axis <= 0.0f)
    source = destination;
  else
    source = matrix * destination;
  return true;
}
