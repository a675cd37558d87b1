/*
 * Retimes the incoming 3D scene. F produces one active transform record whose time is either a
 * fixed source time or the current time shifted by a delay and scaled by a speed. The record is
 * handed back through records with a count of 1. AffectInputs shows the sliders of the chosen mode
 * and hides the others.
 */
#include "Effects3D/KEffectRetime3D.h"

#include "KCore.h"
#include "KMessage.h"

KEffectRetime3D::KEffectRetime3D() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Retime");
  parameters.AddButtons(&mode, kTimeSpeed, "Type", KId("Type"), KPFL_Notify, "Time Speed", "Time Stretcher", "[end]");
  parameters.AddSlider(&timeSource, 0.0f, "Time Source", KId("TiSo"), soft, 0.0, 100.0);
  parameters.AddSlider(&timeSpeed, 1.0f, "Time Speed", KId("TiSp"), soft, 0.0, 100.0);
  parameters.AddSlider(&timeDelay, 1.0f, "Time Delay", KId("TiDe"), soft, 0.0, 100.0);
}

const char* KEffectRetime3D::Category() { return "Talvix\\3D"; }

const char* KEffectRetime3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3Ret";
    case KPN_Help: return "A 3D retiming tool";
    default: return "Retime 3D";
  }
}

int KEffectRetime3D::F(K3ObjectTransform** records, float time) {
  // Cleared on every call, so the result of any call is marked as not cachable.
  cachable = false;
  auto* record = new K3ObjectTransform[1];
  record->active = true;
  // Time Speed example: time 4, delay 1 and speed 0.5 give (4 + 1) * 0.5 = 2.5. In Time Stretcher
  // mode the current time is ignored and timeSource is used as is.
  record->time = mode == kTimeStretcher ? timeSource : (time + timeDelay) * timeSpeed;
  *records = record;
  return 1;
}

KMessageList* KEffectRetime3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectDuplicate3D::AffectInputs(id, value);
  if (id != KId("Type")) return messages;
  // Values other than 0 or 1 hide all three sliders, since neither test matches.
  const bool speed = value.number == kTimeSpeed;
  messages->AddLast(new KMessage(KMT_Visible, KId("TiSp"), speed ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("TiDe"), speed ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("TiSo"), value.number == kTimeStretcher ? 1.0f : 0.0f));
  return messages;
}
