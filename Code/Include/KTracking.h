#pragma once
// The pattern tracker: estimates the motion of a frame from small high-contrast patches. It finds
// locators where the frame's edge image is strong (FindPatterns), thins them so that no two lie
// close together (PreFilterPatterns), follows each chosen patch through a previous and/or next
// frame by block matching (TrackPatterns), and answers the motion at any pixel by
// inverse-distance weighting of the tracked displacements (Evaluate).
//
// Positions are integer pixels of the reference frame, locators and patterns placed by their
// top-left corner. The search steps run once on one thread; Evaluate only reads and may be
// called from many rows at once.
#include <cstdint>
#include <vector>

#include "KPattern.h"
#include "KVector.h"

class KImage;

class KTracking {
 public:
  struct Locator {
    int x;
    int y;
    unsigned int strength;
  };

  // Not owned.
  KImage* reference = nullptr;
  int width = 0;
  int height = 0;
  // A fraction of the largest edge sum a box can have.
  float edgeThreshold = 0.1f;
  // A fraction of the width (and of the height) kept free at each border.
  float margin = 0.0f;
  // Least distance between kept locators, a fraction of the width.
  float separation = 0.02f;
  // Scales the vertical separation; set before PreFilterPatterns.
  float pixelAspect = 1.0f;
  float fractionToTrack = 1.0f;
  // Exponent of the inverse-distance weights; set before Evaluate.
  float influencePower = 1.5f;
  int boxWidth = 5;
  int boxHeight = 5;
  // Half-size of the search window, fractions of the width and of the height.
  float searchRangeX = 0.05f;
  float searchRangeY = 0.05f;
  // See KPattern::IsCloseMatch; set before TrackPatterns.
  float matchTolerance = 0.5f;

  // A tracker of no frame: only the locator list (drawing tests fill it by hand).
  KTracking() = default;
  explicit KTracking(KImage* referenceImage);
  KTracking(const KTracking&) = delete;
  KTracking& operator=(const KTracking&) = delete;

  // Appends one locator and returns the new count.
  int AddPattern(int x, int y, unsigned int strength);
  // Empties the locators and the tracked patterns.
  void Reset();
  int LocatorCount() const { return int(locators.size()); }
  const Locator* Locators() const { return locators.data(); }
  int TrackedCount() const { return int(patterns.size()); }
  const KPattern* Patterns() const { return patterns.data(); }

  // The edge threshold as a box sum: trunc(bw x (bh x threshold) x 65535 x 3).
  uint32_t EdgeSumThreshold() const;
  void FindPatterns();
  void PreFilterPatterns();
  // Either frame may be null.
  void TrackPatterns(KImage* previous, KImage* next);
  KVector2 Evaluate(int x, int y) const;

  // The reference's pixels under a pattern, row-major (black outside the frame).
  static std::vector<Dovado::Pixel64> CopyFrom(const KPattern& pattern, const KImage* image);

 private:
  std::vector<Locator> locators;
  std::vector<KPattern> patterns;
};
