#include "KInputList.h"

#include <Dovado/Link.h>
#include <Dovado/Parameter.h>

#include "KParameterValue.h"

KInput* KInputList::FindInput(uint32_t id) const {
  for (KInput* k = First(); k; k = k->Next())
    if (k->Matches(id)) return k;
  return nullptr;
}

void KInputList::SetVisibility(uint32_t id, bool show) const {
  const KInput* found = FindInput(id);
  if (!found || !found->input) return;
  found->input->SetAttrsTagList(Dovado::TagList{{Dovado::INP_Visible, show ? 1 : 0}});
  const KParameter* p = found->parameter;
  if (!p) return;
  if (p->Has(KPFL_Viewer)) found->input->SetAttrsTagList(Dovado::TagList{{Dovado::INP_PreviewVisible, show ? 1 : 0}});
  // Only the coordinates of a 3-D point form one control; other parameters use their control
  // group for other things (a text its line count), so the rule stays with 3-D points.
  if (p->control != KCT_Point3D || p->controlGroup < 0) return;
  for (const KInput* k = First(); k; k = k->Next()) {
    const KParameter* other = k->parameter;
    if (k == found || !k->input || !other || other->control != KCT_Point3D || other->controlGroup != p->controlGroup)
      continue;
    k->input->SetAttrsTagList(Dovado::TagList{{Dovado::INP_Visible, show ? 1 : 0}});
  }
}

void KInputList::SetValue(uint32_t id, KParameterValue& value, float time) const {
  const KInput* found = FindInput(id);
  if (!found || !found->input || !found->parameter) return;
  switch (found->parameter->type) {
    case KPT_Int:
    case KPT_Float:
    // The input found is already the one channel or end the id names.
    case KPT_Color:
    case KPT_Range: {
      Dovado::AutoNumber number(value.value);
      found->input->SetValue(number, time);
      break;
    }
    case KPT_Point: {
      Dovado::AutoPoint point(value.point.x, value.point.y, 0.0);
      found->input->SetValue(point, time);
      break;
    }
    case KPT_Text: {
      Dovado::AutoText text(value.text.Get());
      found->input->SetValue(text, time);
      break;
    }
    default:
      break;
  }
}

void KInputList::SetName(uint32_t id, KParameterValue& value) const {
  const KInput* found = FindInput(id);
  if (!found || !found->input) return;
  const char* text = value.text.Get();
  found->input->SetAttrsTagList(Dovado::TagList{{Dovado::INP_Name, text ? text : ""}});
}
