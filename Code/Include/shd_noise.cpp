/*
 * Five lattice noises share one 256-entry permutation: spline value noise, gradient noise, their
 * mix, value convolution and sparse convolution. Each kind builds its table on first use behind
 * its own unguarded flag, reseeding genrand with kTableSeed before drawing. Cell splits a point
 * into an integer cell and a fraction, and Index hashes a cell to 0..255. catrom2 is the radial
 * kernel that weights both convolution noises.
 */
#include "shd_noise.h"

#include <cmath>
#include <cstdint>

#include "shd_math.h"
#include "shd_rand.h"

namespace {

constexpr int kTabSize = 256;
constexpr int kTabMask = 255;
constexpr uint32_t kTableSeed = 665;

const unsigned char perm[kTabSize] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70,  213, 69,  158, 33,  252,
    5,   82,  173, 133, 222, 139, 174, 27,  9,   71,  90,  246, 75,  130, 91,  191,
    169, 138, 2,   151, 194, 235, 81,  7,   25,  113, 228, 159, 205, 253, 134, 142,
    248, 65,  224, 217, 22,  121, 229, 63,  89,  103, 96,  104, 156, 17,  201, 129,
    36,  8,   165, 110, 237, 117, 231, 56,  132, 211, 152, 20,  181, 111, 239, 218,
    170, 163, 51,  172, 157, 47,  80,  212, 176, 250, 87,  49,  99,  242, 136, 189,
    162, 115, 44,  43,  124, 94,  150, 16,  141, 247, 32,  10,  198, 223, 255, 72,
    53,  131, 84,  57,  220, 197, 58,  50,  208, 11,  241, 28,  3,   192, 62,  202,
    18,  215, 153, 24,  76,  41,  15,  179, 39,  46,  55,  6,   128, 167, 23,  188,
    106, 34,  187, 140, 164, 73,  112, 182, 244, 195, 227, 13,  35,  77,  196, 185,
    26,  200, 226, 119, 31,  123, 168, 125, 249, 68,  183, 230, 177, 135, 160, 180,
    12,  1,   243, 148, 102, 166, 38,  238, 251, 37,  240, 126, 64,  74,  161, 40,
    184, 149, 171, 178, 101, 66,  29,  59,  146, 61,  254, 107, 42,  86,  154, 4,
    236, 232, 120, 21,  233, 209, 45,  98,  193, 114, 78,  19,  206, 14,  118, 127,
    48,  79,  147, 85,  30,  207, 219, 54,  88,  234, 190, 122, 95,  67,  143, 109,
    137, 214, 145, 93,  92,  100, 245, 0,   216, 186, 60,  83,  105, 97,  204, 52};

double valueTab[kTabSize];
double gradientTab[kTabSize * 3];
double impulseTab[kTabSize * 4];
constexpr int kCatromEntries = 401;
double catromTab[kCatromEntries];

bool vnoiseReady = false;
bool vcnoiseReady = false;
bool gnoiseReady = false;
bool scnoiseReady = false;
bool catromReady = false;

// Keeps the low 31 bits and divides by 2^31 - 1, giving [0, 1].
double Uniform() { return double(genrand() & 0x7FFFFFFFu) / 2147483647.0; }

void BuildValueTab() {
  sgenrand(kTableSeed);
  for (int i = 0; i < kTabSize; i++) valueTab[i] = 1.0 - 2.0 * Uniform();
}

void BuildGradientTab() {
  sgenrand(kTableSeed);
  for (int i = 0; i < kTabSize; i++) {
    // z uniform in [-1, 1] and a uniform angle give a unit vector, since r^2 + z^2 = 1.
    const double z = 1.0 - 2.0 * Uniform();
    const double r = std::sqrt(1.0 - z * z);
    const double theta = 6.283185307179586 * Uniform();
    gradientTab[3 * i] = r * std::cos(theta);
    gradientTab[3 * i + 1] = r * std::sin(theta);
    gradientTab[3 * i + 2] = z;
  }
}

void BuildImpulseTab() {
  sgenrand(kTableSeed);
  for (int i = 0; i < kTabSize; i++) {
    // Each impulse is a position within the unit cell followed by a weight in [-1, 1].
    impulseTab[4 * i] = Uniform();
    impulseTab[4 * i + 1] = Uniform();
    impulseTab[4 * i + 2] = Uniform();
    impulseTab[4 * i + 3] = 1.0 - 2.0 * Uniform();
  }
}

// trunc, minus one for negative non-whole values.
int32_t Floor(double c) {
  // Coordinates whose cell no int holds (or NaN) read the cell at 0 instead.
  if (!(c > -2147483648.0 && c < 2147483647.0)) return 0;
  const int32_t t = int32_t(c);
  return (c < 0.0 && double(t) != c) ? t - 1 : t;
}

int Index(int32_t ix, int32_t iy, int32_t iz) {
  // Masking each stage with 255 keeps every index in the table, negative cells included, so cells
  // wrap every 256.
  return perm[(ix + perm[(iy + perm[iz & kTabMask]) & kTabMask]) & kTabMask];
}

double SCurve(double t) { return t * t * (3.0 - 2.0 * t); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }

struct Cell {
  int32_t ix, iy, iz;
  double fx, fy, fz;
  Cell(double x, double y, double z) : ix(Floor(x)), iy(Floor(y)), iz(Floor(z)) {
    // Fractions lie in [0, 1) for negative coordinates too, because Floor rounds down.
    fx = x - ix;
    fy = y - iy;
    fz = z - iz;
  }
};

