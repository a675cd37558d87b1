// Rothwell's detector of the edge effect, on column-major images image[x][y].
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "KEffectEdge.h"

namespace {

// Initial distance of a pixel that no edgel reaches yet; a chamfer step adds at most 4 to it.
constexpr int kFar = 65535;

// Allocates one zeroed block of w × h values plus one pointer per column, so image[x][y] lies at x
// × h + y. With h 2, the columns start at 0, 2 and 4. Sizes below 1 are raised to 1 so the block
// always exists.
template <class T>
T** MakeImage(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  T* block = new T[size_t(w) * size_t(h)]();
  T** columns = new T*[size_t(w)];
  for (int x = 0; x < w; ++x) columns[x] = block + size_t(x) * size_t(h);
  return columns;
}

template <class T>
void FreeImage(T*** image) {
  if (!image || !*image) return;
  delete[] (*image)[0];
  delete[] *image;
  *image = nullptr;
}

// One thinning candidate.
struct Candidate {
  int x, y;
  float strength;
};

// A chamfer step: the pixel takes the nearest of its candidates and that candidate's threshold.
// Candidates are (distance, threshold source x, y); the pixel itself is one of them.
struct Chamfer {
  int** d;
  float** t;
  // Adds each candidate's step cost to its distance. If the pixel itself wins, it keeps its
  // values; otherwise it takes the winner's distance and threshold. Minimum5 returns a 1-based
  // position, hence the −1.
  void Take(int x, int y, const int (&from)[5][2], const int (&add)[5]) const {
    int v[5];
    for (int k = 0; k < 5; ++k) v[k] = d[x + from[k][0]][y + from[k][1]] + add[k];
    const int winner = Minimum5(v[0], v[1], v[2], v[3], v[4]) - 1;
    if (from[winner][0] == 0 && from[winner][1] == 0) return;
    d[x][y] = v[winner];
    t[x][y] = t[x + from[winner][0]][y + from[winner][1]];
  }
};

}  // namespace

float** Make_float_image(int w, int h) { return MakeImage<float>(w, h); }
int** Make_int_image(int w, int h) { return MakeImage<int>(w, h); }
void Free_float_image(float*** image) { FreeImage(image); }
void Free_int_image(int*** image) { FreeImage(image); }
// The copy and fill helpers rely on MakeImage's single block, so one call covers every column.
void Copy_float_image(float** from, float** to, int w, int h) {
  if (w > 0 && h > 0) std::memcpy(to[0], from[0], size_t(w) * size_t(h) * sizeof(float));
}
void Copy_int_image(int** from, int** to, int w, int h) {
  if (w > 0 && h > 0) std::memcpy(to[0], from[0], size_t(w) * size_t(h) * sizeof(int));
}
void Set_float_image(float** image, float value, int w, int h) {
  if (w > 0 && h > 0) std::fill(image[0], image[0] + size_t(w) * size_t(h), value);
}
void Set_int_image(int** image, int value, int w, int h) {
  if (w > 0 && h > 0) std::fill(image[0], image[0] + size_t(w) * size_t(h), value);
}

// Returns the 1-based position of the smallest value, and the earlier one wins a tie: (5, 3, 3, 7)
// gives 2.
int Minimum4(int a, int b, int c, int d) {
  int at = 1, v = a;
  if (b < v) at = 2, v = b;
  if (c < v) at = 3, v = c;
  if (d < v) at = 4;
  return at;
}

int Minimum5(int a, int b, int c, int d, int e) {
  const int at = Minimum4(a, b, c, d);
  const int v = at == 1 ? a : at == 2 ? b : at == 3 ? c : d;
  // e wins only when strictly smaller, so ties follow the argument order.
  return e < v ? 5 : at;
}

// Orders by strength, ascending, in the qsort comparison form.
int compare(const void* a, const void* b) {
  const float sa = static_cast<const Candidate*>(a)->strength, sb = static_cast<const Candidate*>(b)->strength;
  return sa < sb ? -1 : sa > sb ? 1 : 0;
}

