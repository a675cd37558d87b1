// Canny's detector of the edge effect, on row-major arrays of rows x cols.
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "KEffectEdge.h"

namespace {

// Marks in the edge maps. Only kEdge pixels survive as edges, so the output holds 0 for an edge
// and 255 for none.
constexpr unsigned char kEdge = 0;
constexpr unsigned char kCandidate = 128;
constexpr unsigned char kNone = 255;
// One bin for each magnitude. Magnitudes stay below 32768 (see MagnitudeXY), so a magnitude
// indexes its bin directly.
constexpr int kBins = 32768;

// The row-major index is computed in size_t, so rows × cols beyond the int range does not
// overflow.
inline size_t At(int row, int col, int cols) { return size_t(row) * size_t(cols) + size_t(col); }

// A float threshold fraction times n, rounded, kept within 0 to limit (NaN reads as 0).
long long Rounded(double v, long long limit) {
  // For example, v 7.4 with limit 10 gives 7 and v 12 gives 10. NaN fails this test and gives 0.
  if (!(v >= 0.0)) return 0;
  return v >= double(limit) ? limit : (long long)(v + 0.5);
}

}  // namespace

// Takes central differences times 90 in the interior and one-sided differences on the first and
// last column or row. Byte differences lie within ±255, so values stay within ±22950 and fit
// int16. With fewer than two rows or columns no difference is taken and both arrays are zeroed.
void DerrivativeXY(const unsigned char* image, int rows, int cols, int16_t* dx, int16_t* dy) {
  if (rows < 2 || cols < 2) {
    std::memset(dx, 0, size_t(rows) * size_t(cols) * sizeof(int16_t));
    std::memset(dy, 0, size_t(rows) * size_t(cols) * sizeof(int16_t));
    return;
  }
  for (int r = 0; r < rows; ++r) {
    const unsigned char* p = image + At(r, 0, cols);
    int16_t* d = dx + At(r, 0, cols);
    d[0] = int16_t((p[1] - p[0]) * 90);
    // For example, pixels 10, 30, 50 give d[1] = (50 − 10) × 90 = 3600.
    for (int c = 1; c < cols - 1; ++c) d[c] = int16_t((p[c + 1] - p[c - 1]) * 90);
    d[cols - 1] = int16_t((p[cols - 1] - p[cols - 2]) * 90);
  }
  // Along the columns, a row at a time (whole rows keep the reads in cache order).
  for (int r = 0; r < rows; ++r) {
    // The last row has no row after it and the first has none before, so each uses itself and the
    // difference becomes one-sided.
    const unsigned char* after = image + At(r == rows - 1 ? r : r + 1, 0, cols);
    const unsigned char* before = image + At(r == 0 ? 0 : r - 1, 0, cols);
    int16_t* d = dy + At(r, 0, cols);
    for (int c = 0; c < cols; ++c) d[c] = int16_t((after[c] - before[c]) * 90);
  }
}

void MagnitudeXY(const int16_t* dx, const int16_t* dy, int rows, int cols, int16_t* magnitude) {
  const size_t n = size_t(rows) * size_t(cols);
  for (size_t i = 0; i < n; ++i) {
    // The sum is at most 2 × 22950², about 1.05e9, which fits an int. Its root, about 32456, fits
    // int16.
    const int sq = int(dx[i]) * int(dx[i]) + int(dy[i]) * int(dy[i]);
    // Adding 0.5 before the truncating conversion rounds to nearest: dx 3 and dy 4 give 5.
    magnitude[i] = int16_t(0.5 + double(std::sqrt(float(sq))));
  }
}

