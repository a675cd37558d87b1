/*
 * Searches an image exhaustively for the block nearest a pattern's pixels around its position,
 * letting later candidates stop early against the best score so far, and tests both saved scores
 * against a tolerance.
 */
#include "KPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "KImage.h"

void KPattern::Find(const Dovado::Pixel64* pixels, const KImage* image, int rangeX, int rangeY, KVector2i& found,
                    int& score) const {
  // Set before any early return, so the caller always receives defined outputs.
  score = UnbeatableScore();
  found = position;
  if (!pixels || !image || !image->image) return;
  // No window reaches further than the image.
  rangeX = std::min(std::max(rangeX, 0), image->width);
  rangeY = std::min(std::max(rangeY, 0), image->height);
  // Corners run from xs up to but not including xe: position.x 10, rangeX 3, image width 100 and
  // pattern width 5 give xs 7 and xe 13, so corners 7 to 12.
  const int xs = std::max(position.x - rangeX, 0), xe = std::min(image->width - width, position.x + rangeX);
  const int ys = std::max(position.y - rangeY, 0), ye = std::min(image->height - height, position.y + rangeY);
  const Dovado::Image& host = *image->image;
  // The candidate's rows, read once for every candidate of a row band.
  if (xs >= xe || ys >= ye) return;
  const size_t span = size_t(xe - xs + width);
  std::vector<Dovado::Pixel> rows(span * size_t(height));
  for (int y = ys; y < ye; ++y) {
    for (int j = 0; j < height; ++j)
      for (int x = xs; x < xe + width; ++x) host.GetPixel(x, y + j, rows[size_t(j) * span + size_t(x - xs)]);
    for (int x = xs; x < xe; ++x) {
      int sum = 0;
      // A candidate is abandoned once it cannot win.
      for (int j = 0; j < height && sum < score; ++j) {
        const Dovado::Pixel* row = &rows[size_t(j) * span + size_t(x - xs)];
        const Dovado::Pixel64* pattern = pixels + size_t(j) * size_t(width);
        for (int i = 0; i < width; ++i) {
          sum += std::abs(int(row[i].R) - int(pattern[i].R)) + std::abs(int(row[i].G) - int(pattern[i].G)) +
                 std::abs(int(row[i].B) - int(pattern[i].B));
        }
      }
      // Strictly less, so a tie keeps the earlier candidate.
      if (sum < score) {
        score = sum;
        found = KVector2i(x, y);
      }
    }
  }
}

bool KPattern::IsCloseMatch(float tolerance) const {
  // 196605 is 3 x 65535, the largest sum one pixel's three channels can add. Tolerance 0.9 on a 5
  // x 5 pattern gives trunc(0.1 x 25 x 196605) = 491512.
  const double t = std::trunc((1.0 - double(tolerance)) * (double(width) * double(height) * 196605.0));
  return double(nextScore) < t && double(previousScore) < t;
}
