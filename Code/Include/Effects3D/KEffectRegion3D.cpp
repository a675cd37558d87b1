/*
 * Keeps the region output. Each request replaces it by what FRegion3D builds, deleting the old
 * region unless the same one comes back, then applies "Transform" when declared. The destructor
 * deletes the last region.
 */
#include "Effects3D/KEffectRegion3D.h"

#include "Effects3D/KRegion3D.h"
#include "KCore.h"

KEffectRegion3D::KEffectRegion3D() {
  outputs.AddRegion3D(reinterpret_cast<void**>(&output), "Output", KId("PR3D"), 1);
}

KEffectRegion3D::~KEffectRegion3D() { KSAFE_DELETE(output); }

void KEffectRegion3D::ProcessData() {
  KRegion3D* made = FRegion3D();
  // A returned pointer equal to the current output is kept rather than deleted.
  if (made != output) KSAFE_DELETE(output);
  output = made;
  // Placement is applied after building; a null region is skipped.
  if (transformEnabled && output) output->Transform(transform.GetMatrix());
}

KMessageList* KEffectRegion3D::AffectInputs(unsigned id, KParameterValue& value) {
  return KEffect::AffectInputs(id, value);
}

void KEffectRegion3D::ParametersAddTransform() {
  transformEnabled = true;
  parameters.AddChapter("Transform");
  // The input's default is the transform's current value.
  parameters.AddTransformation(&transform, transform, "Transform", KId("PeCT"), KPFL_Viewer, KTT_AllToo);
}