// Central differences in x; the outermost columns and rows stay 0.
void ComputeGradientX(float** image, float** gx, int w, int h) {
  Set_float_image(gx, 0.0f, w, h);
  for (int x = 1; x <= w - 2; ++x)
    for (int y = 1; y <= h - 2; ++y) gx[x][y] = image[x + 1][y] - image[x - 1][y];
}

void ComputeGradientY(float** image, float** gy, int w, int h) {
  Set_float_image(gy, 0.0f, w, h);
  for (int x = 1; x <= w - 2; ++x)
    for (int y = 1; y <= h - 2; ++y) gy[x][y] = image[x][y + 1] - image[x][y - 1];
}

void ComputeGradient(float** gx, float** gy, float** gradient, int w, int h) {
  Set_float_image(gradient, 0.0f, w, h);
  // The last column and row keep 0 from the fill. The first ones get 0 because the gradients are 0
  // there.
  for (int x = 0; x <= w - 2; ++x)
    for (int y = 0; y <= h - 2; ++y) gradient[x][y] = std::sqrt(gx[x][y] * gx[x][y] + gy[x][y] * gy[x][y]);
}

// A distance of 0 marks the pixel as an edgel, a source that the chamfer passes spread from.
void ThickenThreshold(float**, int** distances, int x, int y, float) { distances[x][y] = 0; }

void SubPixelInterpolation(float** gradient, float** gx, float** gy, int w, int h, float low, float alpha,
                           float** thresholds, int** distances) {
  // Every pixel starts with threshold low and distance kFar; only accepted edgels change.
  Set_float_image(thresholds, low, w, h);
  Set_int_image(distances, kFar, w, h);
  float** G = gradient;
  for (int x = 1; x <= w - 2; ++x)
    for (int y = 1; y <= h - 2; ++y) {
      const float c = G[x][y];
      // The negated test also skips a NaN gradient.
      if (!(c > low)) continue;
      const float theta = std::atan2(gy[x][y], gx[x][y]) * 57.29578f;
      // Finds the 45-degree sector: 30 gives 0 and −30 gives int(3.33) = 3. 180 gives 4, which k %
      // 4 folds onto 0, the opposite direction.
      const int k = theta >= 0.0f ? int(theta / 45.0f) : int(theta / 45.0f + 4.0f);
      float t, a, b;
      switch (k % 4) {
        case 0:
          t = gy[x][y] / gx[x][y];
          // a and b are the gradients interpolated just behind and just ahead of the pixel along
          // its direction; t is the ratio of the smaller component to the larger.
          a = t * G[x - 1][y - 1] + (1 - t) * G[x - 1][y];
          b = t * G[x + 1][y + 1] + (1 - t) * G[x + 1][y];
          break;
        case 1:
          t = gx[x][y] / gy[x][y];
          a = t * G[x - 1][y - 1] + (1 - t) * G[x][y - 1];
          b = t * G[x + 1][y + 1] + (1 - t) * G[x][y + 1];
          break;
        case 2:
          t = -gx[x][y] / gy[x][y];
          a = t * G[x + 1][y - 1] + (1 - t) * G[x][y - 1];
          b = t * G[x - 1][y + 1] + (1 - t) * G[x][y + 1];
          break;
        default:
          t = -gy[x][y] / gx[x][y];
          a = t * G[x + 1][y - 1] + (1 - t) * G[x + 1][y];
          b = t * G[x - 1][y + 1] + (1 - t) * G[x - 1][y];
          break;
      }
      // Finds the vertex of the parabola through a, c, b: a 2, c 4, b 3 give a denominator of −6
      // and s = 1/6. A flat profile gives a denominator of 0 and is skipped.
      const double denominator = 2.0 * (double(a) - 2.0 * double(c) + double(b));
      if (denominator == 0.0) continue;
      const double s = (double(a) - double(b)) / denominator;
      double ox, oy;
      switch (k % 4) {
        case 0: ox = s, oy = t * s; break;
        case 1: ox = t * s, oy = s; break;
        case 2: ox = -t * s, oy = s; break;
        default: ox = -s, oy = t * s; break;
      }
      // An edgel must be a local maximum over a and b, with the vertex within half a pixel of the
      // pixel's centre.
      if (!(c >= a && c >= b && std::fabs(ox) <= 0.5 && std::fabs(oy) <= 0.5)) continue;
      ThickenThreshold(thresholds, distances, x, y, low);
      // Raises the local threshold to alpha × c when that exceeds low: alpha 0.9, c 40 and low 10
      // give 36.
      if (alpha * c > low) thresholds[x][y] = alpha * c;
    }
}

