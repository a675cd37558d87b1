#pragma once
// One input change that an effect asks for in answer to AffectInputs: show or hide, rename or
// set the value of the input declared with the target id.
#include <cstdint>

#include "KList.h"
#include "KParameterType.h"
#include "KParameterValue.h"
#include "KVector.h"

class KMessage : public KListItem {
 public:
  KMessageType type;
  uint32_t id;
  KParameterValue value;

  // The number is the value rounded half up and truncated toward zero (-0.7 gives 0).
  KMessage(KMessageType type, uint32_t id, float f);
  KMessage(KMessageType type, uint32_t id, const char* text);
  KMessage(KMessageType type, uint32_t id, const KVector2& point);

  KMessage* Next() const { return static_cast<KMessage*>(next); }
};

class KMessageList : public KList {
 public:
  KMessage* First() const { return static_cast<KMessage*>(first); }
};
