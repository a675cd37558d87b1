/*
 * The record holds the channel filter that the frame's text input edits; FData hands that record
 * to KData::DeleteOf.
 */
#pragma once
// Data Delete: drops the selected channels.
#include "KDataRecords.h"
#include "KEffectDataFrame.h"
#include "KMessage.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDataDelete : public KEffectDataFrame {
 public:
  KDataEffectDeleteData record;

  KEffectDataDelete();

  static const char* Name(KProcessNameType which);
  KData* FData() override;
};
