/*
 * Fills an output declaration; its host output stays null until created.
 */
#include "KOutput.h"

KOutput::KOutput(KParameterType outputKind, void* result, const char* text, uint32_t outputId, uint32_t flagBits)
    : name(text), id(outputId), kind(outputKind), target(result), flags(flagBits) {}
