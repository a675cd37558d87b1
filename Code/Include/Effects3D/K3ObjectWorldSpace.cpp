/*
 * Builds a grid of quads from a position-map image. CreateMap samples the image at W × H cell
 * centres, reads each axis from a chosen channel, and derives each cell's corners from averages of
 * neighbouring samples. The constructor measures each cell's longest edge. Type 1 then emits
 * corner quads coloured by whether that edge falls below a clip threshold; other types emit
 * fixed-size squares at each sample. CreateMap holds the image between Use and Recycle, and status
 * is scratch that is freed at the end.
 */
#include "Effects3D/K3ObjectWorldSpace.h"

#include <algorithm>

#include "KImage.h"

void K3ObjectWorldSpaceData::Init() {
  // At least 2 × 2 cells.
  cellsAcross = std::max(cellsAcross, 2);
  cellsUp = std::max(cellsUp, 2);
}

void K3ObjectWorldSpaceData::Use() {
  if (positionMap) positionMap->Use();
}

void K3ObjectWorldSpaceData::Recycle() {
  if (!positionMap) return;
  positionMap->Recycle();
  // Clearing the pointer makes a second Recycle a no-op and stops later code from reading the map.
  positionMap = nullptr;
}

float GetChannel(const Dovado::FltPixel& pixel, int channel, bool invert, float scale) {
  float value;
  switch (channel) {
    case 1: value = pixel.G; break;
    case 2: value = pixel.B; break;
    case 3: value = pixel.PosX; break;
    case 4: value = pixel.PosY; break;
    case 5: value = pixel.PosZ; break;
    // Channel 0 and any unlisted channel read red; invert negates the scale.
    default: value = pixel.R; break;
  }
  return (invert ? -scale : scale) * value;
}

K3ObjectWorldSpace::K3ObjectWorldSpace(K3ObjectWorldSpaceData& data) {
  data.Init();
  const int W = data.cellsAcross, H = data.cellsUp;
  // Without a map there is no grid to sample: nothing is built.
  if (!data.positionMap || !data.positionMap->image || !(double(W) * double(H) <= kMaxWorldSpaceSamples)) {
    data.positionMap = nullptr;
    return;
  }
  const KVector3 n(0, 0, 1);
  // CreateMap recycles the map and leaves data.positionMap null; the loops below read only status.
  CreateMap(data);
  double sum = 0.0;
  for (int j = 0; j < H; ++j) {
    for (int i = 0; i < W; ++i) {
      K3WSStatus& s = GetStatus(data, i, j);
      s.size = std::max(std::max((s.b - s.a).Length(), (s.d - s.b).Length()),
                        std::max((s.d - s.c).Length(), (s.a - s.c).Length()));
      sum += double(s.size);
    }
  }
  const float mean = float(sum / (double(W) * double(H)));
  // Clip types 1 and 2 scale the mean cell size, and the rest use an absolute size: mean 0.2 with
  // clipRelative 1.5 gives 0.3.
  const float threshold = data.clipType == 1 || data.clipType == 2 ? data.clipRelative * mean : data.clipAbsolute;
  const size_t count = size_t(W) * size_t(H) * 4;
  vertices.reserve(count);
  normals.reserve(count);
  polys.reserve(size_t(W) * size_t(H));
  const float f = data.fragmentSize;
  for (int j = 0; j < H; ++j) {
    for (int i = 0; i < W; ++i) {
      const K3WSStatus& s = GetStatus(data, i, j);
      const KVector2 t0(float(i) / float(W), float(j) / float(H)), t1(float(i + 1) / float(W), float(j) / float(H)),
          t2(float(i + 1) / float(W), float(j + 1) / float(H)), t3(float(i) / float(W), float(j + 1) / float(H));
      int v[4];
      if (data.type == 1) {
        // Cells at or above the threshold get colour and alpha 0.
        const float c = s.size < threshold ? 1.0f : 0.0f;
        const KColor colour(c, c, c, c);
        v[0] = AddVertex(s.a, t0, colour, 1.0f);
        v[1] = AddVertex(s.b, t1, colour, 1.0f);
        v[2] = AddVertex(s.d, t2, colour, 1.0f);
        v[3] = AddVertex(s.c, t3, colour, 1.0f);
      } else {
        const KColor white(1, 1, 1, 1);
        // A square of half-size fragmentSize in xy, centred on the sample.
        v[0] = AddVertex(s.p + KVector3(-f, -f, 0), t0, white, 1.0f);
        v[1] = AddVertex(s.p + KVector3(f, -f, 0), t1, white, 1.0f);
        v[2] = AddVertex(s.p + KVector3(f, f, 0), t2, white, 1.0f);
        v[3] = AddVertex(s.p + KVector3(-f, f, 0), t3, white, 1.0f);
      }
      for (int k = 0; k < 4; ++k) AddNormal(n);
      AddQuad(v[0], v[1], v[2], v[3], 0, false);
    }
  }
  status.clear();
  status.shrink_to_fit();
}

void K3ObjectWorldSpace::CreateMap(K3ObjectWorldSpaceData& data) {
  data.Init();
  const int W = data.cellsAcross, H = data.cellsUp;
  status.assign(size_t(W) * size_t(H), K3WSStatus());
  if (!data.positionMap) return;
  data.Use();
  KImage* map = data.positionMap;
  // Samples sit at cell centres across the first width - 1 pixels: width 101 and W = 10 give sx =
  // 10, so samples fall at x = 5, 15, …, 95.
  const float sx = float(map->width - 1) / float(W), sy = float(map->height - 1) / float(H);
  for (int i = 0; i < W; ++i) {
    for (int j = 0; j < H; ++j) {
      K3WSStatus& s = GetStatus(data, i, j);
      Dovado::FltPixel pixel{};
      if (map->image) map->SamplePixelD((float(i) + 0.5f) * sx, (float(j) + 0.5f) * sy, pixel);
      s.p = KVector3(GetChannel(pixel, data.channelX, data.invertX, data.scaleScene),
                     GetChannel(pixel, data.channelY, data.invertY, data.scaleScene),
                     GetChannel(pixel, data.channelZ, data.invertZ, data.scaleScene));
      // With i outer and j inner, the left, upper and upper-left samples are already filled. Edge
      // cells average the two samples they have, and the first cell uses its own.
      if (i > 0 && j > 0)
        s.centre = (s.p + GetStatus(data, i - 1, j - 1).p + GetStatus(data, i - 1, j).p + GetStatus(data, i, j - 1).p) *
                   0.25f;
      else if (i > 0)
        s.centre = (s.p + GetStatus(data, i - 1, j).p) * 0.5f;
      else if (j > 0)
        s.centre = (s.p + GetStatus(data, i, j - 1).p) * 0.5f;
      else
        s.centre = s.p;
    }
  }
  for (int i = 0; i < W; ++i) {
    for (int j = 0; j < H; ++j) {
      K3WSStatus& s = GetStatus(data, i, j);
      s.a = s.centre;
      // Corners are the centres of the right, lower and diagonal neighbours. The last row and
      // column collapse b, c and d onto their own sample, so their size is the distance from a to
      // p.
      if (i < W - 1 && j < H - 1) {
        s.b = GetStatus(data, i + 1, j).centre;
        s.c = GetStatus(data, i, j + 1).centre;
        s.d = GetStatus(data, i + 1, j + 1).centre;
      } else {
        s.b = s.c = s.d = s.p;
      }
    }
  }
  data.Recycle();
}
