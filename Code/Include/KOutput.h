#pragma once
// One value an effect produces besides (or instead of) its image, and the host output that the
// tool makes for it.
#include <cstdint>

#include "KList.h"
#include "KParameterType.h"
#include "KString.h"

namespace Dovado {
class Output;
}

class KOutput : public KListItem {
 public:
  KString name = "None";
  uint32_t id = 0;
  KParameterType kind = KPT_None;
  // The effect's variable holding the result.
  void* target = nullptr;
  uint32_t flags = 0;
  // Null until the tool creates it.
  Dovado::Output* output = nullptr;

  KOutput() = default;
  KOutput(KParameterType kind, void* target, const char* name, uint32_t id, uint32_t flags);

  KOutput* Next() const { return static_cast<KOutput*>(next); }
};