void NonMaxSupp(const int16_t* magnitude, const int16_t* dx, const int16_t* dy, int rows, int cols,
                unsigned char* result) {
  // Pixels outside rows 1 to rows−3 and columns 1 to cols−3 keep 0. ApplyHysteresis carries over
  // only kCandidate, so these pixels never become edges.
  std::memset(result, 0, size_t(rows) * size_t(cols));
  for (int r = 1; r <= rows - 3; ++r)
    for (int c = 1; c <= cols - 3; ++c) {
      const size_t i = At(r, c, cols);
      const int m = magnitude[i];
      // A zero magnitude has no direction and would divide by zero below.
      if (m == 0) {
        result[i] = kNone;
        continue;
      }
      // Magnitude at offset (column, row) from the pixel.
      const auto z = [&](int oc, int orow) { return float(magnitude[At(r + orow, c + oc, cols)]); };
      const int gx = dx[i], gy = dy[i];
      const float fm = float(m);
      const float xp = -float(gx) / fm, yp = float(gy) / fm;
      float mag1, mag2;
      // The branches pick the octant of the gradient from the signs of gx and gy and from which is
      // larger in size. On each side of the pixel they interpolate between two neighbours along
      // that direction. For gy 0 and gx equal to m, yp is 0 and xp is −1, so mag1 = z(−1,0) − m
      // and mag2 = z(1,0) − m.
      if (gx >= 0) {
        if (gy >= 0) {
          if (gx >= gy) {
            mag1 = (fm - z(-1, 0)) * xp + (z(-1, -1) - z(-1, 0)) * yp;
            mag2 = (fm - z(1, 0)) * xp + (z(1, 1) - z(1, 0)) * yp;
          } else {
            mag1 = (z(0, -1) - z(-1, -1)) * xp + (z(0, -1) - fm) * yp;
            mag2 = (z(0, 1) - z(1, 1)) * xp + (z(0, 1) - fm) * yp;
          }
        } else if (gx >= -gy) {
          mag1 = (fm - z(-1, 0)) * xp + (z(-1, 0) - z(-1, 1)) * yp;
          mag2 = (fm - z(1, 0)) * xp + (z(1, 0) - z(1, -1)) * yp;
        } else {
          mag1 = (z(0, 1) - z(-1, 1)) * xp + (fm - z(0, 1)) * yp;
          mag2 = (z(0, -1) - z(1, -1)) * xp + (fm - z(0, -1)) * yp;
        }
      } else if (gy >= 0) {
        if (-gx >= gy) {
          mag1 = (z(1, 0) - fm) * xp + (z(1, -1) - z(1, 0)) * yp;
          mag2 = (z(-1, 0) - fm) * xp + (z(-1, 1) - z(-1, 0)) * yp;
        } else {
          mag1 = (z(1, -1) - z(0, -1)) * xp + (z(0, -1) - fm) * yp;
          mag2 = (z(-1, 1) - z(0, 1)) * xp + (z(0, 1) - fm) * yp;
        }
      } else if (-gx > -gy) {
        mag1 = (z(1, 0) - fm) * xp + (z(1, 0) - z(1, 1)) * yp;
        mag2 = (z(-1, 0) - fm) * xp + (z(-1, 0) - z(-1, -1)) * yp;
      } else {
        mag1 = (z(1, 1) - z(0, 1)) * xp + (fm - z(0, 1)) * yp;
        mag2 = (z(-1, -1) - z(0, -1)) * xp + (fm - z(0, -1)) * yp;
      }
      // The pixel stays a candidate when it is not below one side and strictly above the other. A
      // magnitude of 100 with neighbours 80 and 90 gives −20 and −10, so it is a candidate.
      result[i] = mag1 <= 0.0f && mag2 < 0.0f ? kCandidate : kNone;
    }
}

