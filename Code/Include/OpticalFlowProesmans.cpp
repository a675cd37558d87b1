/*
 * Dense two-way optical flow. Images become Picture planes, from which Sobel and temporal
 * derivatives are taken, each as the largest-magnitude channel. Proesman checks sizes and hands
 * the planes to FlowCalculate. FlowCalculate recurses on half-size pictures and doubles the coarse
 * flows back, or seeds them with a least-squares first guess. It then refines forward and backward
 * in turns, weighting each by how well the other agrees. Every field comes from FloatSpaceAlloc,
 * and whoever receives a field frees it with FloatSpaceFree.
 */
#include "OpticalFlowProesmans.h"

#include <Dovado/Types.h>

#include <cmath>
#include <cstring>

#include "KImage.h"

namespace {

// The value of the largest magnitude; on a tie the later channel wins.
float Largest(float r, float g, float b) {
  // Largest(0.2, −0.5, 0.3): |0.2| is not above |−0.5|, so m is −0.5; |−0.5| exceeds |0.3|, so the
  // result is −0.5.
  const float m = std::fabs(r) > std::fabs(g) ? r : g;
  return std::fabs(m) > std::fabs(b) ? m : b;
}

float** Zeroed(int w, int h) {
  float** f = FloatSpaceAlloc(w, h);
  // FloatSpaceAlloc always makes at least 1 × 1, so the clamped size matches its block and f[0] is
  // valid.
  std::memset(f[0], 0, sizeof(float) * size_t(w > 0 ? w : 1) * size_t(h > 0 ? h : 1));
  return f;
}

// Corners from their diagonal inner neighbour, the outer rows and columns from the adjacent inner
// ones.
void CopyBorderInwards(float** f, int w, int h) {
  // A field needs an inner row and column to copy from; smaller fields are left unchanged. Edges
  // go first, and corners read inner diagonals that the edge pass does not write.
  if (w < 3 || h < 3) return;
  for (int x = 1; x < w - 1; x++) {
    f[x][0] = f[x][1];
    f[x][h - 1] = f[x][h - 2];
  }
  for (int y = 1; y < h - 1; y++) {
    f[0][y] = f[1][y];
    f[w - 1][y] = f[w - 2][y];
  }
  f[0][0] = f[1][1];
  f[w - 1][0] = f[w - 2][1];
  f[0][h - 1] = f[1][h - 2];
  f[w - 1][h - 1] = f[w - 2][h - 2];
}

// Column x+1 minus column x−1, each weighted 1, 2, 1 along y, over 4. On the ramp c[x][y] = x the
// result is (4(x+1) − 4(x−1)) / 4 = 2. The caller keeps 1 ≤ x ≤ w−2 and 1 ≤ y ≤ h−2.
float SobelX(float** c, int x, int y) {
  return (c[x + 1][y - 1] + 2 * c[x + 1][y] + c[x + 1][y + 1] - c[x - 1][y - 1] - 2 * c[x - 1][y] - c[x - 1][y + 1]) /
         4.0f;
}

float SobelY(float** c, int x, int y) {
  return (c[x - 1][y + 1] + 2 * c[x][y + 1] + c[x + 1][y + 1] - c[x - 1][y - 1] - 2 * c[x][y - 1] - c[x + 1][y - 1]) /
         4.0f;
}

template <class Derivative>
float** Derive(const Picture& p, Derivative d) {
  float** out = Zeroed(p.width, p.height);
  // A field with either side below 3 stays all zero: the loop has no interior, and
  // CopyBorderInwards returns at once.
  if (p.width < 2 || p.height < 2) return out;
  for (int x = 1; x <= p.width - 2; x++)
    for (int y = 1; y <= p.height - 2; y++) out[x][y] = Largest(d(p.red, x, y), d(p.green, x, y), d(p.blue, x, y));
  CopyBorderInwards(out, p.width, p.height);
  return out;
}

}  // namespace

