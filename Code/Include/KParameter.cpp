/*
 * Constructors for a parameter declaration: both start the transformation default from
 * KParameterValue's, and the full one also records the value type, control and target.
 */
#include "KParameter.h"

#include "KParameterValue.h"

KParameter::KParameter() : defaultTransformation(KParameterValue::DefaultTransformation()) {}

KParameter::KParameter(const char* text, uint32_t id, uint32_t flagBits, KParameterType valueType,
                       KControlType controlType, void* targetVariable)
    : label(text),
      type(valueType),
      control(controlType),
      target(targetVariable),
      defaultTransformation(KParameterValue::DefaultTransformation()),
      flags(flagBits) {
  ids[0] = id;
}
