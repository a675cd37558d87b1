/*
 * Builds a grid of W x H elements over a width x height rectangle centred on the origin, each a
 * quad raised to heights sampled from the high image, or for type 1 a closed bar of six quads
 * between the low and high heights. The constructor runs Init and checks the vertex count.
 * CreateMap then samples every cell's four corner heights into status, and the element loop reads
 * them back. Flat normals are made and status is freed. The images are held between Use and
 * Recycle inside CreateMap only, and the range settings decide which elements are built.
 */
#include "Effects3D/K3ObjectHeightfield.h"

#include <algorithm>
#include <utility>

#include "KImage.h"
#include "KRandom.h"

namespace {

float Channel(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

// offset + scale x the channel at (x, y) of the map; the offset alone without a map.
float HeightAt(const KImage* map, float x, float y, int channel, float scale, float offset) {
  if (!map || !map->image) return offset;
  Dovado::FltPixel p{};
  map->SamplePixelD(x, y, p);
  return offset + scale * Channel(p, channel);
}

}  // namespace

void K3ObjectHeightfieldData::Init() {
  if (lock) cellsUp = cellsAcross;
  cellsAcross = std::max(cellsAcross, 1);
  cellsUp = std::max(cellsUp, 1);
  // With the default offsets (0, 0.5), type 1 gives k0 = k1 = (0.5, 1) and k2 = k3 = (0.5, 0): the
  // top corners sample the cell's upper edge, the bottom ones its lower edge. Type 2 keeps the k
  // values as they were set.
  if (sampleType == 1) {
    const float ox = sampleOffsetX, oy = sampleOffsetY;
    k0 = KVector2(0.5f - ox, 0.5f + oy);
    k1 = KVector2(0.5f + ox, 0.5f + oy);
    k2 = KVector2(0.5f - ox, 0.5f - oy);
    k3 = KVector2(0.5f + ox, 0.5f - oy);
  } else if (sampleType != 2) {
    k0 = k1 = k2 = k3 = KVector2(0.5f, 0.5f);
  }
}

void K3ObjectHeightfieldData::Use() {
  if (mapHigh) mapHigh->Use();
  if (mapLow) mapLow->Use();
}

void K3ObjectHeightfieldData::Recycle() {
  if (mapHigh) mapHigh->Recycle();
  if (mapLow) mapLow->Recycle();
  mapHigh = mapLow = nullptr;
}

double K3ObjectHeightfieldSize(const K3ObjectHeightfieldData& data) {
  const double w = std::max(data.cellsAcross, 1);
  // Mirrors Init's lock and clamp without changing data, so the size can be asked before building.
  // Example: 10 x 10 bars ask 100 x 24 = 2400 vertices, six quads of four vertices each.
  const double h = data.lock ? w : double(std::max(data.cellsUp, 1));
  return w * h * (data.type == 1 ? 24.0 : 4.0);
}

K3ObjectHeightfield::K3ObjectHeightfield(K3ObjectHeightfieldData& data) {
  data.Init();
  if (!(K3ObjectHeightfieldSize(data) <= kMaxHeightfieldVertices)) {
    // No Use has been taken yet, so the maps are only forgotten.
    data.mapHigh = data.mapLow = nullptr;
    return;
  }
  KRandomSeed(unsigned(data.randomSeed));
  CreateMap(data);
  const int W = data.cellsAcross, H = data.cellsUp;
  const KGrow grow(W * H, data.range);
  const float cw = data.width / float(W), ch = data.height / float(H);
  const float ex = cw * data.elementScaleX, ey = ch * data.elementScaleY;
  const KColor white(1, 1, 1, 1);
  const bool bars = data.type == 1;
  vertices.reserve(size_t(W) * size_t(H) * (bars ? 24 : 4));
  for (int i = 0; i < W; ++i) {
    for (int j = 0; j < H; ++j) {
      float low = 0.0f, high = 1.0f;
      // Elements are numbered column by column (i * H + j). An element is skipped when its low is
      // at or above 1 or its high at or below 0.
      grow.Get(i * H + j, low, high);
      if (!(low < 1.0f && high > 0.0f)) continue;
      const K3HeightfieldStatus& s = GetStatus(data, i, j);
      const float x0 = float(i) * cw - data.width / 2.0f, x1 = x0 + ex;
      const float y0 = float(j) * ch - data.height / 2.0f, y1 = y0 + ey;
      const KVector3 tbl(x0, y0, s.h[2]), tbr(x1, y0, s.h[3]), ttr(x1, y1, s.h[1]), ttl(x0, y1, s.h[0]);
      const KVector2 t0(float(i) / float(W), float(j) / float(H)), t1(float(i + 1) / float(W), float(j) / float(H)),
          t2(float(i + 1) / float(W), float(j + 1) / float(H)), t3(float(i) / float(W), float(j + 1) / float(H));
      const auto quad = [&](const KVector3& a, const KVector2& ta, const KVector3& b, const KVector2& tb,
                            const KVector3& c, const KVector2& tc, const KVector3& d, const KVector2& td) {
        // Each quad takes four vertices of its own, so no two faces share a vertex and NormalsFlat
        // at the end gives every face its own hard normal.
        const int va = AddVertex(a, ta, white, 1.0f), vb = AddVertex(b, tb, white, 1.0f);
        const int vc = AddVertex(c, tc, white, 1.0f), vd = AddVertex(d, td, white, 1.0f);
        AddQuad(va, vb, vc, vd, 0, false);
      };
      quad(tbl, t0, tbr, t1, ttr, t2, ttl, t3);
      if (!bars) continue;
      const KVector3 bbl(x0, y0, s.l[2]), bbr(x1, y0, s.l[3]), btr(x1, y1, s.l[1]), btl(x0, y1, s.l[0]);
      // The bottom lists the top's corners in reverse order, so it faces down.
      quad(btl, t3, btr, t2, bbr, t1, bbl, t0);
      // The sides wind outward like the top and the bottom.
      quad(bbl, t0, bbr, t1, tbr, t1, tbl, t0);
      quad(bbr, t1, btr, t2, ttr, t2, tbr, t1);
      quad(btr, t2, btl, t3, ttl, t3, ttr, t2);
      quad(btl, t3, bbl, t0, tbl, t0, ttl, t3);
    }
  }
  NormalsFlat();
  status.clear();
  status.shrink_to_fit();
}

void K3ObjectHeightfield::CreateMap(K3ObjectHeightfieldData& data) {
  // Init runs again so that CreateMap also works when called alone; a second run changes nothing.
  data.Init();
  const int W = data.cellsAcross, H = data.cellsUp;
  status.assign(size_t(W) * size_t(H), K3HeightfieldStatus());
  data.Use();
  const KImage* high = data.mapHigh;
  const KImage* low = data.mapLow;
  // Cell coordinates map onto pixels so that u = W lands on the last pixel. Example: an image 101
  // pixels wide over 10 cells gives sxH = 10, so k.x = 0.5 in cell 3 samples x = 35.
  const float sxH = high ? float(high->width - 1) / float(W) : 0.0f;
  const float syH = high ? float(high->height - 1) / float(H) : 0.0f;
  const float sxL = low ? float(low->width - 1) / float(W) : 0.0f, syL = low ? float(low->height - 1) / float(H) : 0.0f;
  const KVector2 corners[4] = {data.k0, data.k1, data.k2, data.k3};
  for (int i = 0; i < W; ++i) {
    for (int j = 0; j < H; ++j) {
      K3HeightfieldStatus& s = GetStatus(data, i, j);
      for (int k = 0; k < 4; ++k) {
        const float u = corners[k].x + float(i), v = corners[k].y + float(j);
        s.h[k] = HeightAt(high, u * sxH, v * syH, data.highChannel, data.highScale, data.highOffset);
        s.l[k] = HeightAt(low, u * sxL, v * syL, data.lowChannel, data.lowScale, data.lowOffset);
        // Heights are ordered per corner, so a bar's bottom is never above its top, even where the
        // two images cross.
        if (s.l[k] > s.h[k]) std::swap(s.l[k], s.h[k]);
      }
    }
  }
  data.Recycle();
}
