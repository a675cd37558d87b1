// Moving, scaling and turning an image. Positions are normalised (u = (x + 0.5) / W,
// v = (y + 0.5) / H). The picture is scaled and turned about the pivot and then moved by
// (position - 0.5), so the centre position (0.5, 0.5) means "not moved" whatever the pivot.
// Turning happens in a frame where v is divided by the frame aspect, so circles stay round.
// Each output pixel is mapped back into the source and read with the bilinear sampler of the
// edge mode.
#include <cmath>
#include <cstdint>

#include "ImageInternal.h"

namespace Dovado {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The inverse map as source pixel position = Origin + x * DX + y * DY for output pixel (x, y).
struct InverseMap {
  double OriginX, OriginY, DXx, DXy, DYx, DYy;
};

InverseMap MakeInverse(const Image& image, double xPos, double yPos, double xPivot, double yPivot, double xSize,
                       double ySize, double angle) {
  const double W = image.Width, H = image.Height;
  const double pixelAspect = image.XScale / image.YScale;
  const double frameAspect = pixelAspect * W / H;
  const double radians = angle * (kPi / 180.0);
  const double c = std::cos(radians), s = std::sin(radians);
  // In the turning frame (q = (u, v / frameAspect)) a destination point d maps back to
  // pivot + S^-1 R^-1 (d - move - pivot).
  auto toSource = [&](double du, double dv, double& su, double& sv) {
    const double qx = du - (xPos - 0.5) - xPivot;
    const double qy = (dv - (yPos - 0.5) - yPivot) / frameAspect;
    const double rx = c * qx + s * qy, ry = -s * qx + c * qy;
    su = xPivot + rx / xSize;
    sv = yPivot + ry / ySize * frameAspect;
  };
  // The map is affine, so three points fix it.
  double u0, v0, u1, v1, u2, v2;
  toSource(0.5 / W, 0.5 / H, u0, v0);
  toSource(1.5 / W, 0.5 / H, u1, v1);
  toSource(0.5 / W, 1.5 / H, u2, v2);
  InverseMap m;
  m.OriginX = u0 * W - 0.5;
  m.OriginY = v0 * H - 0.5;
  m.DXx = (u1 - u0) * W;
  m.DXy = (v1 - v0) * H;
  m.DYx = (u2 - u0) * W;
  m.DYy = (v2 - v0) * H;
  return m;
}

// Rounds to the nearest 16.16 step (so an identity map lands exactly on pixel centres). Far
// positions are pulled in to what 16.16 can hold; NaN goes far outside.
int32_t ToFixed(double p) {
  constexpr double kLimit = 32767.0;
  if (!(p > -kLimit)) p = -kLimit;
  if (p > kLimit) p = kLimit;
  const double fixed = p * 65536.0;
  return int32_t(fixed + (fixed >= 0.0 ? 0.5 : -0.5));
}

template <class P>
void TransformRows(const Image& source, Image& out, const InverseMap& m, EdgeModes edges, int begin, int end) {
  P p;
  for (int y = begin; y < end; ++y) {
    uint8_t* at = out.GetRowPtr(y);
    for (int x = 0; x < out.Width; ++x, at += out.PixelStride()) {
      const int32_t sx = ToFixed(m.OriginX + x * m.DXx + y * m.DYx);
      const int32_t sy = ToFixed(m.OriginY + x * m.DXy + y * m.DYy);
      if (edges == EM_Wrap) source.SamplePixelW(sx, sy, p);
      else if (edges == EM_Duplicate) source.SamplePixelD(sx, sy, p);
      else source.SamplePixelB(sx, sy, p);
      out.WritePixel(at, p);
    }
  }
}

}  // namespace

Image* Image::TransformOf(double xPos, double yPos, double xPivot, double yPivot, double xSize, double ySize,
                          double angle, EdgeModes edges) const {
  const double values[] = {xPos, yPos, xPivot, yPivot, xSize, ySize, angle};
  for (const double v : values)
    if (!std::isfinite(v)) return nullptr;
  Image* out = CopyOfImage(true);
  if (!out) return nullptr;
  // A picture squeezed to nothing leaves the frame empty.
  if (std::fabs(xSize) < 1e-9 || std::fabs(ySize) < 1e-9) return out;
  const InverseMap m = MakeInverse(*this, xPos, yPos, xPivot, yPivot, xSize, ySize, angle);
  ImageInternal::ParallelBlocks(Height, [&](int begin, int end) {
    if (IsFloat()) TransformRows<FltPixel>(*this, *out, m, edges, begin, end);
    else TransformRows<Pixel>(*this, *out, m, edges, begin, end);
  });
  return out;
}

}  // namespace Dovado
