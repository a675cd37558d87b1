/*
 * Owns the output data set: the constructor registers it as "Output", and each ProcessData swaps
 * in what FData makes and deletes the old set.
 */
#include "KEffectData.h"

#include "KCore.h"
#include "KData.h"

KEffectData::KEffectData() { outputs.AddData(reinterpret_cast<void**>(&output), "Output", KId("PDta"), 1); }

KEffectData::~KEffectData() { KSAFE_DELETE(output); }

void KEffectData::ProcessData() {
  KData* made = FData();
  // The check keeps a set that FData hands back again from being deleted while it is still the
  // output.
  if (made != output) KSAFE_DELETE(output);
  output = made;
}
