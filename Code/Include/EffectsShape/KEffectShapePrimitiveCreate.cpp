/*
 * Builds the Primitive Create tool. FShape makes one primitive from the tool's own parameters, or
 * one per data element, each through FShapeOne, which builds a single shape list with its centring
 * matrix. For each element, channels looked up by name override the type, steps and angle, colour
 * channels set the fill and pen overrides, and a position channel then moves the list. The data
 * path is bounded by kMaxShapes.
 */
#include "EffectsShape/KEffectShapePrimitiveCreate.h"

#include <algorithm>
#include <memory>

#include "KData.h"
#include "KDataChannel.h"
#include "KWorkBound.h"
#include "KMessage.h"
#include "KShapeGroup.h"

namespace {

// Data angles are read in degrees and turned into radians with this factor, so 90 becomes about
// 1.5708.
constexpr float kDegrees = 3.1415927f / 180.0f;
// Steps that data may ask for, as the "Steps" slider allows.
constexpr int kMinSteps = 3;
// Data step counts are clamped to this range, so 100 becomes 16 and 0 becomes 3.
constexpr int kMaxSteps = 16;

// The list matrix undoes a scale; a scale of 0 is left out.
float Inverse(float s) { return s == 0.0f ? 1.0f : 1.0f / s; }

// Type 2, and any value other than 0, 1 or 3, gives the rectangle; FShape clamps data types to
// 0..3 before calling this.
ShapePresetType PresetOf(int type) {
  switch (type) {
    case 0: return SPR_Cross;
    case 1: return SPR_Polygon;
    case 3: return SPR_Star;
    default: return SPR_Rectangle;
  }
}

// Reads four floats for element i, stepping floatStride floats per element. The index is computed
// in size_t, so a large i times the stride cannot overflow an int.
KColor ColourOf(const KDataChannel& channel, int i) {
  const float* v = &channel.floatValues[size_t(i) * size_t(channel.floatStride)];
  return KColor(v[0], v[1], v[2], v[3]);
}

}  // namespace

KEffectShapePrimitiveCreate::KEffectShapePrimitiveCreate() {
  parameters.AddChapter("Shape Primitive Create");
  parameters.AddList(&type, 0, "Type", KId("Type"), 1, "Cross", "Polygon", "Rectangle", "Star", "[end]");
  parameters.AddSlider(&sizeX, 0.5f, "Size X", KId("SizX"), 0xC00, 0.0, 1.0);
  parameters.AddSlider(&sizeY, 0.25f, "Size Y", KId("SizY"), 0xC00, 0.0, 1.0);
  parameters.AddSliderInt(&steps, 4, "Steps", KId("Step"), 0x800, 3, 16);
  parameters.AddAngle(&angleStart, 0.5f, "Angle Start", KId("Angl"), 0xC00, KAT_Radians);
  parameters.AddChapter("Data");
  parameters.AddData(reinterpret_cast<void**>(&data), "Data", 2, 8);
  parameters.AddCheckbox(&dataEnable, true, "Data Enable", KId("DEna"), 0, 1);
  parameters.AddText(&namePosition, "position", "Channel Name Position (3f in)", KId("DNPo"), 0, 1);
  parameters.AddText(&nameType, "type", "Channel Name Type (1i in)", KId("DNTy"), 0, 1);
  parameters.AddText(&nameScale, "scale", "Channel Name Scale (1f/2f in)", KId("DNSc"), 0, 1);
  parameters.AddText(&nameSteps, "steps", "Channel Name Steps (1i in)", KId("DNSt"), 0, 1);
  parameters.AddText(&nameAngle, "angle", "Channel Name Angle (1f in)", KId("DNAn"), 0, 1);
  // The two colour names share one id.
  parameters.AddText(&nameFill, "color", "Channel Name Color Fill (4f in)", KId("DNCo"), 0, 1);
  parameters.AddText(&nameOutline, "coloroutline", "Channel Name Color Outline (4f in)", KId("DNCo"), 0, 1);
  ParametersAddTransform();
  ParametersAddShading();
}

