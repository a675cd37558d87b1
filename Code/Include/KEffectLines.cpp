/*
 * Supplies the Lines tool's menu category and its names: a short name, a help text and, for any
 * other request, the full name.
 */
#include "KEffectLines.h"

const char* KEffectLines::Category() { return "Talvix\\Image Create"; }

const char* KEffectLines::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Lin";
    case KPN_Help: return "Line patterns";
    default: return "Lines";
  }
}
