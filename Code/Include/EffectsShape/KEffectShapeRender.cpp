#include "EffectsShape/KEffectShapeRender.h"

#include <string>

#include "KImage.h"
#include "KShapeGroup.h"
#include "KWorkBound.h"

KEffectShapeRender::KEffectShapeRender() {
  parameters.AddShape(reinterpret_cast<void**>(&group), "Shape", 1, 8);
  parameters.AddChapter("Shape Render");
  parameters.AddCheckbox(&data.forceFillOpen, false, "Force Fill Open Shapes", KId("FiOp"), 0, 1);
  parameters.AddButtons(&data.winding, 0, "Winding", KId("Wind"), 0, "Even/Odd", "Non-Zero", "[end]");
}

bool KEffectShapeRender::Init(KImage* source) {
  KEffectImage::Init(source);
  return true;
}

void KEffectShapeRender::F(int, int, KImage*, KImage* out) {
  if (!out) return;
  out->Clear();
  if (!group) return;
  // The group is this request's own copy, so it is moved in place: its centre goes to the image
  // centre in the renderer's coordinates.
  KMatrix4 m;
  m.Move(0.5f, 0.5f / out->FrameAspect(), 0.0f);
  group->Transform(m);
  // A shape whose flattening passes the scan tables' bound would otherwise come out as nothing:
  // the step fails instead, and the runner hands no image on.
  switch (group->Render(out, data)) {
    case STS_TooLarge:
      stepFailure = KWorkBound::Message(Name(KPN_DisplayName), "Shape", KShape::kMaxFlatPoints, "flattened points");
      break;
    case STS_NoMemory:
      stepFailure = std::string(Name(KPN_DisplayName)) + ": not enough memory to scan-convert \"Shape\"";
      break;
    default: break;
  }
}
