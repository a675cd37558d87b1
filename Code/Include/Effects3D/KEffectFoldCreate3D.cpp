/*
 * Binds the Fold Create 3D inputs to the fields of block. AffectInputs then shows or hides the
 * type-specific inputs whenever "Type" changes. The ids that the visibility rule names are kept as
 * constants, so the constructor and AffectInputs use the same values.
 */
#include "Effects3D/KEffectFoldCreate3D.h"

#include "KEffectMessages.h"
#include "KParameter.h"
#include "KParameterValue.h"

namespace {

const uint32_t kType = KId("Type");
const uint32_t kFoldMap = KId("FoMa");
const uint32_t kMapChannel = KId("MaCh");
const uint32_t kFoldFrom = KId("FoFr");
const uint32_t kOverlap = KId("Over");

}  // namespace

KEffectFoldCreate3D::KEffectFoldCreate3D() {
  // Set before the inputs are registered; the AddButtons calls below also pass 1 and 0 as their
  // defaults.
  block.type = 1;
  block.direction = 0;
  parameters.AddSliderInt(&block.cellsAcross, 10, "Subdivision Width", KId("SuWi"), KPFL_SoftMaximum, 1, 40);
  parameters.AddSliderInt(&block.cellsUp, 10, "Subdivision Height", KId("SuHe"), KPFL_SoftMaximum, 1, 40);
  parameters.AddRange(&block.range, KRange(0.0f, 1.0f), "Grow In", "Grow Out", KId("GrIn"), KId("GrOu"), 0x0, 0.0,
                      1.0);
  // Default 1 is "Parallel". This is the input flagged KPFL_Notify, and its id is the one
  // AffectInputs reacts to.
  parameters.AddButtons(&block.type, 1, "Type", kType, KPFL_Notify, "Mapped", "Parallel", "Zig Zag", "[end]");
  parameters.AddImage(reinterpret_cast<void**>(&block.foldMap), "Fold Map", kFoldMap, KPFL_Viewer);
  parameters.AddButtonsChannel(&block.mapChannel, 0, "Map Channel", kMapChannel, 0x0);
  parameters.AddButtons(&block.direction, 0, "Direction", KId("Dire"), 0x0, "Horizontal", "Vertical", "[end]");
  parameters.AddCheckbox(&block.flipHorizontal, false, "Flip Horizontal", KId("FlHo"), 0x0, 2);
  parameters.AddCheckbox(&block.flipVertical, false, "Flip Vertical", KId("FlVe"), 0x0, 2);
  // "Fold Direction" has an id of its own, so that the "Type" rule's "FoFr" reaches "Fold From".
  parameters.AddButtons(&block.foldDirection, 0, "Fold Direction", KId("FoDi"), 0x0, "Front", "Back", "Alternate",
                        "Random", "[end]");
  parameters.AddButtons(&block.foldFrom, 0, "Fold From", kFoldFrom, 0x0, "Most Recent", "Least Recent", "[end]");
  parameters.AddSlider(&block.foldLength, 1.0f, "Fold Length", KId("FoLe"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddButtons(&block.foldCurve, 0, "Fold Curve", KId("FoCu"), 0x0, "Linear", "Ease In", "Ease Out",
                        "Ease In/Out", "[end]");
  parameters.AddSlider(&block.overlap, 0.5f, "Overlap", kOverlap, KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&block.fadeInFraction, 0.25f, "Fadein Fraction", KId("Fade"), 0x0, 0.0, 1.0);
}

// The base class's messages come first. Only a change of "Type" adds visibility messages; every
// other id returns them unchanged.
KMessageList* KEffectFoldCreate3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectCreate3D::AffectInputs(id, value);
  if (id != kType) return messages;
  // Only "Mapped" (0) counts as mapped. For example, "Zig Zag" (2) hides the map, channel and
  // "Fold From" inputs and shows "Overlap", while "Mapped" does the reverse.
  const bool mapped = value.number == 0;
  KShowInput(messages, kFoldMap, mapped);
  KShowInput(messages, kMapChannel, mapped);
  KShowInput(messages, kFoldFrom, mapped);
  KShowInput(messages, kOverlap, !mapped);
  return messages;
}
