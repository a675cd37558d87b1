#pragma once
// The editing context every control operation receives (as its void* argument): which side of
// the source/destination pairs is edited and shown, and how the controls draw. A null context
// reads as one with the defaults.

class MW_ControlInfo {
 public:
  // 0 source only, 1 source (destination shown), 2 source and destination together,
  // 3 destination (source shown), 4 destination only.
  int mode = 3;
  // Height-to-width factor of the viewer; rotation works in y / aspect.
  float aspect = 1.0f;
  int linkStart = 0;
  int linkEnd = 1;
  // Samples per span of curved outlines.
  int samples = 5;
  bool insert = false;
  bool showLinks = true;
  bool noColors = false;
  bool additive = false;

  // Side 0 (source) or 1 (destination) is shown.
  bool Show(int side) const { return side == 0 ? mode < 4 : mode >= 1; }
  // Side 0 or 1 is edited: the source below mode 3, the destination from mode 2 on.
  bool Manipulate(int side) const { return side == 0 ? mode < 3 : mode >= 2; }

  static const MW_ControlInfo& Of(const void* info) {
    static const MW_ControlInfo defaults;
    return info ? *static_cast<const MW_ControlInfo*>(info) : defaults;
  }
};