KMessageList* KEffectShapePrimitiveCreate::AffectInputs(unsigned id, KParameterValue& value) {
  // Held: a message that cannot be made frees the list.
  std::unique_ptr<KMessageList> messages(KEffectShape::AffectInputs(id, value));
  if (id == KId("Type")) {
    const int t = value.number;
    // Each visibility message carries 1 for shown and 0 for hidden: "Steps" shows only for the
    // polygon and the star, and "Angle Start" hides only for the rectangle.
    messages->AddLast(new KMessage(KMT_Visible, KId("Step"), t == 1 || t == 3 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("Angl"), t == 2 ? 0.0f : 1.0f));
  }
  return messages.release();
}

KShapeList* KEffectShapePrimitiveCreate::FShapeOne(KEffectShapePrimitiveCreateParams params, bool fillOverride,
                                                   bool penOverride, const KColor& fill, const KColor& pen) {
  // Held until handed over: memory running out part-way frees what was made.
  auto shape = std::make_unique<KShape>();
  shape->AddShape(PresetOf(params.type), KVector2(params.sizeX, params.sizeY), params.steps, params.angle);
  // The cross (type 0) uses sizeX on both axes, and every other type uses sizeY for Y. For
  // example, a star with sizes 0.5 and 0.25 gets a list scale of 2 and 4.
  const KVector3 scale(params.sizeX, params.type == 0 ? params.sizeX : params.sizeY, 1.0f);
  if (fillOverride) {
    shape->fillOverride = true;
    shape->fillColor = fill;
  }
  if (penOverride) {
    shape->penOverride = true;
    shape->penColor = pen;
  }
  auto list = std::make_unique<KShapeList>();
  list->AddLast(shape.release());
  // The list matrix gets a move of (0.5, 0.5) and a scale by the reciprocal of the sizes the
  // preset was built with.
  list->matrix.Move(0.5f, 0.5f, 0.0f).Scale(Inverse(scale.x), Inverse(scale.y), Inverse(scale.z));
  return list.release();
}

KShapeGroup* KEffectShapePrimitiveCreate::FShape() {
  const KEffectShapePrimitiveCreateParams own{type, steps, sizeX, sizeY, angleStart};
  auto group = std::make_unique<KShapeGroup>();  // held: memory running out part-way frees it
  // If data is disabled, missing or has no channels, one primitive is made from the tool's own
  // parameters with no colour overrides.
  if (!dataEnable || !data || data->channels.empty()) {
    group->Add(FShapeOne(own, false, false, KColor(), KColor()), false);
    return group.release();
  }
  // One shape list per element: a data set far larger than a frame can show fails the step.
  if (!KWorkBound::Check(data->minCount, kMaxShapes, Name(KPN_DisplayName), "Data", "shapes", stepFailure))
    return group.release();
  // A channel that is not found is nullptr, and the tool's own value is kept for that property;
  // the colours are looked up with GetChannel rather than GetChannelFlexible.
  const KDataChannel* position = data->GetChannelFlexible(namePosition, KPT_Point);
  const KDataChannel* types = data->GetChannelFlexible(nameType, KPT_Int);
  const KDataChannel* stepCounts = data->GetChannelFlexible(nameSteps, KPT_Int);
  const KDataChannel* angles = data->GetChannelFlexible(nameAngle, KPT_Float);
  const KDataChannel* fills = data->GetChannel(nameFill, KPT_Color);
  const KDataChannel* outlines = data->GetChannel(nameOutline, KPT_Color);
  for (int i = 0; i < data->minCount; ++i) {
    KEffectShapePrimitiveCreateParams p = own;
    // The type is clamped to 0..3, so -1 becomes the cross and 7 the star.
    if (types) p.type = std::min(std::max(types->intValues[size_t(i) * size_t(types->intStride)], 0), 3);
    if (stepCounts)
      p.steps = std::min(std::max(stepCounts->intValues[size_t(i) * size_t(stepCounts->intStride)], kMinSteps),
                         kMaxSteps);
    if (angles) p.angle = angles->floatValues[size_t(i) * size_t(angles->floatStride)] * kDegrees;
    // If a colour channel is present, every element gets that override, each with its own colour.
    KShapeList* list = FShapeOne(p, fills != nullptr, outlines != nullptr, fills ? ColourOf(*fills, i) : KColor(),
                                 outlines ? ColourOf(*outlines, i) : KColor());
    if (position) {
      const float* v = &position->floatValues[size_t(i) * size_t(position->floatStride)];
      KMatrix4 m;
      // Only the first two floats of the position are used; the move along z is 0.
      m.Move(v[0], v[1], 0.0f);
      list->Transform(m);
    }
    group->Add(list, false);
  }
  return group.release();
}
