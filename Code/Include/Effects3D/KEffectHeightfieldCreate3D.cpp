/*
 * Binds the heightfield creator's inputs to the fields of block, with each of the two maps getting
 * its own image, channel, scale and offset. AffectInputs shows the sample offsets only for the
 * offset sample type and the four frame points only for the position type. It also hides
 * "Subdivision Height" while "Subdivision Lock" is checked. Both reacting inputs are flagged
 * KPFL_Notify, and their ids are kept as constants shared with AffectInputs.
 */
#include "Effects3D/KEffectHeightfieldCreate3D.h"

#include "KEffectMessages.h"
#include "KParameter.h"
#include "KParameterValue.h"

namespace {

const uint32_t kSampleType = KId("SaTy");
const uint32_t kLock = KId("Lock");
// The soft limits that the scale, offset and sample-offset inputs share.
constexpr uint32_t kSoftRange = KPFL_SoftMinimum | KPFL_SoftMaximum;

}  // namespace

KEffectHeightfieldCreate3D::KEffectHeightfieldCreate3D() {
  // A short alias, so that the long list of registrations reads more easily.
  K3ObjectHeightfieldData& b = block;
  parameters.AddButtons(&b.type, 0, "Type", KId("Type"), 0x0, "Squares", "Bars", "Cubes", "[end]");
  parameters.AddImage(reinterpret_cast<void**>(&b.mapHigh), "Map High", KId("MaHi"), KPFL_Viewer);
  parameters.AddButtonsChannel(&b.highChannel, 4, "Map High Channel", KId("MaHC"), 0x0);
  parameters.AddSlider(&b.highScale, 1.0f, "Map High Scale", KId("MaHM"), kSoftRange, 0.0, 5.0);
  parameters.AddScrew(&b.highOffset, 0.0f, "Map High Offset", KId("MaHO"), kSoftRange, -0.1, 0.1);
  parameters.AddImage(reinterpret_cast<void**>(&b.mapLow), "Map Low", KId("MaLo"), KPFL_Viewer);
  parameters.AddButtonsChannel(&b.lowChannel, 4, "Map Lo Channel", KId("MaLC"), 0x0);
  parameters.AddSlider(&b.lowScale, 1.0f, "Map Low Scale", KId("MaLM"), kSoftRange, 0.0, 5.0);
  parameters.AddScrew(&b.lowOffset, 0.0f, "Map Low Offset", KId("MaLO"), kSoftRange, -0.1, 0.1);
  // When checked, AffectInputs hides "Subdivision Height".
  parameters.AddCheckbox(&b.lock, false, "Subdivision Lock", kLock, KPFL_Notify, 1);
  parameters.AddSliderInt(&b.cellsAcross, 10, "Subdivision Width", KId("SuWi"), KPFL_SoftMaximum, 1, 40);
  parameters.AddSliderInt(&b.cellsUp, 10, "Subdivision Height", KId("SuHe"), KPFL_SoftMaximum, 1, 40);
  parameters.AddSlider(&b.elementScaleX, 1.0f, "Element Scale X", KId("ElSX"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&b.elementScaleY, 1.0f, "Element Scale Y", KId("ElSY"), KPFL_SoftMaximum, 0.0, 1.0);
  // Index 0 is "Center", 1 is "Offset" and 2 is "Position", which are the values AffectInputs
  // compares against.
  parameters.AddButtons(&b.sampleType, 0, "Sample Type", kSampleType, KPFL_Notify, "Center", "Offset", "Position",
                        "[end]");
  parameters.AddSlider(&b.sampleOffsetX, 0.0f, "Sample Offset X", KId("SaOX"), kSoftRange, 0.0, 0.5);
  parameters.AddSlider(&b.sampleOffsetY, 0.5f, "Sample Offset Y", KId("SaOY"), kSoftRange, 0.0, 0.5);
  parameters.AddPoint(&b.k0, KVector2(0.0f, 0.1f), "Sample Top Left", KId("SaTL"), 0x0, KPOT_Frame);
  parameters.AddPoint(&b.k1, KVector2(1.0f, 1.0f), "Sample Top Right", KId("SaTR"), 0x0, KPOT_Frame);
  parameters.AddPoint(&b.k2, KVector2(0.0f, 0.0f), "Sample Bottom Left", KId("SaBL"), 0x0, KPOT_Frame);
  parameters.AddPoint(&b.k3, KVector2(1.0f, 0.0f), "Sample Bottom Right", KId("SaBR"), 0x0, KPOT_Frame);
  parameters.AddChapter("Range");
  parameters.AddRange(&b.rangeFade, KRange(0.0f, 0.1f), "Range Fade Start", "Range Fade End", KId("RaFS"),
                      KId("RaFE"), 0x0, 0.0, 1.0);
  parameters.AddRange(&b.rangeScale, KRange(0.0f, 1.0f), "Range Scale Start", "Range Scale End", KId("RaSS"),
                      KId("RaSE"), 0x0, 0.0, 1.0);
  // The range settings register their own inputs under the "Range" chapter.
  b.range.ParameterListAdd(parameters);
}

KMessageList* KEffectHeightfieldCreate3D::AffectInputs(unsigned id, KParameterValue& value) {
  // The base class's messages come first, and the ids handled here only add to them.
  KMessageList* messages = KEffectCreate3D::AffectInputs(id, value);
  if (id == kSampleType) {
    // Both offsets show only for "Offset" (1); "Center" and "Position" hide them.
    for (uint32_t offset : {KId("SaOX"), KId("SaOY")}) KShowInput(messages, offset, value.number == 1);
    // The four frame points show only for "Position" (2).
    for (uint32_t point : {KId("SaTL"), KId("SaTR"), KId("SaBL"), KId("SaBR")})
      KShowInput(messages, point, value.number == 2);
  } else if (id == kLock) {
    // A checked lock (1) hides "Subdivision Height"; unchecking it shows the input again.
    KShowInput(messages, KId("SuHe"), value.number == 0);
  }
  return messages;
}
