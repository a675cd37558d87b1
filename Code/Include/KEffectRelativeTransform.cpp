/*
 * Warps the image with an affine transform whose pivot is placed inside the bounding box of the
 * pixels whose chosen channel lies in the range. Init measures the box once per request and builds
 * the matrix through KEffectTransform; F then maps each destination point through that matrix.
 */
#include "KEffectRelativeTransform.h"

#include "KEffectTransform.h"
#include "KImage.h"

KEffectRelativeTransform::KEffectRelativeTransform() {
  parameters.AddChapter("Relative Transform");
  parameters.AddButtons(&centerType, kBoundingBox, "Center Type", KId("CenT"), 0, "Bounding Box", "Weighted Pixels",
                        "[end]");
  parameters.AddButtonsChannel(&channel, 4, "Center Channel", KId("EaCh"), 0);
  parameters.AddRange(&range, KRange(0.0f, 1.0f), "Range Low", "Range High", KId("GrwS"), KId("GrwE"), 0, 0.0, 1.0);
  parameters.AddSlider(&pivotX, 0.0f, "Pivot X", KId("PivX"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
  parameters.AddSlider(&pivotY, 0.0f, "Pivot Y", KId("PivY"), KPFL_SoftMinimum | KPFL_SoftMaximum, -1.0, 1.0);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_CentredAspect);
  parameters.AddAngle(&angle, 0.0f, "Axis angle", KId("Angl"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddButtons(&sizeType, 0, "Size Type", KId("SizT"), KPFL_Notify, "Size X and Size Y", "Size and Aspect",
                        "[end]");
  parameters.AddSlider(&sizeX, 1.0f, "Size X", KId("SizX"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&sizeY, 1.0f, "Size Y", KId("SizY"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 5.0);
}

const char* KEffectRelativeTransform::Category() { return "Talvix\\Image Warp"; }

const char* KEffectRelativeTransform::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "RXf";
    case KPN_Help: return "Transform relative to the actual pixel distribution of the image";
    default: return "Relative Transform";
  }
}

KMessageList* KEffectRelativeTransform::AffectInputs(unsigned id, KParameterValue& value) {
  // Only the size type changes labels, using the same names as the transform tool; every other id
  // goes to the warp base.
  if (id != KId("SizT")) return KEffectWarp::AffectInputs(id, value);
  return KEffectTransform::SizeNames(value.number);
}

bool KEffectRelativeTransform::Init(KImage* source) {
  KEffectWarp::Init(source);
  // Reset first, so each early return below leaves the identity and an unchanged image.
  matrix.Identity();
  KVector2 low, high, unused;
  // Nothing in the range: nothing to follow, the image stays as it is.
  if (!source || !source->image || !source->BoundingBox(low, high, unused, channel, range)) return true;
  // A pivot of −1 to 1 spans the box from low to high: low.x 100, high.x 300 and Pivot X 0.5 give
  // 250.
  const KVector2 pivot(low.x + (high.x - low.x) * (pivotX + 1.0f) / 2.0f,
                       low.y + (high.y - low.y) * (pivotY + 1.0f) / 2.0f);
  // The pixel pivot is turned into frame units, with y also divided by the frame aspect.
  const KVector2 q(pivot.x / float(source->width), pivot.y / float(source->height) / frameAspect);
  matrix = KEffectTransform::Matrix(center, q, angle, sizeType, sizeX, sizeY);
  return true;
}

bool KEffectRelativeTransform::F(KVector2& source, const KVector2& destination) {
  // Every destination point takes its source from the same matrix, and no point is ever refused.
  source = KEffectTransform::Affine(matrix, destination);
  return true;
}
