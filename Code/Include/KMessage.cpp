/*
 * Constructors for input-change messages: each sets the type and target id, then fills only the
 * part of value its payload needs.
 */
#include "KMessage.h"

#include <Dovado/Numbers.h>

KMessage::KMessage(KMessageType messageType, uint32_t targetId, float f) : type(messageType), id(targetId) {
  value.value = f;
  value.number = Dovado::SaturatedInt(f + 0.5f);
}

KMessage::KMessage(KMessageType messageType, uint32_t targetId, const char* text) : type(messageType), id(targetId) {
  value.text.Set(text);
}

KMessage::KMessage(KMessageType messageType, uint32_t targetId, const KVector2& point)
    : type(messageType), id(targetId) {
  value.point = point;
}
