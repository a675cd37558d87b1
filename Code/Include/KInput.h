#pragma once
// One host input that the tool made for a declared parameter (a colour, range, 3-D point or
// transformation has one KInput a component).
#include <cstdint>

#include "KList.h"
#include "KParameter.h"

namespace Dovado {
class Input;
}

class KInput : public KListItem {
 public:
  // The parameter's id for this component, kept in text order (byte-swapped) unless the
  // parameter is a numbered main input; 0 without a parameter.
  uint32_t id = 0;
  Dovado::Input* input = nullptr;
  KParameter* parameter = nullptr;
  int component = 0;

  KInput(Dovado::Input* hostInput, KParameter* declared, int componentNumber)
      : id(StoredId(declared, DeclaredId(declared, componentNumber))),
        input(hostInput),
        parameter(declared),
        component(componentNumber) {}

  // Whether this input answers to the declared id.
  bool Matches(uint32_t declaredId) const { return id == StoredId(parameter, declaredId); }
  // The declared id this input stands for: a colour's or range's own id for its component.
  uint32_t DeclaredId() const { return DeclaredId(parameter, component); }
  KInput* Next() const { return static_cast<KInput*>(next); }

 private:
  // Only colours and ranges have ids of their own for further components; the others answer to
  // the parameter's main id.
  static uint32_t DeclaredId(const KParameter* p, int componentNumber) {
    if (!p) return 0;
    const bool ownIds = p->type == KPT_Color || p->type == KPT_Range;
    return ownIds && componentNumber >= 0 && componentNumber < 4 ? p->ids[componentNumber] : p->ids[0];
  }
  static uint32_t StoredId(const KParameter* p, uint32_t declaredId) {
    if (p && p->Has(KPFL_MainInput)) return declaredId;
    return (declaredId >> 24) | ((declaredId >> 8) & 0xFF00u) | ((declaredId << 8) & 0xFF0000u) | (declaredId << 24);
  }
};