// The offsets and weights of the five candidates of each pass, in tie order.
void ForwardChamfer(int** distances, float** thresholds, int w, int h) {
  // The weights are 3 for a side step and 4 for a diagonal. The pixel is listed last, so it wins
  // only when strictly nearer; on a tie it takes the neighbour's threshold.
  static const int from[5][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}};
  static const int add[5] = {4, 3, 4, 3, 0};
  const Chamfer pass{distances, thresholds};
  // x and y ascend, so the previous column and row already hold this pass's values.
  for (int x = 1; x <= w - 2; ++x)
    for (int y = 1; y <= h - 2; ++y) pass.Take(x, y, from, add);
}

void BackwardChamfer(int** distances, float** thresholds, int w, int h) {
  // The pixel is listed first, so it keeps its own values on a tie.
  static const int from[5][2] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  static const int add[5] = {0, 3, 4, 3, 4};
  const Chamfer pass{distances, thresholds};
  for (int x = w - 2; x >= 1; --x)
    for (int y = h - 2; y >= 1; --y) pass.Take(x, y, from, add);
}

void Alt1Chamfer(int** distances, float** thresholds, int w, int h) {
  static const int from[5][2] = {{-1, 1}, {-1, 0}, {-1, -1}, {0, 1}, {0, 0}};
  static const int add[5] = {4, 3, 4, 3, 0};
  const Chamfer pass{distances, thresholds};
  // x ascends and y descends, so the previous column and the next row have already been updated.
  for (int x = 1; x <= w - 2; ++x)
    for (int y = h - 2; y >= 1; --y) pass.Take(x, y, from, add);
}

// The same candidates as the backward pass, visited with y ascending: D[x][y + 1] is read as it
// stood before the pass.
void Alt2Chamfer(int** distances, float** thresholds, int w, int h) {
  static const int from[5][2] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  static const int add[5] = {0, 3, 4, 3, 4};
  const Chamfer pass{distances, thresholds};
  for (int x = w - 2; x >= 1; --x)
    for (int y = 1; y <= h - 2; ++y) pass.Take(x, y, from, add);
}

void SetThresholds(int** distances, float** gradient, float** thresholds, int w, int h, float low, float** out) {
  // Each pass works on its own copy of the distances and thresholds, so all four start from the
  // same edgels and none sees another's result.
  void (*const passes[4])(int**, float**, int, int) = {ForwardChamfer, BackwardChamfer, Alt1Chamfer, Alt2Chamfer};
  int** d[4];
  float** t[4];
  for (int k = 0; k < 4; ++k) {
    d[k] = Make_int_image(w, h);
    t[k] = Make_float_image(w, h);
    Copy_int_image(distances, d[k], w, h);
    Copy_float_image(thresholds, t[k], w, h);
    passes[k](d[k], t[k], w, h);
  }
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      // Only pixels still exactly at low get a threshold interpolated from the passes; raised
      // edgel thresholds stay.
      if (thresholds[x][y] == low) {
        // The nearer pair of passes; within it the nearer edgel weighs more.
        const int p = std::min(d[0][x][y], d[1][x][y]) <= std::min(d[2][x][y], d[3][x][y]) ? 0 : 2;
        const float da = float(d[p][x][y]), db = float(d[p + 1][x][y]);
        const float ta = t[p][x][y], tb = t[p + 1][x][y];
        // The weights cross over, so the nearer edgel counts more. With da 3, ta 20, db 6 and tb
        // 35 the result is (105 + 120) / 9 = 25. If both distances are 0, the threshold stays at
        // low.
        if (da + db != 0.0f) thresholds[x][y] = (da * tb + db * ta) / (da + db);
      }
      // Gradients at or below the local threshold are cleared. thresholds changes in place, but
      // the interpolation reads only the copies, so the visiting order does not matter.
      out[x][y] = gradient[x][y] > thresholds[x][y] ? gradient[x][y] : 0.0f;
    }
  for (int k = 0; k < 4; ++k) {
    Free_int_image(&d[k]);
    Free_float_image(&t[k]);
  }
}

