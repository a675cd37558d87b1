/*
 * Registers the inputs of World Space Create 3D on block. These cover subdivision counts, fragment
 * or mesh output, a position map image, the image channel and inversion used for each axis,
 * fragment size, scene scale, and a clip mode with relative and absolute amounts. AffectInputs
 * shows the clip amount that belongs to the chosen clip type.
 */
#include "Effects3D/KEffectWorldSpaceCreate3D.h"

#include "KEffectMessages.h"
#include "KParameter.h"
#include "KParameterValue.h"

namespace {

// Ids shared by the constructor and AffectInputs for the clip controls.
const uint32_t kClipType = KId("ClTy");
const uint32_t kClipRelative = KId("ClRe");
const uint32_t kClipAbsolute = KId("ClAb");

}  // namespace

KEffectWorldSpaceCreate3D::KEffectWorldSpaceCreate3D() {
  K3ObjectWorldSpaceData& b = block;
  // 0 Automatic or 1 Custom. The width and height counts below are limited to 2..2000 cells.
  parameters.AddButtons(&b.subdivisions, 0, "Subdivisions", KId("Subd"), 0x0, "Automatic", "Custom", "[end]");
  parameters.AddSliderInt(&b.cellsAcross, 100, "Subdivision Width", KId("SuWi"), KPFL_SoftMaximum, 2, 2000);
  parameters.AddSliderInt(&b.cellsUp, 100, "Subdivision Height", KId("SuHe"), KPFL_SoftMaximum, 2, 2000);
  parameters.AddButtons(&b.type, 0, "Type", KId("Type"), 0x0, "Fragments", "Mesh", "[end]");
  parameters.AddImage(reinterpret_cast<void**>(&b.positionMap), "Position Map", KId("PoMa"), KPFL_Viewer);
  // Each axis picks one of six sources. The defaults map X to R (0), Y to G (1) and Z to B (2).
  parameters.AddButtons(&b.channelX, 0, "Channel X", KId("ChaX"), 0x0, "R", "G", "B", "X", "Y", "Z", "[end]");
  parameters.AddCheckbox(&b.invertX, false, "Channel X Invert", KId("ChXI"), 0x0, 1);
  parameters.AddButtons(&b.channelY, 1, "Channel Y", KId("ChaY"), 0x0, "R", "G", "B", "X", "Y", "Z", "[end]");
  parameters.AddCheckbox(&b.invertY, false, "Channel Y Invert", KId("ChYI"), 0x0, 1);
  parameters.AddButtons(&b.channelZ, 2, "Channel Z", KId("ChaZ"), 0x0, "R", "G", "B", "X", "Y", "Z", "[end]");
  parameters.AddCheckbox(&b.invertZ, false, "Channel Z Invert", KId("ChZI"), 0x0, 1);
  // Both minimums are 0.0001 rather than 0, so neither the fragment size nor the scene scale can
  // be set to zero.
  parameters.AddSlider(&b.fragmentSize, 0.1f, "Fragment Size", KId("FrSi"), KPFL_SoftMaximum, 0.0001, 1.0);
  parameters.AddSlider(&b.scaleScene, 1.0f, "Scale Scene", KId("Scal"), KPFL_SoftMaximum, 0.0001, 10.0);
  // Notifies so that AffectInputs can switch between the relative and absolute clip amounts.
  parameters.AddButtons(&b.clipType, 0, "Clip Type", kClipType, KPFL_Notify, "Absolute", "Relative", "Median",
                        "[end]");
  parameters.AddSlider(&b.clipRelative, 0.1f, "Clip Relative", kClipRelative, 0x0, 0.0, 1.0);
  parameters.AddSlider(&b.clipAbsolute, 10.0f, "Clip Absolute", kClipAbsolute, KPFL_SoftMaximum, 0.0, 1000.0);
}

KMessageList* KEffectWorldSpaceCreate3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectCreate3D::AffectInputs(id, value);
  if (id != kClipType) return messages;
  // Relative (1) and Median (2) both show "Clip Relative". Only Absolute (0) shows "Clip
  // Absolute", so exactly one of the two is visible.
  KShowInput(messages, kClipRelative, value.number != 0);
  KShowInput(messages, kClipAbsolute, value.number == 0);
  return messages;
}
