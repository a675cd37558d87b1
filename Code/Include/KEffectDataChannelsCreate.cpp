/*
 * Builds a grid of checkboxes and name inputs, sixteen for each of six types, from one table of
 * labels and ids. FData appends one zeroed channel for each checked slot with a non-empty name,
 * all with the same element count. The count comes from the input or the slider. The total is
 * checked against the data element limit before anything is made.
 */
#include "KEffectDataChannelsCreate.h"

#include "KData.h"
#include "KParameterType.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

namespace {

// One table row per type: its chapter title, the label and base id of its enable checkbox and of
// its name input, the default name of its first slot, and the channel type to create.
struct TypeRow {
  const char* chapter;
  const char* enableLabel;
  uint32_t enableId;
  const char* nameLabel;
  uint32_t nameId;
  const char* firstName;
  KParameterType type;
};

// The rows follow the order of the first index of enabled and names, so row t describes enabled[t]
// and names[t].
const TypeRow kRows[KEffectDataChannelsCreate::kTypes] = {
    {"Integer", "Channel Integer Enable", KId("IEna"), "Channel Name Integer", KId("INam"), "index", KPT_Int},
    {"Float", "Channel Float Enable", KId("FEna"), "Channel Name Float", KId("FNam"), "number", KPT_Float},
    {"Vector2", "Channel Vector2 Enable", KId("2Ena"), "Channel Name Vector2", KId("2Nam"), "position", KPT_Point},
    {"Vector3", "Channel Vector3 Enable", KId("3Ena"), "Channel Name Vector3", KId("3Nam"), "position", KPT_Point3D},
    {"Color", "Channel Color Enable", KId("CEna"), "Channel Name Color", KId("CNam"), "color", KPT_Color},
    {"Boolean", "Channel Boolean Enable", KId("BEna"), "Channel Name Boolean", KId("BNam"), "bool", KPT_Bool},
};

}  // namespace

KEffectDataChannelsCreate::KEffectDataChannelsCreate() {
  parameters.AddChapter("Data Channels Create");
  parameters.AddData(reinterpret_cast<void**>(&input), "Data", 1, 0x8);
  parameters.AddSliderInt(&count, 16, "Count", KId("Coun"), 0x800, 1, 16);
  parameters.AddCheckbox(&countFromInput, true, "Count From Input", KId("CuIn"), 0x0, 1);
  for (int t = 0; t < kTypes; ++t) {
    const TypeRow& row = kRows[t];
    parameters.AddChapter(row.chapter);
    for (int i = 0; i < kChannels; ++i) {
      // Ids run consecutively from the row's base id, so slot i of a type gets base id plus i.
      parameters.AddCheckbox(&enabled[t][i], false, m_Labels[t][0][i].Numbered(row.enableLabel, i, true),
                             row.enableId + uint32_t(i), 0x1, 1);
      // Only slot 0 has a default name; the other slots start empty and so add no channel even
      // when checked, because made also needs a name.
      names[t][i] = i == 0 ? row.firstName : "";
      parameters.AddText(&names[t][i], names[t][i], m_Labels[t][1][i].Numbered(row.nameLabel, i, true),
                         row.nameId + uint32_t(i), 0x0, 1);
    }
  }
}

const char* KEffectDataChannelsCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dChC";
    case KPN_Help: return "Create data channels";
    default: return "dChannels Create";
  }
}

KData* KEffectDataChannelsCreate::FData() {
  // The input's maxCount is used only when Count From Input is on and the input has at least one
  // channel; otherwise the slider count is used.
  const int n = countFromInput && input && !input->channels.empty() ? input->maxCount : count;
  const auto made = [this](int t, int i) { return enabled[t][i] && !names[t][i].IsEmpty(); };
  int64_t added = 0;
  for (int t = 0; t < kTypes; ++t)
    for (int i = 0; i < kChannels; ++i) added += made(t, i) ? 1 : 0;
  // The elements already in the input plus the new ones; for example, 3 enabled channels with n =
  // 16 add 48.
  const int64_t elements = KWorkBound::Sum(KDataElementCount(input), KWorkBound::Product(added, n));
  // Past the limit the result is an empty set rather than the input, with stepFailure passed to
  // the check.
  if (!KWorkBound::Check(elements, kMaxDataElements, Name(KPN_DisplayName), "Count", "elements", stepFailure))
    return new KData(0);
  // The channels are appended to a copy of the input, or to an empty set when there is no input.
  KData* out = input ? input->CopyOf() : new KData(0);
  for (int t = 0; t < kTypes; ++t)
    for (int i = 0; i < kChannels; ++i)
      if (made(t, i)) out->AddChannel(new KDataChannel(names[t][i], kRows[t].type, n));
  return out;
}
