/*
 * Gives the Shapes tool its menu category and its short, help and full names.
 */
#include "KEffectShapes.h"

const char* KEffectShapes::Category() { return "Talvix\\Image Create"; }

const char* KEffectShapes::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Shp";
    case KPN_Help: return "Shape patterns; circles, squares, ...";
    default: return "Shapes";
  }
}
