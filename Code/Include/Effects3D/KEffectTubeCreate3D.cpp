/*
 * Registers the inputs of Tube Create 3D on block and its shaping settings. These cover profile
 * shape and size, segments, path degree and range, surface smoothing angles, taper, twist, and how
 * the path points are created. One 3D point input exists for every possible manual point, each
 * with a numbered label. AffectInputs remembers the last "Point Creation" and "Point Count" and
 * shows only the manual points in use. The point offset and jitter show only for automatic
 * creation.
 */
#include "Effects3D/KEffectTubeCreate3D.h"

#include "KEffectMessages.h"
#include "KParameter.h"
#include "KParameterValue.h"

namespace {

// Ids of the two notifying inputs that AffectInputs handles.
const uint32_t kCreation = KId("PCre");
const uint32_t kCount = KId("PCnt");
// Point i has the id "Po0" followed by the character '0' + i.
constexpr uint32_t kFirstPoint = 0x506F3030;
// One colour shared by the taper and twist curves.
const KColor kCurveColour(0.5f, 0.0f, 1.0f, 0.0f);

}  // namespace

KEffectTubeCreate3D::KEffectTubeCreate3D() {
  // Aliases for block and its shaping part; every input below writes straight into these members.
  K3ObjectTubeData& b = block;
  KShapeShapingData& s = b.shaping;
  parameters.AddShape(reinterpret_cast<void**>(&b.shape), "Shape", 2, KPFL_MainInput);
  parameters.AddChapter("Controls");
  parameters.AddButtons(&b.profile, 0, "Profile", KId("PTyp"), 0x0, "Polygon", "Star", "Custom", "[end]");
  parameters.AddCheckbox(&b.profileInvert, false, "Profile Invert Orientation", KId("PInv"), 0x0, 1);
  parameters.AddSliderInt(&b.profileSegments, 5, "Profile Segments", KId("PSeg"), KPFL_SoftMaximum, 2, 10);
  parameters.AddSlider(&b.radius, 0.1f, "Radius", KId("Radi"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&b.additionalRadius, 0.05f, "Additional Radius", KId("RAdd"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddAngle(&b.rotation, 0.0f, "Rotation", KId("Rota"), 0x0, KAT_Radians);
  // Shares its id with "Profile"; the host keeps the two inputs apart by their labels.
  parameters.AddButtons(&s.subdivision, 0, "Segments Subdivision", KId("PTyp"), 0x0, "Global", "Between Points",
                        "[end]");
  parameters.AddSliderInt(&s.segments, 32, "Segments", KId("Segm"), KPFL_SoftMaximum, 3, 128);
  parameters.AddChapter("Path");
  parameters.AddCheckbox(&s.parallel, true, "Profile Parallel", KId("Para"), 0x0, 1);
  parameters.AddSliderInt(&s.degree, 2, "Degree", KId("Degr"), 0x0, 1, 4);
  // One range control writing both ends of b.range, with "RanL" for the start and "RanH" for the
  // end, each limited to 0..1.
  parameters.AddRange(&b.range, KRange(0.0f, 1.0f), "Range Start", "Range End", KId("RanL"), KId("RanH"), 0x0, 0.0,
                      1.0);
  parameters.AddScrew(&b.rangeOffset, 0.0f, "Range Offset", KId("ROff"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0,
                      1.0);
  parameters.AddCheckbox(&b.lockSegments, false, "Lock Segments", KId("LoSe"), 0x0, 1);
  parameters.AddChapter("Surface");
  parameters.AddSlider(&b.smoothAngleProfile, 20.0f, "Smooth Angle Profile", KId("SAPr"), 0x0, 0.0, 180.0);
  parameters.AddSlider(&b.smoothAnglePath, 90.0f, "Smooth Angle Path", KId("SAPa"), 0x0, 0.0, 180.0);
  parameters.AddChapter("Taper");
  parameters.AddButtons(&s.taperType, 0, "Taper", KId("Tape"), 0x0, "None", "Linear", "Curved", "Custom", "[end]");
  parameters.AddSlider(&s.taperMinimum, 0.0f, "Taper Minimum", KId("TMin"), KPFL_SoftMaximum, 0.0, 3.0);
  parameters.AddSlider(&s.taperMaximum, 1.0f, "Taper Maximum", KId("TMax"), KPFL_SoftMaximum, 0.0, 3.0);
  parameters.AddCurve(&s.taperCurve, "Taper Curve", KId("TCur"), 0x0, kCurveColour);
  parameters.AddCheckbox(&s.taperRelative, false, "Taper Relative to Range", KId("TRel"), 0x0, 1);
  parameters.AddChapter("Twist");
  parameters.AddButtons(&s.twistType, 0, "Twist", KId("Twis"), 0x0, "None", "Linear", "Curved", "Custom", "[end]");
  parameters.AddAngle(&s.twistStart, 0.0f, "Twist Start", KId("TwMi"), 0x0, KAT_Radians);
  parameters.AddAngle(&s.twistEnd, 360.0f, "Twist End", KId("TwMa"), 0x0, KAT_Radians);
  parameters.AddCurve(&s.twistCurve, "Twist Curve", KId("TwCu"), 0x0, kCurveColour);
  parameters.AddCheckbox(&s.twistRelative, false, "Twist Relative to Range", KId("TwRe"), 0x0, 1);
  parameters.AddChapter("Points");
  // Notifies on change: 0 Manual, 1 Automatic, 2 From Object, as tested in AffectInputs.
  parameters.AddButtons(&b.pointCreation, 0, "Point Creation", kCreation, KPFL_Notify, "Manual", "Automatic",
                        "From Object", "[end]");
  // Notifies so that changing the count updates which manual points show; limited to 3..64.
  parameters.AddSliderInt(&b.pointCount, 5, "Point Count", kCount, KPFL_Notify, 3, 64);
  // Offset and jitter are shown by AffectInputs only for Automatic creation.
  parameters.AddPoint3D(&b.pointOffset, KVector3(0, 0, 1), "Point Offset", KId("PoOf"), 0x0);
  parameters.AddPoint3D(&b.pointJitter, KVector3(0.5f, 0.5f, 0), "Point Jitter", KId("PoJi"), 0x0);
  parameters.AddSlider(&b.pointJitterMultiplier, 1.0f, "Point Jitter Multiplier", KId("PoJM"), KPFL_SoftMaximum, 0.0,
                       3.0);
  parameters.AddSliderSeed(&b.pointJitterSeed, "Point Jitter Seed", KId("PoJS"), 0x0);
  // Each point's label is kept in the member array pointLabels, one per point, so the label lives
  // as long as the effect.
  for (int i = 0; i < K3ObjectTubeData::kMaxPoints; ++i) {
    pointLabels[i].Numbered("Point", i + 1, true);
    // Default positions zig-zag in y along x: point index 3 starts at (3, 1, 1) and index 4 at (4,
    // 0, 1).
    parameters.AddPoint3D(&b.points[i], KVector3(float(i), float(i % 2), 1.0f), pointLabels[i].Get(),
                          kFirstPoint + uint32_t(i), KPFL_Viewer);
  }
}

KMessageList* KEffectTubeCreate3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectCreate3D::AffectInputs(id, value);
  // Notifications from other inputs change nothing beyond what the base class returns.
  if (id != kCount && id != kCreation) return messages;
  if (id == kCount) {
    // Only the count is updated here; the creation mode keeps its last remembered value.
    rememberedCount = value.number;
  } else {
    rememberedCreation = value.number;
    // Offset and jitter show only for 1 (Automatic). Manual and From Object hide both.
    KShowInput(messages, KId("PoOf"), value.number == 1);
    KShowInput(messages, KId("PoJi"), value.number == 1);
  }
  // Every point is decided afresh on each notification. Example: Manual with count 5 shows indices
  // 0 to 4 and hides the rest; switching to Automatic or From Object hides all of them.
  for (int i = 0; i < K3ObjectTubeData::kMaxPoints; ++i)
    KShowInput(messages, kFirstPoint + uint32_t(i), rememberedCreation == 0 && i < rememberedCount);
  return messages;
}