double GLattice(int32_t ix, int32_t iy, int32_t iz, double fx, double fy, double fz) {
  const double* g = &gradientTab[Index(ix, iy, iz) * 3];
  return g[0] * fx + g[1] * fy + g[2] * fz;
}

}  // namespace

double catrom2(double d) {
  // d is a squared distance. At 4 or beyond, which is distance 2, and for NaN, the kernel is 0.
  if (!(d < 4.0)) return 0.0;
  if (!catromReady) {
    catromReady = true;
    for (int i = 0; i < kCatromEntries; i++) {
      const double x = std::sqrt(i / 100.0);
      // Entry i holds the kernel at squared distance i / 100: 1 at distance 0, and 0 at distances
      // 1 and 2.
      catromTab[i] = x < 1.0 ? 0.5 * (2.0 + x * x * (-5.0 + x * 3.0))
                             : 0.5 * (4.0 + x * (-8.0 + x * (5.0 - x)));
    }
  }
  // Rounds to the nearest entry: d = 0.504 reads entry 50.
  const double at = std::floor(d * 100.0 + 0.5);
  if (!(at >= 0.0)) return 0.0;
  const int i = int(at);
  if (i < 0 || i >= kCatromEntries) return 0.0;
  return catromTab[i];
}

double vnoise(double x, double y, double z) {
  if (!vnoiseReady) {
    vnoiseReady = true;
    BuildValueTab();
  }
  const Cell c(x, y, z);
  double zknots[4];
  // Gathers the 4 x 4 x 4 values from ix - 1 to ix + 2 on each axis and splines them along x, then
  // y, then z. With four knots, spline runs between knots 1 and 2, the cell's own corners.
  for (int k = -1; k <= 2; k++) {
    double yknots[4];
    for (int j = -1; j <= 2; j++) {
      double xknots[4];
      for (int i = -1; i <= 2; i++) xknots[i + 1] = valueTab[Index(c.ix + i, c.iy + j, c.iz + k)];
      yknots[j + 1] = spline(c.fx, 4, xknots);
    }
    zknots[k + 1] = spline(c.fy, 4, yknots);
  }
  return spline(c.fz, 4, zknots);
}

double gnoise(double x, double y, double z) {
  if (!gnoiseReady) {
    gnoiseReady = true;
    BuildGradientTab();
  }
  const Cell c(x, y, z);
  // Blends eight corner gradients, each dotted with the offset to its corner, eased by the
  // S-curve. Like the classic noise, it is 0 on lattice points.
  const double wx = SCurve(c.fx), wy = SCurve(c.fy), wz = SCurve(c.fz);
  auto plane = [&](int dk) {
    const double fz = c.fz - dk;
    const double x0 = Lerp(wx, GLattice(c.ix, c.iy, c.iz + dk, c.fx, c.fy, fz),
                           GLattice(c.ix + 1, c.iy, c.iz + dk, c.fx - 1, c.fy, fz));
    const double x1 = Lerp(wx, GLattice(c.ix, c.iy + 1, c.iz + dk, c.fx, c.fy - 1, fz),
                           GLattice(c.ix + 1, c.iy + 1, c.iz + dk, c.fx - 1, c.fy - 1, fz));
    return Lerp(wy, x0, x1);
  };
  return Lerp(wz, plane(0), plane(1));
}

double gvnoise(double x, double y, double z) { return 0.3 * vnoise(x, y, z) + 0.7 * gnoise(x, y, z); }

double vcnoise(double x, double y, double z) {
  if (!vcnoiseReady) {
    vcnoiseReady = true;
    BuildValueTab();
  }
  const Cell c(x, y, z);
  double sum = 0.0;
  for (int k = -1; k <= 2; k++) {
    const double dz = k - c.fz;
    for (int j = -1; j <= 2; j++) {
      const double dy = j - c.fy;
      for (int i = -1; i <= 2; i++) {
        const double dx = i - c.fx;
        // Each value in the block is weighted by the kernel of its squared distance to the point.
        // Values farther than 2 add nothing.
        sum += valueTab[Index(c.ix + i, c.iy + j, c.iz + k)] * catrom2(dx * dx + dy * dy + dz * dz);
      }
    }
  }
  return sum;
}

double scnoise(double x, double y, double z) {
  if (!scnoiseReady) {
    scnoiseReady = true;
    BuildImpulseTab();
  }
  const Cell c(x, y, z);
  double sum = 0.0;
  // Five cells each way reach every impulse within distance 2, since each impulse lies inside its
  // own unit cell.
  for (int i = -2; i <= 2; i++) {
    for (int j = -2; j <= 2; j++) {
      for (int k = -2; k <= 2; k++) {
        const int h = Index(c.ix + i, c.iy + j, c.iz + k);
        for (int n = 0; n < 3; n++) {
          // The three impulses of a cell are consecutive entries starting at the cell's hash,
          // wrapping past 255.
          const double* imp = &impulseTab[((h + n) & kTabMask) * 4];
          const double dx = c.fx - (i + imp[0]);
          const double dy = c.fy - (j + imp[1]);
          const double dz = c.fz - (k + imp[2]);
          sum += catrom2(dx * dx + dy * dy + dz * dz) * imp[3];
        }
      }
    }
  }
  return sum / 3.0;
}

const unsigned char* shd_noise_perm() { return perm; }
// Null until vnoise or vcnoise has built the value table.
const double* shd_noise_valueTab() { return (vnoiseReady || vcnoiseReady) ? valueTab : nullptr; }