float** FloatSpaceAlloc(int w, int h) {
  // Sizes of 0 or less become 1, so f[0] always points at a real block; FloatSpaceFree depends on
  // that.
  const int columns = w > 0 ? w : 1;
  const size_t rows = size_t(h > 0 ? h : 1);
  float** field = new float*[size_t(columns)];
  float* block = new float[size_t(columns) * rows];
  // Column x starts x·rows floats into the block, so [x][y] sits at x·rows + y. With h = 4,
  // field[2] is block + 8.
  for (int x = 0; x < columns; x++) field[x] = block + size_t(x) * rows;
  return field;
}

void FloatSpaceFree(float** field) {
  if (!field) return;
  // Column 0 starts the single block, so freeing it releases every column.
  delete[] field[0];
  delete[] field;
}

float Interpolate(float** f, float x, float y) {
  // int() truncates towards zero, which equals floor only for x, y ≥ 0. Callers keep the
  // coordinates non-negative and inside the field.
  const int ix = int(x), iy = int(y);
  const float fx = x - float(ix), fy = y - float(iy);
  if (fx == 0.0f && fy == 0.0f) return f[ix][iy];
  if (fx == 0.0f) return f[ix][iy] * (1.0f - fy) + f[ix][iy + 1] * fy;
  // Zero-weight samples are skipped, so x = w−1 reads no column w. (2.25, 3) gives 0.75·f[2][3] +
  // 0.25·f[3][3].
  if (fy == 0.0f) return f[ix][iy] * (1.0f - fx) + f[ix + 1][iy] * fx;
  const float top = f[ix][iy] * (1.0f - fx) + f[ix + 1][iy] * fx;
  const float bottom = f[ix][iy + 1] * (1.0f - fx) + f[ix + 1][iy + 1] * fx;
  return top * (1.0f - fy) + bottom * fy;
}

// ---- Picture

Picture::Picture(int w, int h)
    : width(w), height(h), red(FloatSpaceAlloc(w, h)), green(FloatSpaceAlloc(w, h)), blue(FloatSpaceAlloc(w, h)) {}

Picture::Picture(const KImage* image) : Picture(image->width, image->height) {
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      Dovado::Pixel p;
      // Each channel is scaled by one constant into the range the header states.
      image->GetPixel(x, y, p);
      red[x][y] = float(p.R) * 1.5259022e-5f;
      green[x][y] = float(p.G) * 1.5259022e-5f;
      blue[x][y] = float(p.B) * 1.5259022e-5f;
    }
  }
}

Picture::~Picture() {
  FloatSpaceFree(red);
  FloatSpaceFree(green);
  FloatSpaceFree(blue);
}

Picture* Picture::Half() const {
  // An odd size drops the last row or column: width 5 gives 2 columns, built from source columns 0
  // to 3.
  auto* half = new Picture(width / 2, height / 2);
  for (int x = 0; x < half->width; x++) {
    for (int y = 0; y < half->height; y++) {
      auto mean = [x, y](float** c) {
        return (c[2 * x][2 * y] + c[2 * x + 1][2 * y] + c[2 * x][2 * y + 1] + c[2 * x + 1][2 * y + 1]) / 4.0f;
      };
      half->red[x][y] = mean(red);
      half->green[x][y] = mean(green);
      half->blue[x][y] = mean(blue);
    }
  }
  return half;
}

float** Picture::CalcEx() const { return Derive(*this, SobelX); }
float** Picture::CalcEy() const { return Derive(*this, SobelY); }

float** Picture::CalcEt(const Picture& other) const {
  // Other minus this, per channel, keeping the largest magnitude. Other must be at least this
  // picture's size.
  float** out = Zeroed(width, height);
  for (int x = 0; x < width; x++)
    for (int y = 0; y < height; y++)
      out[x][y] = Largest(other.red[x][y] - red[x][y], other.green[x][y] - green[x][y], other.blue[x][y] - blue[x][y]);
  return out;
}

// ---- OpticalFlow

OpticalFlow::OpticalFlow(int w, int h) { Alloc(w, h); }

OpticalFlow::~OpticalFlow() {
  FloatSpaceFree(u);
  FloatSpaceFree(v);
}

