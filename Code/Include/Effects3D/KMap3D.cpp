/*
 * Builds three tables of colour triples once, by sampling images at the cell centres of the XY, YZ
 * and ZX planes, and then answers each grid place by combining its base with the entries of the
 * enabled planes. The constructor fills the tables and the destructor frees them. GetValue only
 * reads them, with the same row-major layout that Table writes.
 */
#include "Effects3D/KMap3D.h"

#include <algorithm>

#include "KImage.h"

namespace {

// Any channel number outside 0 to 3 gives the weighted luminance, not just 4.
float ChannelOf(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

// A table of a x b entries: entry b * i + j for the cell (i, j), sampled from the image at the
// cell centres (transparent black outside), or (1, 1, 1) without an image.
KVector3* Table(int a, int b, const KImage* image, int channel, int forY, int forZ) {
  // The size is computed in size_t, so a * b cannot overflow int. The entries are
  // value-initialised, and the caller owns the array and frees it with delete[].
  auto* table = new KVector3[size_t(a) * size_t(b)]();
  for (int i = 0; i < a; ++i)
    for (int j = 0; j < b; ++j) {
      KVector3& entry = table[size_t(b) * size_t(i) + size_t(j)];
      if (!image) {
        entry = KVector3(1, 1, 1);
        continue;
      }
      Dovado::FltPixel p;
      // Sample positions are cell centres in pixels: with a width of 100 and an a of 4, i from 0
      // to 3 gives x at 12.5, 37.5, 62.5 and 87.5.
      image->GetSamplePixel(float(image->width) * (float(i) + 0.5f) / float(a),
                            float(image->height) * (float(j) + 0.5f) / float(b), p, 0);
      const float c0 = ChannelOf(p, channel);
      entry = KVector3(c0, forY < 0 ? c0 : ChannelOf(p, forY), forZ < 0 ? c0 : ChannelOf(p, forZ));
    }
  return table;
}

// An unknown combine value leaves v unchanged, so that plane has no effect.
void CombineInto(KVector3& v, const KVector3& m, int combine) {
  switch (combine) {
    case KMap3D::kMultiply: v = KVector3(v.x * m.x, v.y * m.y, v.z * m.z); break;
    case KMap3D::kAdd: v = KVector3(v.x + m.x, v.y + m.y, v.z + m.z); break;
    case KMap3D::kMinimum: v = KVector3(std::min(v.x, m.x), std::min(v.y, m.y), std::min(v.z, m.z)); break;
    case KMap3D::kMaximum: v = KVector3(std::max(v.x, m.x), std::max(v.y, m.y), std::max(v.z, m.z)); break;
    default: break;
  }
}

}  // namespace

KMap3D::KMap3D(int x, int y, int z, const KVector3& baseValue, const KVector3& blackValue,
               const KVector3& whiteValue, KImage* mapXY, KImage* mapYZ, KImage* mapZX, int channelXY,
               int channelYZ, int channelZX, int forYXY, int forYYZ, int forYZX, int forZXY, int forZYZ,
               int forZZX)
    : dimX(x), dimY(y), dimZ(z), base(baseValue), black(blackValue), span(whiteValue - blackValue) {
  tableXY = Table(dimX, dimY, mapXY, channelXY, forYXY, forZXY);
  tableYZ = Table(dimY, dimZ, mapYZ, channelYZ, forYYZ, forZYZ);
  tableZX = Table(dimZ, dimX, mapZX, channelZX, forYZX, forZZX);
}

KMap3D::~KMap3D() {
  delete[] tableXY;
  delete[] tableYZ;
  delete[] tableZX;
}

// x, y and z must lie inside the grid, because nothing is checked. Each plane's sample s maps to
// black + s * span, so black 0, white 2 and s 0.5 give 1.
KVector3 KMap3D::GetValue(int x, int y, int z, bool useXY, bool useYZ, bool useZX, int combine) const {
  KVector3 v = base;
  const auto apply = [&](const KVector3& s) {
    CombineInto(v, KVector3(black.x + s.x * span.x, black.y + s.y * span.y, black.z + s.z * span.z), combine);
  };
  if (useXY) apply(tableXY[size_t(dimY) * size_t(x) + size_t(y)]);
  if (useYZ) apply(tableYZ[size_t(dimZ) * size_t(y) + size_t(z)]);
  if (useZX) apply(tableZX[size_t(dimX) * size_t(z) + size_t(x)]);
  return v;
}
