/*
 * Passes on what the input's CopyOf() returns, or an empty set when no input is connected, and
 * stores the input's info text at each request; the Update button sends that stored text as the
 * new value of Information.
 */
#include "KEffectDataInfo.h"

#include "KCore.h"
#include "KData.h"
#include "KParameterType.h"

KEffectDataInfo::KEffectDataInfo() {
  AddFrame("Data Info", nullptr);
  parameters.AddButtons(&update, 0, "Update", KId("Upda"), 0x1, "Update", "[end]");
  information = "---";
  parameters.AddText(&information, "---", "Information", KId("Info"), 0x40, 50);
}

const char* KEffectDataInfo::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dInf";
    case KPN_Help: return "Data Info";
    default: return "dInfo";
  }
}

KData* KEffectDataInfo::FData() {
  info = input ? input->GetInfo() : Dovado::StringT<char>();
  return input ? input->CopyOf() : new KData(0);
}

KMessageList* KEffectDataInfo::AffectInputs(unsigned id, KParameterValue&) {
  // Only the Update button answers; every other id gets no message list.
  if (id != KId("Upda")) return nullptr;
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Value, KId("Info"), info.c_str()));
  return messages;
}