void OpticalFlow::Alloc(int w, int h) {
  // u and v start null, so the first call, from the constructor, frees nothing. Each call discards
  // old values and leaves zeros.
  FloatSpaceFree(u);
  FloatSpaceFree(v);
  width = w;
  height = h;
  u = Zeroed(w, h);
  v = Zeroed(w, h);
}

OpticalFlow* OpticalFlow::Half() const {
  auto* half = new OpticalFlow(width / 2, height / 2);
  for (int x = 0; x < half->width; x++) {
    for (int y = 0; y < half->height; y++) {
      // Each coarse value is the mean of a 2 × 2 block: u values 1, 2, 3, 6 give 3.
      half->u[x][y] = (u[2 * x][2 * y] + u[2 * x + 1][2 * y] + u[2 * x][2 * y + 1] + u[2 * x + 1][2 * y + 1]) / 4.0f;
      half->v[x][y] = (v[2 * x][2 * y] + v[2 * x + 1][2 * y] + v[2 * x][2 * y + 1] + v[2 * x + 1][2 * y + 1]) / 4.0f;
    }
  }
  return half;
}

void OpticalFlow::DoubleInto(OpticalFlow& larger) const {
  for (int x = 0; x < width; x++) {
    for (int y = 0; y < height; y++) {
      for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2; j++) {
          // When larger has an odd size, its last row or column has no source and keeps its value.
          // Width 5 from width 2 writes columns 0 to 3.
          if (2 * x + i >= larger.width || 2 * y + j >= larger.height) continue;
          // Displacements are counted in pixels, so a flow of 1.5 at the coarse level becomes 3 at
          // double resolution.
          larger.u[2 * x + i][2 * y + j] = 2.0f * u[x][y];
          larger.v[2 * x + i][2 * y + j] = 2.0f * v[x][y];
        }
      }
    }
  }
}

void OpticalFlow::EdgesFix() {
  CopyBorderInwards(u, width, height);
  CopyBorderInwards(v, width, height);
}

float** OpticalFlow::CompareWith(const OpticalFlow& b) const {
  float** c = Zeroed(width, height);
  double sum = 0.0;
  int count = 0;
  for (int x = 0; x < width; x++) {
    for (int y = 0; y < height; y++) {
      // Follows this flow to its target. Adding the other flow there gives a sum near zero where
      // the two flows are inverses.
      const float px = float(x) + u[x][y], py = float(y) + v[x][y];
      // Truncation towards zero: positions just above -1 land in column or row 0.
      if (px > -1.0f && px < float(width) && py > -1.0f && py < float(height)) {
        const int tx = int(px), ty = int(py);
        // Whole coordinates make Interpolate read only [tx][ty], so tx = width−1 stays in range.
        const float su = u[x][y] + Interpolate(b.u, float(tx), float(ty));
        const float sv = v[x][y] + Interpolate(b.v, float(tx), float(ty));
        c[x][y] = std::sqrt(su * su + sv * sv);
        sum += c[x][y];
        count++;
      } else {
        c[x][y] = -1.0f;
      }
    }
  }
  // m is 0.9 times the mean disagreement. c = 0 maps to 1, c = m to 0.5, c = 2m to 0.2.
  const float m = count ? float(0.9 * sum / count) : 0.0f;
  // The negated test also returns when m is NaN, leaving the raw disagreements.
  if (!(m > 0.0f)) return c;
  for (int x = 0; x < width; x++)
    for (int y = 0; y < height; y++)
      if (c[x][y] >= 0.0f) c[x][y] = 1.0f / (1.0f + (c[x][y] / m) * (c[x][y] / m));
  return c;
}