// Sweeps repeat until one removes nothing. Within a sweep pixels are zeroed in place, so later
// pixels see earlier removals.
void ThinEdges(float** out, float** thresholds, int w, int h) {
  const auto set = [&](int x, int y) { return out[x][y] > thresholds[x][y] ? 1 : 0; };
  std::vector<Candidate> list;
  for (bool removed = true; removed;) {
    removed = false;
    list.clear();
    // The outermost row and column hold no edges: the gradient is 0 there.
    for (int x = 1; x <= w - 2; ++x)
      for (int y = 1; y <= h - 2; ++y)
        if (set(x, y)) list.push_back(Candidate{x, y, out[x][y]});
    // Sorts weakest first, with ties kept in listing order, so weaker pixels are tried for removal
    // before stronger ones.
    std::stable_sort(list.begin(), list.end(),
                     [](const Candidate& a, const Candidate& b) { return compare(&a, &b) < 0; });
    for (const Candidate& p : list) {
      const int x = p.x, y = p.y;
      const int b1 = set(x - 1, y - 1), b2 = set(x, y - 1), b3 = set(x + 1, y - 1), b4 = set(x + 1, y);
      const int b5 = set(x + 1, y + 1), b6 = set(x, y + 1), b7 = set(x - 1, y + 1), b8 = set(x - 1, y);
      const int n = b1 + b2 + b3 + b4 + b5 + b6 + b7 + b8;
      // A line end, with one neighbour, and a pixel surrounded on all eight sides both stay.
      if (n == 1 || n > 7) continue;
      // Counts the connected groups among the eight neighbours. The pixel is removed only when
      // they form one group, so removing it splits nothing. Neighbours b8 and b1 alone give 2 − 1
      // = 1. An isolated pixel gives 0 and stays.
      const int groups = n - (b1 * b2 + b2 * b3 + b3 * b4 + b4 * b5 + b5 * b6 + b6 * b7 + b7 * b8 + b8 * b1) -
                         (b8 * b2 + b2 * b4 + b4 * b6 + b6 * b8) +
                         (b8 * b1 * b2 + b2 * b3 * b4 + b4 * b5 * b6 + b6 * b7 * b8);
      if (groups != 1) continue;
      // Counted only when something changes, so that sweeps end whatever the thresholds.
      if (out[x][y] != 0.0f) removed = true;
      out[x][y] = 0.0f;
    }
  }
}

// grey is row-major and w wide; it is copied into a column-major float image. Each intermediate is
// freed after its last use, and nothing is written when the size is empty.
void DoRothwell(const unsigned char* grey, int w, int h, float low, float alpha, unsigned char* edges) {
  if (w <= 0 || h <= 0) return;
  float** image = Make_float_image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image[x][y] = float(grey[size_t(y) * size_t(w) + size_t(x)]);
  float** gx = Make_float_image(w, h);
  float** gy = Make_float_image(w, h);
  float** gradient = Make_float_image(w, h);
  ComputeGradientX(image, gx, w, h);
  ComputeGradientY(image, gy, w, h);
  ComputeGradient(gx, gy, gradient, w, h);
  Free_float_image(&image);
  float** thresholds = Make_float_image(w, h);
  int** distances = Make_int_image(w, h);
  SubPixelInterpolation(gradient, gx, gy, w, h, low, alpha, thresholds, distances);
  Free_float_image(&gx);
  Free_float_image(&gy);
  float** out = Make_float_image(w, h);
  SetThresholds(distances, gradient, thresholds, w, h, low, out);
  Free_int_image(&distances);
  Free_float_image(&gradient);
  ThinEdges(out, thresholds, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) edges[size_t(y) * size_t(w) + size_t(x)] = out[x][y] != 0.0f ? 0 : 255;
  Free_float_image(&out);
  Free_float_image(&thresholds);
}
