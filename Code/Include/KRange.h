#pragma once
// Low and high limits with membership tests. Neither type orders its ends.

class KRange {
 public:
  float low = 0.0f;
  float high = 0.0f;

  KRange() = default;
  KRange(float Low, float High) : low(Low), high(High) {}
  void Set(float Low, float High) { low = Low; high = High; }

  float Range() const { return high > low ? high - low : low - high; }
  bool IsIn(float v) const { return low <= v && v <= high; }
  // Soft membership from 0 to 1: linear ramps of the given width centred on both ends
  // (0.5 exactly at low and high); the ramps meet when the range is narrower than the width.
  float IsIn(float v, float width) const;
  // Membership in the part of this range that sub gives as fractions of it; soft ramps run from
  // this range's ends to the part's ends.
  float IsIn(float v, const KRange& sub, bool soft) const;
  void Limit(float min, float max);
};

class KRangeInt {
 public:
  int low = 0;
  int high = 0;

  KRangeInt() = default;
  KRangeInt(int Low, int High) : low(Low), high(High) {}
  void Set(int Low, int High) { low = Low; high = High; }
  bool IsEmpty() const { return low > high; }
};
