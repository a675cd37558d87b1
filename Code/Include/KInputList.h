#pragma once
// The host inputs a tool made for its effect's parameters, found by the parameters' ids to show,
// hide, rename or set them.
#include <cstdint>

#include "KInput.h"
#include "KList.h"

class KParameterValue;

class KInputList : public KList {
 public:
  KInput* First() const { return static_cast<KInput*>(first); }

  // The first input declared with the id, or null.
  KInput* FindInput(uint32_t id) const;
  // Shows or hides the input; the three coordinates of a 3-D point follow together.
  void SetVisibility(uint32_t id, bool show) const;
  // Sets the input's value at the time for int, float, point and text parameters.
  void SetValue(uint32_t id, KParameterValue& value, float time) const;
  // Gives the input the value's text as its displayed name.
  void SetName(uint32_t id, KParameterValue& value) const;
};