// Grows an edge from a seed using an explicit stack instead of recursion. A neighbour is marked
// kEdge before it is pushed, so each pixel enters the stack at most once. Only candidates with a
// magnitude strictly above low join.
void FollowEdges(unsigned char* edges, const int16_t* magnitude, int row, int col, int low, int rows, int cols) {
  // Neighbour offsets (column, row) in the order they are looked at.
  static const int kOffsets[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  std::vector<std::pair<int, int>> stack;
  stack.emplace_back(row, col);
  while (!stack.empty()) {
    const std::pair<int, int> at = stack.back();
    stack.pop_back();
    for (const auto& o : kOffsets) {
      const int r = at.first + o[1], c = at.second + o[0];
      if (r < 0 || r >= rows || c < 0 || c >= cols) continue;
      const size_t i = At(r, c, cols);
      if (edges[i] == kCandidate && magnitude[i] > low) {
        edges[i] = kEdge;
        stack.emplace_back(r, c);
      }
    }
  }
}

void ApplyHysteresis(const int16_t* magnitude, const unsigned char* nms, int rows, int cols, float low, float high,
                     unsigned char* edges) {
  const size_t n = size_t(rows) * size_t(cols);
  for (size_t i = 0; i < n; ++i) edges[i] = nms[i] == kCandidate ? kCandidate : kNone;
  // Border pixels are never edges, so FollowEdges never extends an edge onto them.
  for (int c = 0; c < cols; ++c) edges[At(0, c, cols)] = edges[At(rows - 1, c, cols)] = kNone;
  for (int r = 0; r < rows; ++r) edges[At(r, 0, cols)] = edges[At(r, cols - 1, cols)] = kNone;

  std::vector<long long> histogram(kBins, 0);
  for (size_t i = 0; i < n; ++i)
    if (edges[i] == kCandidate) ++histogram[size_t(magnitude[i])];
  int maxMag = 0;
  long long total = 0;
  for (int r = 1; r < kBins; ++r)
    if (histogram[size_t(r)] != 0) {
      maxMag = r;
      total += histogram[size_t(r)];
    }
  // A "High" above 1 asks for more than every candidate: the walk stops below the largest.
  const long long highCount = Rounded(double(total) * double(high), total + 1);
  int r = 1;
  long long count = histogram[1];
  // Adds up the smallest magnitudes until the share given by high is reached. With 200 candidates
  // and high 0.7, 140 are needed, and the threshold is the first magnitude with 140 candidates at
  // or below it. With no candidates it stays 1.
  while (r < maxMag - 1 && count < highCount) {
    ++r;
    count += histogram[size_t(r)];
  }
  const int highThreshold = r;
  // The low threshold is a fraction of the high one: 50 × 0.4 gives 20.
  const int lowThreshold = int(Rounded(double(r) * double(low), kBins));

  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const size_t i = At(row, col, cols);
      // Seeds are candidates at or above the high threshold. Weaker candidates become edges only
      // by joining a seed's chain.
      if (edges[i] == kCandidate && magnitude[i] >= highThreshold) {
        edges[i] = kEdge;
        FollowEdges(edges, magnitude, row, col, lowThreshold, rows, cols);
      }
    }
  // Candidates that no seed reached are dropped.
  for (size_t i = 0; i < n; ++i)
    if (edges[i] != kEdge) edges[i] = kNone;
}

// The third argument is not read. The four steps run in order on scratch arrays of the image's
// size, and edges is left untouched when the size is zero.
void DoCanny(const unsigned char* image, int rows, int cols, float, float low, float high, unsigned char* edges) {
  if (rows <= 0 || cols <= 0) return;
  const size_t n = size_t(rows) * size_t(cols);
  if (rows < 2 || cols < 2) {
    std::memset(edges, kNone, n);
    return;
  }
  std::vector<int16_t> dx(n), dy(n), magnitude(n);
  std::vector<unsigned char> nms(n);
  DerrivativeXY(image, rows, cols, dx.data(), dy.data());
  MagnitudeXY(dx.data(), dy.data(), rows, cols, magnitude.data());
  NonMaxSupp(magnitude.data(), dx.data(), dy.data(), rows, cols, nms.data());
  ApplyHysteresis(magnitude.data(), nms.data(), rows, cols, low, high, edges);
}

// Returns an angle in [0, 2π) from the positive x axis, built from the first-quadrant angle of
// |y|/|x|. An x of 0 gives infinity and π/2; x −1 with y −1 gives π + π/4. The origin gives 0.
double AngleRadians(double x, double y) {
  if (x == 0.0 && y == 0.0) return 0.0;
  const double a = std::atan(std::fabs(y) / std::fabs(x));
  if (x >= 0.0) return y >= 0.0 ? a : 2.0 * M_PI - a;
  return y >= 0.0 ? M_PI - a : M_PI + a;
}

// Allocates with new[] an array of rows × cols angles, which the caller owns and frees with
// delete[]. An xTag of 1 flips dx and a yTag of −1 flips dy before the angle is taken.
void RadianDirection(const int16_t* dx, const int16_t* dy, int rows, int cols, float** result, int xTag, int yTag) {
  const size_t n = rows > 0 && cols > 0 ? size_t(rows) * size_t(cols) : 0;
  float* angles = new float[n];
  for (size_t i = 0; i < n; ++i) {
    const double x = xTag == 1 ? -double(dx[i]) : double(dx[i]);
    const double y = yTag == -1 ? -double(dy[i]) : double(dy[i]);
    angles[i] = float(AngleRadians(x, y));
  }
  *result = angles;
}
