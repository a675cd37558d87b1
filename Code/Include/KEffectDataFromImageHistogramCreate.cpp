/*
 * Supplies only the names of the analyzer tool; everything else comes from From Image Pack Create.
 */
#include "KEffectDataFromImageHistogramCreate.h"

const char* KEffectDataFromImageHistogramCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dIAnC";
    case KPN_Help: return "Sample image and format data";
    default: return "dFrom Image Analyzer Create";
  }
}
