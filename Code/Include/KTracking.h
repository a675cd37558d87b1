#pragma once
// The list of patterns that the pattern tracker follows from frame to frame. Each pattern is the
// top-left pixel of a 5 x 5 block and a third value of the tracker's own; drawing the vector
// field reads only this list.
#include <cstdint>
#include <vector>

class KTracking {
 public:
  struct Pattern {
    int x;
    int y;
    unsigned int value;
  };

  KTracking() = default;
  KTracking(const KTracking&) = delete;
  KTracking& operator=(const KTracking&) = delete;

  // Appends one pattern and returns the new count.
  int AddPattern(int x, int y, unsigned int value);
  // Empties the list.
  void Reset() { patterns.clear(); }
  int PatternCount() const { return int(patterns.size()); }
  const Pattern* Patterns() const { return patterns.data(); }

 private:
  std::vector<Pattern> patterns;
};