void OpticalFlow::FlowRefine(OpticalFlow& out, const Picture& p1, const Picture& p2, float** ex, float** ey,
                             float lambda, float** c) const {
  // Offsets of the eight neighbours with their weights: 1 for diagonals, 2 for edge-sharing ones,
  // 12 in all.
  static const int kNeighbours[8][3] = {{-1, -1, 1}, {0, -1, 2}, {1, -1, 1}, {1, 0, 2},
                                        {1, 1, 1},   {0, 1, 2},  {-1, 1, 1}, {-1, 0, 2}};
  // Only the interior is written. The caller fills out's border with EdgesFix.
  for (int x = 1; x <= width - 2; x++) {
    for (int y = 1; y <= height - 2; y++) {
      float su = 0.0f, sv = 0.0f, sw = 0.0f;
      for (const auto& n : kNeighbours) {
        const int nx = x + n[0], ny = y + n[1];
        const float cn = c[nx][ny];
        // A neighbour marked −1 has a flow that leaves the image, and it adds nothing to the
        // average.
        if (cn < 0.0f) continue;
        const float k = float(n[2]) * cn;
        su += k * u[nx][ny];
        sv += k * v[nx][ny];
        sw += k;
      }
      // When no neighbour carries weight, the pixel keeps its own flow.
      const float ubar = sw != 0.0f ? su / sw : u[x][y];
      const float vbar = sw != 0.0f ? sv / sw : v[x][y];
      const float qx = float(x) + ubar, qy = float(y) + vbar;
      // The bounds keep every Interpolate read inside p2. Outside them, only the smoothed flow is
      // kept.
      if (qx >= 0.0f && qx <= float(width - 1) && qy >= 0.0f && qy <= float(height - 1)) {
        const float e = Largest(Interpolate(p2.red, qx, qy) - p1.red[x][y], Interpolate(p2.green, qx, qy) - p1.green[x][y],
                                Interpolate(p2.blue, qx, qy) - p1.blue[x][y]);
        const float g = std::sqrt(ex[x][y] * ex[x][y] + ey[x][y] * ey[x][y]);
        // λ = 1, e = 0.1 and gradient (0.3, 0.4) give g = 0.5 and k ≈ 0.0667, so u drops by 0.02
        // and v by about 0.0267.
        const float k = lambda * e / (1.0f + lambda * g);
        out.u[x][y] = ubar - ex[x][y] * k;
        out.v[x][y] = vbar - ey[x][y] * k;
      } else {
        out.u[x][y] = ubar;
        out.v[x][y] = vbar;
      }
    }
  }
}

void OpticalFlow::FirstGuess(float** ex, float** ey, float** et, int w, int h) {
  // Weights summing to 4, scaled by 0.25 below, so each window's weights total 1.
  static const float kWeights[3][3] = {{0.25f, 0.5f, 0.25f}, {0.5f, 1.0f, 0.5f}, {0.25f, 0.5f, 0.25f}};
  for (int x = 1; x <= w - 2; x++) {
    for (int y = 1; y <= h - 2; y++) {
      float A = 0, B = 0, C = 0, D = 0, E = 0;
      for (int i = -1; i <= 1; i++) {
        for (int j = -1; j <= 1; j++) {
          const float k = kWeights[i + 1][j + 1] * 0.25f;
          const float gx = ex[x + i][y + j], gy = ey[x + i][y + j], gt = et[x + i][y + j];
          A += k * gx * gx;
          B += k * gx * gy;
          D += k * gy * gy;
          // Sums of the normal equations for Ex·u + Ey·v + Et = 0: A·u + B·v = C and B·u + D·v =
          // E.
          C -= k * gx * gt;
          E -= k * gy * gt;
        }
      }
      // Cramer's rule. A = 2, B = 0, D = 1, C = 1, E = −0.5 give u = 1/2 = 0.5 and v = (0 +
      // 1)/(−2) = −0.5. A zero determinant leaves the flow 0, and every result is clamped to ±3.
      const float du = D * A - B * B, dv = B * B - A * D;
      auto limited = [](float a) { return a < -3.0f ? -3.0f : (a > 3.0f ? 3.0f : a); };
      u[x][y] = du != 0.0f ? limited((D * C - B * E) / du) : 0.0f;
      v[x][y] = dv != 0.0f ? limited((B * C - A * E) / dv) : 0.0f;
    }
  }
  // The loop leaves the one-pixel border, so it is copied from the interior.
  EdgesFix();
}

