/*
 * Binds the hair generator's settings in data to inputs, builds a K3ObjectHair for each incoming
 * mesh, and keeps the colour inputs' visibility in step with the colour mode and count.
 * ProcessGeometry hands the mesh to data only for the constructor call and then copies any failure
 * from data back to the effect. AffectInputs remembers the last mode and count it saw, so a change
 * to either input can recompute the visibility of the count input and of every colour input.
 */
#include "Effects3D/KEffectHair3D.h"

#include <string>

#include "Effects3D/KEffectPolyPlay3D.h"
#include "KCore.h"
#include "KMessage.h"

KEffectHair3D::KEffectHair3D() {
  K3ObjectHairData& d = data;
  parameters.AddRegion3D(reinterpret_cast<void**>(&d.region), "Region", 2, KPFL_MainInput);
  parameters.AddChapter("Transformation");
  parameters.AddSliderSeed(&d.seed, "Random Seed", KId("SEED"), 0);
  parameters.AddSlider(&d.density, 1.0f, "Density", KId("Dens"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&d.densityJitter, 0.0f, "Density Jitter", KId("DenJ"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&d.length, 0.1f, "Length", KId("Leng"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&d.lengthJitter, 0.0f, "Length Jitter", KId("LenJ"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&d.radius, 1.0f, "Radius", KId("Radi"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&d.radiusJitter, 0.0f, "Radius Jitter", KId("RadJ"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSliderInt(&d.sidesRound, 3, "Subdivision Round", KId("SuRo"), KPFL_SoftMaximum, 2, 10);
  parameters.AddSliderInt(&d.sidesSub, 1, "SubSubdivision Round", KId("SuSR"), KPFL_SoftMaximum, 1, 5);
  parameters.AddSliderInt(&d.segments, 1, "Subdivision Height", KId("SuHe"), KPFL_SoftMaximum, 1, 10);
  parameters.AddSlider(&d.taper, 0.0f, "Taper", KId("Tape"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddChapter("Color");
  parameters.AddSliderSeed(&d.colorSeed, "Color Random Seed", KId("CRaS"), 0);
  // Flagged KPFL_Notify so that AffectInputs sees mode changes under "CTyp".
  parameters.AddButtons(&d.colorMode, K3ObjectHairData::kKeep, "Colors", KId("CTyp"), KPFL_Notify, "Keep", "Random",
                        "Selected", "[end]");
  parameters.AddSliderInt(&d.colorCount, 3, "Number of Colors", KId("CCou"), KPFL_Notify, 1,
                          K3ObjectHairData::kMaxColorCount);
  // Colour inputs are numbered from 1 for their labels and ids, while colors is indexed from 0, so
  // "Color 1" writes colors[0].
  for (int n = 1; n <= K3ObjectHairData::kColors; ++n) {
    const std::string label = "Color " + std::to_string(n);
    parameters.AddColor(&d.colors[n - 1], KPolyPlayColorDefault(n), label.c_str(), KPolyPlayColorId(n), 0);
  }
  parameters.AddChapter("Range");
  // The grow settings register their own inputs under the "Range" chapter.
  d.grow.ParameterListAdd(parameters);
}

K3Object* KEffectHair3D::ProcessGeometry(K3Object* mesh) {
  // The mesh is set only for the constructor and cleared afterwards, so data holds no pointer to
  // it once the call returns.
  data.mesh = mesh;
  K3Object* result = new K3ObjectHair(data);
  data.mesh = nullptr;
  // The failure is copied only when data reports one; a null failure leaves the effect's own
  // failure as it was.
  if (data.failure) failure = data.failure;
  return result;
}

KMessageList* KEffectHair3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffect3D::AffectInputs(id, value);
  // Ids other than the two colour inputs return the base messages unchanged.
  if (id != KId("CTyp") && id != KId("CCou")) return messages;
  // Stores the mode so that a later count change can still tell whether "Selected" is active.
  if (id == KId("CTyp")) shownMode = value.number;
  // A connected number may carry any count; no more colours show than the generator uses.
  if (id == KId("CCou"))
    shownCount = value.number < 1                               ? 1
                 : value.number > K3ObjectHairData::kMaxColorCount ? K3ObjectHairData::kMaxColorCount
                                                                   : value.number;
  const auto show = [messages](uint32_t target, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  };
  const bool selected = shownMode == K3ObjectHairData::kSelected;
  // "Number of Colors" shows only in the "Selected" mode.
  show(KId("CCou"), selected);
  // Colour n shows only in "Selected" and only up to the remembered count. With a count of 5,
  // colours 1 to 5 show and the rest are hidden.
  for (int n = 1; n <= K3ObjectHairData::kColors; ++n) show(KPolyPlayColorId(n), selected && n <= shownCount);
  return messages;
}
