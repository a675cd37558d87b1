#pragma once
// The base of the effects that make a data set from nothing; it works as KEffectData does.
#include "KEffectData.h"

class KEffectDataCreate : public KEffectData {};
