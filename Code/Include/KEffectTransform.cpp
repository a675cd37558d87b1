/*
 * Turns the centre, axis, angle and size settings into one destination-to-source matrix per
 * render. The warp runner applies that matrix to each pixel through F. Changing the size type
 * renames the two size sliders.
 */
#include "KEffectTransform.h"

#include "KWarpMath.h"

KEffectTransform::KEffectTransform() {
  parameters.AddChapter("Transform");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_CentredAspect);
  parameters.AddAngle(&angle, 0.0f, "Axis angle", KId("Angl"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddPoint(&axis, KVector2(0.5f, 0.5f), "Axis", KId("Axis"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddButtons(&sizeType, kSizeXY, "Size Type", KId("SizT"), KPFL_Notify, "Size X and Size Y",
                        "Size and Aspect", "[end]");
  parameters.AddSlider(&sizeX, 1.0f, "Size X", KId("SizX"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&sizeY, 1.0f, "Size Y", KId("SizY"), KPFL_SoftMaximum, 0.0, 5.0);
}

const char* KEffectTransform::Category() { return "Talvix\\Image Warp"; }

const char* KEffectTransform::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "KXf";
    case KPN_Help: return "Transform... but with an optional warp mask.";
    default: return "Transform";
  }
}

KMatrix3 KEffectTransform::Matrix(const KVector2& centre, const KVector2& pivot, float angle, int sizeType,
                                  float sizeX, float sizeY) {
  const float sx = KWarpSize(sizeX);
  // In "Size and Aspect" mode the second slider is a ratio: size 2 and aspect 0.5 give
  // KWarpSize(1) for Y.
  const float sy = KWarpSize(sizeType == kSizeAspect ? sizeY * sizeX : sizeY);
  KMatrix3 m;
  m.Move(-centre.x, -centre.y);
  m.Move(-pivot.x, -pivot.y);
  m.Rotate(angle);
  // Inverse sizes, because the matrix carries an output point back to the input: a larger size
  // reads a smaller source area.
  m.Scale(1.0f / sx, 1.0f / sy);
  m.Move(pivot.x, pivot.y);
  return m;
}

KMessageList* KEffectTransform::SizeNames(int sizeType) {
  auto* messages = new KMessageList;
  const bool aspect = sizeType == kSizeAspect;
  messages->AddLast(new KMessage(KMT_Name, KId("SizX"), aspect ? "Size" : "Size X"));
  messages->AddLast(new KMessage(KMT_Name, KId("SizY"), aspect ? "Aspect" : "Size Y"));
  return messages;
}

KMessageList* KEffectTransform::AffectInputs(unsigned id, KParameterValue& value) {
  // Only "Size Type" is handled here, and it does not reach the warp base.
  if (id != KId("SizT")) return KEffectWarp::AffectInputs(id, value);
  return SizeNames(value.number);
}

bool KEffectTransform::Init(KImage* source) {
  KEffectWarp::Init(source);
  // Built once per render so that F, called for every pixel, only applies it.
  matrix = Matrix(center, axis, angle, sizeType, sizeX, sizeY);
  return true;
}
