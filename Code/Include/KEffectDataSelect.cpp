/*
 * Gives Data Select its own short, help and display names, taking everything else from Data Math.
 */
#include "KEffectDataSelect.h"

const char* KEffectDataSelect::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dSel";
    case KPN_Help: return "Data Select";
    default: return "dSelect";
  }
}
