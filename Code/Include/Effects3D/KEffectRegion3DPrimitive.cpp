/*
 * Shared base of the plane, sphere and cube regions. The constructor registers invert, a softness
 * lock, three per-axis softness sliders and the transform under the chapter the subclass names.
 * FRegion3D builds a region of the stored type from those values. AffectInputs reacts to the lock
 * by showing or hiding the Y and Z sliders.
 */
#include "Effects3D/KEffectRegion3DPrimitive.h"

#include "KCore.h"
#include "KMessage.h"

KEffectRegion3DPrimitive::KEffectRegion3DPrimitive(const char* chapter, KRegion3DType type) : regionType(type) {
  parameters.AddChapter(chapter);
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
  // Flagged with KPFL_Notify so that toggling the lock reaches AffectInputs, which updates the
  // visibility of the Y and Z sliders.
  parameters.AddCheckbox(&softnessLock, true, "Softness Lock", KId("SofL"), KPFL_Notify, 1);
  parameters.AddSlider(&softness.x, 0.0f, "Softness X", KId("SofX"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&softness.y, 0.0f, "Softness Y", KId("SofY"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&softness.z, 0.0f, "Softness Z", KId("SofZ"), KPFL_SoftMaximum, 0.0, 1.0);
  ParametersAddTransform();
}

KRegion3D* KEffectRegion3DPrimitive::FRegion3D() {
  // The hidden sliders keep whatever they held; under the lock their values do not count.
  if (softnessLock) softness.y = softness.z = softness.x;
  auto* region = new KRegion3D(regionType);
  region->Set(transform.GetMatrix(), invert, softness);
  return region;
}

KMessageList* KEffectRegion3DPrimitive::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectRegion3DCreate::AffectInputs(id, value);
  if (id == KId("SofL")) {
    // The value is the new lock state. Checked (1) gives 0 and hides Y and Z; unchecked gives 1
    // and shows them.
    const float shown = value.number == 0 ? 1.0f : 0.0f;
    messages->AddLast(new KMessage(KMT_Visible, KId("SofY"), shown));
    messages->AddLast(new KMessage(KMT_Visible, KId("SofZ"), shown));
  }
  return messages;
}
