#pragma once
// Small builders of the input changes effects answer from AffectInputs, and the guarded number
// conversions the creation tools share.
#include <cmath>
#include <cstdint>

#include "KMessage.h"

inline void KShowInput(KMessageList* messages, uint32_t id, bool show) {
  messages->AddLast(new KMessage(KMT_Visible, id, show ? 1.0f : 0.0f));
}

inline void KRenameInput(KMessageList* messages, uint32_t id, const char* label) {
  messages->AddLast(new KMessage(KMT_Name, id, label));
}

inline void KSetInput(KMessageList* messages, uint32_t id, float value) {
  messages->AddLast(new KMessage(KMT_Value, id, value));
}

// The integer part of v pulled into low..high; NaN gives low. Keeps every float-to-int conversion
// defined whatever a setting typed past its slider makes of a value.
inline int KTruncClamp(double v, int low, int high) {
  if (!(v > double(low))) return low;
  if (v >= double(high)) return high;
  return int(v);
}

// A channel code 0..65535 from a value on that scale, truncated.
inline uint32_t KChannel16(double v) { return uint32_t(KTruncClamp(v, 0, 65535)); }