// ---- OpticalFlowProesman

OpticalFlowProesman::OpticalFlowProesman(int w, int h) : forward(new OpticalFlow(w, h)), backward(new OpticalFlow(w, h)) {}

OpticalFlowProesman::~OpticalFlowProesman() {
  delete forward;
  delete backward;
}

unsigned OpticalFlowLevelsFor(int width, int height, unsigned levels) {
  unsigned fit = 0;
  while (fit < levels && fit < 30 && (width >> (fit + 1)) >= 3 && (height >> (fit + 1)) >= 3) fit++;
  return fit;
}

bool OpticalFlowProesman::Proesman(const KImage* first, const KImage* second, float lambda, unsigned levels,
                                   unsigned iterations, int useEstimate) {
  if (!first || !second || !first->SameSize(second) || !forward || !backward) return false;
  // Both flows must match the first image: DoubleInto and FlowRefine index them at the picture's
  // size.
  for (const OpticalFlow* f : {forward, backward})
    if (f->width != first->width || f->height != first->height) return false;
  const Picture p1(first), p2(second);
  // The level count is capped so the coarsest level keeps at least 3 × 3 pixels.
  FlowCalculate(p1, p2, iterations, lambda, OpticalFlowLevelsFor(first->width, first->height, levels), useEstimate);
  return true;
}

void OpticalFlowProesman::FlowCalculate(const Picture& p1, const Picture& p2, unsigned iterations, float lambda,
                                        unsigned levels, int useEstimate) {
  // The four derivative fields serve every iteration at this level and are freed at the end.
  float** ex1 = p1.CalcEx();
  float** ey1 = p1.CalcEy();
  float** ex2 = p2.CalcEx();
  float** ey2 = p2.CalcEy();
  if (levels > 0) {
    // inner owns the flows assigned below and deletes them when this block ends.
    OpticalFlowProesman inner;
    if (useEstimate) {
      inner.forward = forward->Half();
      inner.backward = backward->Half();
    } else {
      inner.forward = new OpticalFlow(p1.width / 2, p1.height / 2);
      inner.backward = new OpticalFlow(p1.width / 2, p1.height / 2);
    }
    {
      const Picture* h1 = p1.Half();
      const Picture* h2 = p2.Half();
      // Passing 1 makes the coarser call refine the flows it was given, so FirstGuess runs only at
      // the top call with no levels and no estimate.
      inner.FlowCalculate(*h1, *h2, iterations, lambda, levels - 1, 1);
      delete h1;
      delete h2;
    }
    // Overwrites this level's flows with the doubled coarse result.
    inner.forward->DoubleInto(*forward);
    inner.backward->DoubleInto(*backward);
  } else if (!useEstimate) {
    float** et1 = p1.CalcEt(p2);
    float** et2 = p2.CalcEt(p1);
    forward->FirstGuess(ex1, ey1, et1, p1.width, p1.height);
    backward->FirstGuess(ex2, ey2, et2, p2.width, p2.height);
    FloatSpaceFree(et1);
    FloatSpaceFree(et2);
  }
  for (unsigned i = 0; i < iterations; i++) {
    // Forward is refined first, with confidence from backward. Backward then uses the new forward.
    float** c = forward->CompareWith(*backward);
    // A fresh flow receives the result because FlowRefine reads the old neighbours while it
    // writes.
    auto* refined = new OpticalFlow(p1.width, p1.height);
    forward->FlowRefine(*refined, p1, p2, ex1, ey1, lambda, c);
    refined->EdgesFix();
    delete forward;
    forward = refined;
    FloatSpaceFree(c);
    c = backward->CompareWith(*forward);
    refined = new OpticalFlow(p2.width, p2.height);
    backward->FlowRefine(*refined, p2, p1, ex2, ey2, lambda, c);
    refined->EdgesFix();
    delete backward;
    backward = refined;
    FloatSpaceFree(c);
  }
  FloatSpaceFree(ex1);
  FloatSpaceFree(ey1);
  FloatSpaceFree(ex2);
  FloatSpaceFree(ey2);
}
