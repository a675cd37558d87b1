/*
 * Registers the Align 3D inputs and applies the tool: each incoming mesh is copied, and the copy
 * is aligned to the Center transformation using the per-axis positions and amounts on the enabled
 * axes. The input mesh is left unchanged, and the caller owns the returned copy.
 */
#include "Effects3D/KEffectAlign3D.h"

#include "KCore.h"

namespace {

// Default for Center is a transformation of type 1 with its scale lock turned on.
KTransformation CentreDefault() {
  KTransformation t;
  t.type = 1;
  t.scaleLock = true;
  return t;
}

}  // namespace

// The checkbox defaults match the field initialisers: Y is on, and X and Z are off. The Y position
// default of −1 puts the bounding box's minimum on the centre, and each Amount default of 1 moves
// the mesh the full way.
KEffectAlign3D::KEffectAlign3D() {
  const uint32_t slider = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Align 3D");
  parameters.AddTransformation(&centre, CentreDefault(), "Center", KId("Cent"), KPFL_Viewer, KTT_All);
  parameters.AddCheckbox(&alignX, false, "Align X", KId("AliX"), KPFL_Notify, 1);
  parameters.AddSlider(&alignPosition.x, 0.0f, "Align X Position", KId("AlPX"), slider, -1.0, 1.0);
  parameters.AddSlider(&alignAmount.x, 1.0f, "Align X Amount", KId("AlAX"), slider, 0.0, 1.0);
  parameters.AddCheckbox(&alignY, true, "Align Y", KId("AliY"), KPFL_Notify, 1);
  parameters.AddSlider(&alignPosition.y, -1.0f, "Align Y Position", KId("AlPY"), slider, -1.0, 1.0);
  parameters.AddSlider(&alignAmount.y, 1.0f, "Align Y Amount", KId("AlAY"), slider, 0.0, 1.0);
  parameters.AddCheckbox(&alignZ, false, "Align Z", KId("AliZ"), KPFL_Notify, 1);
  parameters.AddSlider(&alignPosition.z, 0.0f, "Align Z Position", KId("AlPZ"), slider, -1.0, 1.0);
  parameters.AddSlider(&alignAmount.z, 1.0f, "Align Z Amount", KId("AlAZ"), slider, 0.0, 1.0);
}

const char* KEffectAlign3D::Category() { return "Talvix\\3D"; }

const char* KEffectAlign3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3Aln";
    // The trailing blank is part of the registered text.
    case KPN_Help: return "Align an object relative to ";
    default: return "Align 3D";
  }
}

// Works on a copy, so the mesh passed in is never modified.
K3Object* KEffectAlign3D::ProcessGeometry(K3Object* mesh) {
  K3Object* result = mesh->CopyOf();
  result->Align(centre, alignPosition, alignX, alignY, alignZ, alignAmount);
  return result;
}
