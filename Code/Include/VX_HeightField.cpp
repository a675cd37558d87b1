/*
 * Builds a surface normal for each pixel from a KImage's alpha channel and turns it into a light
 * intensity for a light direction. Border pixels face straight up. Each interior pixel sums eight
 * vectors, one per neighbour, tilted away from higher neighbours, and normalizes the sum.
 * GetLighting compares the direction of a normal's x-y part with the light angle.
 */
#include "VX_HeightField.h"

#include <cmath>

#include "KImage.h"

VX_HeightField::VX_HeightField(const KImage* image, float z, bool skipEmpty) {
  if (!image || image->width < 1 || image->height < 1) return;
  width = image->width;
  height = image->height;
  normals = new KVector3[size_t(width) * size_t(height)];
  const KVector3 up(0.0f, 0.0f, 1.0f);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      normals[size_t(y) * size_t(width) + size_t(x)] = border ? up : KVector3(0.0f, 0.0f, 0.0f);
    }
  // Images under three pixels on a side have no interior, so every normal stays up.
  if (width < 3 || height < 3) return;
  constexpr float kStraight = 65535.0f, kDiagonal = 92000.0f;
  struct Neighbour {
    int dx, dy;
    float sx, sy, divisor;
  };
  // sx and sy point opposite the neighbour's offset. Diagonal differences divide by the larger
  // kDiagonal, so they tilt the normal less than equal straight ones.
  static constexpr Neighbour kNeighbours[8] = {
      {-1, -1, 1, 1, kDiagonal}, {0, -1, 0, 1, kStraight},  {1, -1, -1, 1, kDiagonal}, {-1, 0, 1, 0, kStraight},
      {1, 0, -1, 0, kStraight},  {-1, 1, 1, -1, kDiagonal}, {0, 1, 0, -1, kStraight},  {1, 1, -1, -1, kDiagonal},
  };
  Dovado::Pixel p;
  for (int y = 1; y <= height - 2; ++y)
    for (int x = 1; x <= width - 2; ++x) {
      image->GetPixel(x, y, p);
      const int c = int(p.A);
      KVector3& n = normals[size_t(y) * size_t(width) + size_t(x)];
      if (c == 0 && skipEmpty) {
        n = up;
        continue;
      }
      KVector3 sum(0.0f, 0.0f, 0.0f);
      for (const Neighbour& k : kNeighbours) {
        image->GetPixel(x + k.dx, y + k.dy, p);
        const float d = float(int(p.A) - c);
        // In a flat neighbourhood every d is 0, the sum is (0, 0, 8z), and the normal points
        // straight up for positive z.
        sum += KVector3(k.sx * d / k.divisor, k.sy * d / k.divisor, z);
      }
      n = sum.Normalize();
    }
}

VX_HeightField::~VX_HeightField() { delete[] normals; }

float VX_HeightField::GetLighting(int x, int y, float angle, bool& valid) const {
  const KVector3& n = GetNormal(x, y);
  if (n.x == 0.0f && n.y == 0.0f) {
    valid = false;
    return 0.0f;
  }
  valid = true;
  constexpr double kPi = 3.14159265358979323846;
  const double theta = KVector2(n.x, n.y).Angle();
  // t is the angle difference in half turns, wrapped to [0, 2). t = 0, with the light along the
  // normal, gives 1, and t = 1, with the light opposite, gives 0.
  double t = std::fmod((double(angle) - theta) / kPi, 2.0);
  if (t < 0.0) t += 2.0;
  return float(std::fabs(1.0 - t));
}
