#pragma once
// One tracked patch: a small block of the reference frame placed by its top-left corner, where
// its best matches in the previous and next frames lie, their scores, and the per-frame motion
// given to it.
#include <Dovado/Types.h>

#include "KVector.h"

class KImage;

class KPattern {
 public:
  int width = 5;
  int height = 5;
  KVector2i position;
  KVector2i foundInPrevious;
  KVector2i foundInNext;
  KVector2i vector;
  KVector2i offsetToPrevious;
  KVector2i offsetToNext;
  // Sum of absolute differences of the best match; -1 until searched.
  int previousScore = -1;
  int nextScore = -1;

  KPattern(int w, int h) : width(w), height(h) {}

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }

  // A score no match reaches: width x height x 3 x 65536, lowest bit set.
  int UnbeatableScore() const { return (width * height * 196608) | 1; }

  // Exhaustive block matching of pixels (width x height, row-major) in image, corners within
  // range of the position and inside the image; found and score of the best, the earlier
  // candidate winning ties. Alpha is not compared. No candidate: found = position and the
  // unbeatable score.
  void Find(const Dovado::Pixel64* pixels, const KImage* image, int rangeX, int rangeY, KVector2i& found,
            int& score) const;
  // Both searched scores below (1 - tolerance) of the largest possible sum; an unsearched side
  // always passes.
  bool IsCloseMatch(float tolerance) const;
};
