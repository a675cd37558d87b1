/*
 * Sets up the copy tool's parameters, builds the output by passing the input and the record to
 * KData::ChangeTypeOf, and shows the copy-name text input only while the Do buttons select Copy.
 */
#include "KEffectDataChannelsCopy.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataChannelsCopy::KEffectDataChannelsCopy() {
  AddFrame("Data Copy", &record.channels);
  parameters.AddList(&record.typeIn, 0, "Type In", KId("TypI"), 0x0, "Any", "Bool", "Integer", "Float", "Vector2",
                     "Vector3", "Color", "[end]");
  parameters.AddButtons(&record.doMode, 0, "Do", KId("DoTy"), 0x1, "Replace", "Copy", "[end]");
  record.copyName = "copy";
  parameters.AddText(&record.copyName, "copy", "Channel Name Copy (out)", KId("CNaC"), 0x0, 1);
  parameters.AddList(&record.typeOut, 0, "Type Out", KId("TypO"), 0x0, "Any", "Bool", "Integer", "Float", "Vector2",
                     "Vector3", "Color", "[end]");
}

const char* KEffectDataChannelsCopy::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dCop";
    case KPN_Help: return "Copy channels";
    default: return "dCopy";
  }
}

KData* KEffectDataChannelsCopy::FData() {
  return KData::ChangeTypeOf(input, record);
}

KMessageList* KEffectDataChannelsCopy::AffectInputs(unsigned id, KParameterValue& value) {
  // Only the Do buttons affect other inputs; for any other id no message list is made.
  if (id != KId("DoTy")) return nullptr;
  auto* messages = new KMessageList;
  // Button 1 of Do is "Copy", so "CNaC" becomes visible for it and is hidden for "Replace" (0).
  messages->AddLast(new KMessage(KMT_Visible, KId("CNaC"), value.number == 1 ? 1.0f : 0.0f));
  return messages;
}
