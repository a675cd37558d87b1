#pragma once
// The record of the stroke outline: the pen says how wide, with which joins, ends and dashes.
#include "KShapeEffectData.h"
#include "KStyle.h"

class KShapeEffectOutlineData : public KShapeEffectData {
 public:
  KPenStyle pen;
};
