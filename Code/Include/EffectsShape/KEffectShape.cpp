/*
 * Implements the shape base. The constructor exposes the output member to the host. ProcessData
 * replaces the kept group with FShape's new one and then applies the style and transform, but only
 * when ParametersAddShading or ParametersAddTransform set their flags. AffectInputs answers
 * changes of the pen end and line inputs with visibility messages, remembering the line type and
 * count between calls.
 */
#include "EffectsShape/KEffectShape.h"

#include <memory>

#include "KCore.h"
#include "KMessage.h"
#include "KShapeGroup.h"

namespace {

// A visibility message for the input id: value 1 shows it, 0 hides it.
KMessage* Visibility(uint32_t id, bool show) { return new KMessage(KMT_Visible, id, show ? 1.0f : 0.0f); }

}  // namespace

// The output slot points at the member, so the host reads whichever group ProcessData stored last.
KEffectShape::KEffectShape() { outputs.AddShape(reinterpret_cast<void**>(&output), "Output", KId("PShp"), 1); }

KEffectShape::~KEffectShape() { KSAFE_DELETE<KShapeGroup>(output); }

const KShapeGroup& KEffectShape::InputOrEmpty(const KShapeGroup* group) {
  // One static empty group, built on the first call and shared by every tool; callers get it only
  // as const.
  static const KShapeGroup empty;
  return group ? *group : empty;
}

void KEffectShape::ProcessData() {
  KShapeGroup* made = FShape();
  // The old group is freed unless FShape handed back that same pointer. A null result frees it and
  // leaves output null, so no style or transform is applied.
  if (made != output) KSAFE_DELETE<KShapeGroup>(output);
  output = made;
  if (!output) return;
  if (shading) output->SetStyle(style);
  if (transform) output->Transform(transformation.GetMatrix());
}

void KEffectShape::ParametersAddTransform() {
  // This flag is what ProcessData tests before transforming the group.
  transform = true;
  parameters.AddChapter("Transform");
  parameters.AddTransformation(&transformation, transformation, "Transform", KId("PeCT"), 4, KTT_All);
}

void KEffectShape::ParametersAddShading() {
  shading = true;
  // The pen defaults here are thickness 1 in a 0 to 10 range, a Miter join and a Round end.
  KPenStyle& pen = style.pen;
  KShapeEffectDashDotData& dash = pen.dash;
  parameters.AddChapter("Shading");
  parameters.AddCheckbox(&style.channelFill.enabled, style.channelFill.enabled, "Brush Enabled", KId("BrEn"), 0, 1);
  parameters.AddColor(&style.fill.color, KColor(0.8f, 0.2f, 0.3f, 1.0f), "Brush Color", KId("BruR"), 0);
  parameters.AddSlider(&style.channelFill.opacity, 1.0f, "Brush Opacity", KId("BrOp"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&style.channelPen.enabled, style.channelPen.enabled, "Pen Enabled", KId("PnEn"), 0, 1);
  parameters.AddColor(&pen.color, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Pen Color", KId("PnCR"), 0);
  parameters.AddSlider(&style.channelPen.opacity, 1.0f, "Pen Opacity", KId("PnOp"), 0, 0.0, 1.0);
  parameters.AddSlider(&pen.thickness, 1.0f, "Pen Thickness", KId("PnTh"), 0x800, 0.0, 10.0);
  parameters.AddSlider(&pen.thicknessBias, 0.0f, "Pen Thickness Bias", KId("PnTB"), 0xC00, -1.0, 1.0);
  parameters.AddButtons(&pen.joinType, 0, "Pen Join Type", KId("PeJT"), 0, "Miter", "Bevel", "Round", "[end]");
  parameters.AddButtons(&pen.endType, 1, "Pen End Type", KId("PeET"), 1, "Simple", "Round", "[end]");
  parameters.AddSlider(&pen.endRoundness, 1.0f, "Pen End Type Roundness", KId("PeER"), 0, 0.0, 1.0);
  parameters.GroupStart("Pen Line", KId("PeLi"), 0);
  parameters.AddButtons(&dash.lineType, 0, "Pen Line Type", KId("PeLT"), 1, "Solid", "Dashed", "Dotted", "Custom",
                        "[end]");
  parameters.AddSlider(&dash.scale, 1.0f, "Pen Line Scale", KId("PeLS"), 0x800, 0.01, 5.0);
  parameters.AddSliderInt(&dash.count, 3, "Pen Line Count", KId("PeLC"), 1, 1, 16);
  // Dash i defaults to i + 2 and every space to 2, so dash 1 is 2 and dash 16 is 17; labels are
  // numbered from 1.
  for (int i = 0; i < kDashCount; ++i) {
    // The ids run through the characters '0' to '?' in their last byte.
    dashLabels[i].Numbered("Pen Line Dash", i + 1, true);
    spaceLabels[i].Numbered("Pen Line Space", i + 1, true);
    parameters.AddSlider(&dash.dashes[i], float(i + 2), dashLabels[i].Get(), KId("PeD0") + uint32_t(i), 0x800, 0.0,
                         10.0);
    parameters.AddSlider(&dash.spaces[i], 2.0f, spaceLabels[i].Get(), KId("PeS0") + uint32_t(i), 0x800, 0.0, 10.0);
  }
  parameters.GroupEnd();
}

// Scale shows for any line type other than Solid. The first dash shows for Dashed or Custom, and
// the first space for any type but Solid. The other dashes and spaces show only for Custom and
// below the count, so Custom with count 3 shows dashes and spaces 1 to 3.
void KEffectShape::AddDashVisibility(KMessageList& messages) const {
  // This reads the remembered state rather than the incoming value, because a type change and a
  // count change each update only their own half.
  const int type = reported.pen.dash.lineType, count = reported.pen.dash.count;
  messages.AddLast(Visibility(KId("PeLS"), type >= 1));
  for (int i = 0; i < kDashCount; ++i) {
    const bool custom = type == 3 && i < count;
    messages.AddLast(Visibility(KId("PeD0") + uint32_t(i), i == 0 ? (type == 1 || type == 3) : custom));
    messages.AddLast(Visibility(KId("PeS0") + uint32_t(i), i == 0 ? type > 0 : custom));
  }
}

KMessageList* KEffectShape::AffectInputs(unsigned id, KParameterValue& value) {
  // Held: a message that cannot be made frees the list.
  std::unique_ptr<KMessageList> messages(KEffect::AffectInputs(id, value));
  if (id == KId("PeET")) {
    // The roundness input shows only for end type 1, Round.
    messages->AddLast(Visibility(KId("PeER"), value.number == 1));
  } else if (id == KId("PeLT")) {
    reported.pen.dash.lineType = value.number;
    // The count matters only for Custom, type 3.
    messages->AddLast(Visibility(KId("PeLC"), value.number == 3));
    AddDashVisibility(*messages);
  } else if (id == KId("PeLC")) {
    reported.pen.dash.count = value.number;
    AddDashVisibility(*messages);
  }
  return messages.release();
}
