/*
 * Registers the inputs of Shape Create 3D on block, the structure every parameter writes into. The
 * inputs cover the shape, extrusion depth and steps, caps, UV mapping, straight or bevelled edges,
 * and normal smoothing. AffectInputs keeps the last "Edge Type" and "Bevel Lock" in remembered.
 * With them it decides which bevel inputs show: lock, width and steps follow the edge type, and
 * height needs a bevelled edge with the lock off. "UV Mapping Scale" shows only for "Along Edge".
 */
#include "Effects3D/KEffectShapeCreate3D.h"

#include "KEffectMessages.h"
#include "KParameter.h"
#include "KParameterValue.h"

namespace {

// Ids that AffectInputs compares against or shows and hides, kept here so the constructor and
// AffectInputs use the same values.
const uint32_t kUVMapping = KId("UVMa");
const uint32_t kUVScale = KId("UVMS");
const uint32_t kEdgeType = KId("EdTy");
const uint32_t kBevelLock = KId("BeLo");
const uint32_t kBevelWidth = KId("BeWi");
const uint32_t kBevelHeight = KId("BeHe");
const uint32_t kBevelSteps = KId("BeSt");
constexpr uint32_t kSoftRange = KPFL_SoftMinimum | KPFL_SoftMaximum;

}  // namespace

KEffectShapeCreate3D::KEffectShapeCreate3D() {
  // Alias for the extrusion settings inside block; every reference below targets block itself, not
  // a copy.
  K3ObjectShapeExtrudeData& e = block.extrusion;
  parameters.AddShape(reinterpret_cast<void**>(&block.shape), "Shape", 2, KPFL_MainInput);
  // "Type" shares its id with "UV Mapping Side"; no step reads it.
  parameters.AddButtons(&block.type, 0, "Type", kUVMapping, KPFL_Notify, "Extrude", "[end]");
  parameters.AddScrew(&e.depth, 0.0f, "Extrude", KId("Extr"), kSoftRange, 0.0, 1.0);
  parameters.AddSliderInt(&e.extrudeSteps, 1, "Extrude Steps", KId("ExSt"), KPFL_SoftMaximum, 1, 8);
  // These checkboxes pass 2 as their last argument where the other checkboxes in these files pass
  // 1.
  parameters.AddCheckbox(&e.capFront, true, "Cap Front", KId("CapF"), 0x0, 2);
  parameters.AddCheckbox(&e.capBack, true, "Cap Back", KId("CapB"), 0x0, 2);
  // Because this shares kUVMapping with "Type", a notification with that id is handled as the UV
  // side: 1 ("Along Edge") shows "UV Mapping Scale".
  parameters.AddButtons(&e.uvSide, 0, "UV Mapping Side", kUVMapping, KPFL_Notify, "Frontal", "Along Edge", "[end]");
  parameters.AddButtons(&e.uvScale, 0, "UV Mapping Scale", kUVScale, 0x0, "All Shapes", "Each Shape", "Absolute",
                        "[end]");
  parameters.AddButtons(&e.edgeType, 0, "Edge Type", kEdgeType, KPFL_Notify, "Straight", "Bevel", "[end]");
  // Notifies on change, so AffectInputs can hide "Bevel Height" while the lock is on.
  parameters.AddCheckbox(&e.bevelLock, true, "Bevel Lock", kBevelLock, KPFL_Notify, 1);
  parameters.AddSlider(&e.bevelWidth, 0.01f, "Bevel Width", kBevelWidth, 0x0, 0.0, 0.1);
  parameters.AddSlider(&e.bevelHeight, 0.01f, "Bevel Height", kBevelHeight, 0x0, 0.0, 0.1);
  parameters.AddSliderInt(&e.bevelSteps, 5, "Bevel Steps", kBevelSteps, KPFL_SoftMaximum, 1, 8);
  // Registered hidden, and no branch of AffectInputs shows it.
  parameters.AddSlider(&e.bevelRoundness, 0.0f, "Bevel Roundness", KId("BeRo"), kSoftRange | KPFL_Hidden, 0.0, 1.0);
  parameters.AddSlider(&e.normalsSmooth, 1.0f, "Normals Smooth", KId("NoSm"), kSoftRange, 0.0, 1.0);
  parameters.AddSlider(&e.normalsSmoothAngle, 10.0f, "Normals Smooth Angle", KId("NoSA"), KPFL_SoftMaximum, 0.0,
                       90.0);
  // Start values of what AffectInputs remembers. Edge type 0 matches the "Straight" default. The
  // lock starts false, so until a "Bevel Lock" notification arrives, switching to Bevel also shows
  // "Bevel Height".
  remembered.extrusion.edgeType = 0;
  remembered.extrusion.bevelLock = false;
}

KMessageList* KEffectShapeCreate3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectCreate3D::AffectInputs(id, value);
  K3ObjectShapeExtrudeData& r = remembered.extrusion;
  if (id == kBevelLock) {
    r.bevelLock = value.number > 0;
    // Height shows only for a bevelled edge with the lock off. Example: edge type 1 and the lock
    // unchecked (0) show it; lock 1 hides it; edge type 0 hides it either way.
    KShowInput(messages, kBevelHeight, r.edgeType == 1 && value.number < 1);
  } else if (id == kEdgeType) {
    // Stored before the visibility calls so that a later lock change tests the current edge type.
    r.edgeType = value.number;
    const bool bevel = value.number == 1;
    KShowInput(messages, kBevelLock, bevel);
    KShowInput(messages, kBevelWidth, bevel);
    KShowInput(messages, kBevelHeight, bevel && !r.bevelLock);
    KShowInput(messages, kBevelSteps, bevel);
  } else if (id == kUVMapping) {
    KShowInput(messages, kUVScale, value.number == 1);
  }
  return messages;
}
