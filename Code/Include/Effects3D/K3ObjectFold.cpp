/*
 * Builds the fold mesh: a (W+1) x (H+1) grid of shared vertices, then one quad for each visible
 * cell. CreateMap first fills the row-major status table with a start/end window per cell, from a
 * fold map image or a line pattern, mirrors it and turns each window into in and out progress. A
 * cell flat at both times uses the grid vertices; a turning cell gets four new vertices turned
 * about its hinge edge and faded through their colour. The table is dropped once the mesh is
 * built.
 */
#include "Effects3D/K3ObjectFold.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "KImage.h"
#include "KMath.h"
#include "KRandom.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The turn of a cell about the edge through p: translate(p) x rotate x translate(-p).
KMatrix4 EdgeTurn(const KVector3& p, bool aboutY, float radians) {
  KMatrix4 m;
  m.Move(p);
  if (aboutY)
    m.RotY(radians);
  else
    m.RotX(radians);
  m.Move(-p.x, -p.y, -p.z);
  return m;
}

KMatrix4 Turn(bool aboutY, float radians) {
  KMatrix4 m;
  if (aboutY)
    m.RotY(radians);
  else
    m.RotX(radians);
  return m;
}

// Applies only the upper-left 3x3 of m, so a direction is turned without the translation a point
// would get.
KVector3 TurnVector(const KMatrix4& m, const KVector3& v) {
  return KVector3(m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
                  m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z);
}

float Channel(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

// The first or last cell of a line turns about the neighbouring line's cell, unless there is none
// or the lines run on without a hinge.
void Hinge(bool none, bool& noSide, int& side, int neighbour) {
  if (none)
    noSide = true;
  else
    side = neighbour;
}

}  // namespace

void K3ObjectFoldData::Init() {
  cellsAcross = std::max(cellsAcross, 1);
  cellsUp = std::max(cellsUp, 1);
}

void K3ObjectFoldData::Use() {
  if (foldMap) foldMap->Use();
}

void K3ObjectFoldData::Recycle() {
  if (!foldMap) return;
  foldMap->Recycle();
  foldMap = nullptr;
}

void K3FoldStatus::FlipHorizontal() {
  const auto swap = [](int side) { return side == 0 ? 1 : side == 1 ? 0 : side; };
  toSide = swap(toSide);
  fromSide = swap(fromSide);
}

void K3FoldStatus::FlipVertical() {
  const auto swap = [](int side) { return side == 2 ? 3 : side == 3 ? 2 : side; };
  toSide = swap(toSide);
  fromSide = swap(fromSide);
}

K3ObjectFold::K3ObjectFold(K3ObjectFoldData& data) {
  data.Init();
  const int W = data.cellsAcross, H = data.cellsUp;
  // Checked in double so W x H cannot overflow; a larger block leaves the mesh empty before
  // anything is reserved.
  if (!(double(W) * double(H) <= kMaxFoldCells)) return;
  KRandomSeeded random(unsigned(data.seed + 1234));
  const float w = data.width, h = data.height;
  vertices.reserve(size_t(W + 1) * size_t(H + 1));
  normals.reserve(size_t(W + 1) * size_t(H + 1));
  for (int j = 0; j <= H; ++j) {
    for (int i = 0; i <= W; ++i) {
      const float x = -w / 2.0f + float(i) * w / float(W);
      const float y = float(j) * h / float(H) - h / 2.0f;
      // A width or height under 0.0002, negative included, gives the centre texture coordinate
      // instead of dividing by it; W = 2, w = 1 gives x -0.5, 0, 0.5 and u 0, 0.5, 1.
      const float u = w / 2.0f < 0.0001f ? 0.5f : x / w + 0.5f;
      const float v = h / 2.0f < 0.0001f ? 0.5f : y / h + 0.5f;
      AddVertex(KVector3(x, y, 0.0f), KVector2(u, v), KColor(1, 1, 1, 1), 1.0f);
      AddNormal(KVector3(0, 0, 1));
    }
  }
  CreateMap(data);
  const auto at = [W](int i, int j) { return j * (W + 1) + i; };
  for (int j = 0; j < H; ++j) {
    for (int i = 0; i < W; ++i) {
      // Drawn for every cell before the visibility test, so each cell's random fold direction
      // depends only on its place in row order and the seed.
      const int r = random.RandomInt(2);
      const K3FoldStatus& s = GetStatus(data, i, j);
      const float a = s.inProgress, b = s.outProgress;
      // Hidden when its window is already over at Grow In (a >= 1) or not yet begun at Grow Out (b
      // <= 0).
      if (!(a < 1.0f && b > 0.0f)) continue;
      const int corner[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      if (a <= 0.0f && b >= 1.0f) {
        AddQuad(corner[0], corner[1], corner[2], corner[3], 0, false);
        continue;
      }
      // A cell still turning at Grow Out (b < 1) uses 1 - b and its from side, otherwise a and its
      // to side; a = 0.25, b = 1 gives fraction 0.25 and theta -45 degrees.
      const bool unfolding = b < 1.0f;
      const float fraction = unfolding ? 1.0f - b : a;
      const int side = unfolding ? s.fromSide : s.toSide;
      const bool unhinged = unfolding ? s.noFrom : s.noTo;
      float theta = fraction * -180.0f;
      if (data.foldDirection == 1 || (data.foldDirection == 2 && (i + j) % 2 == 1) ||
          (data.foldDirection == 3 && r == 1))
        theta = -theta;
      // Without a neighbour on that side the cell stays flat unless turnUnhinged is set.
      if (unhinged && !data.turnUnhinged) theta = 0.0f;
      const float radians = theta * kPi / 180.0f;
      const KVector3& p00 = GetVertexPosition(corner[0]);
      const KVector3& p10 = GetVertexPosition(corner[1]);
      const KVector3& p01 = GetVertexPosition(corner[3]);
      KMatrix4 m, n;
      // The hinge is the cell's edge on that side: left through p00 and right through p10 about Y,
      // below through p00 and above through p01 about X, with the sign flipped between opposite
      // sides; n turns the normal by the same angle.
      switch (side) {
        case 0: m = EdgeTurn(p00, true, radians); n = Turn(true, radians); break;
        case 1: m = EdgeTurn(p10, true, -radians); n = Turn(true, -radians); break;
        case 2: m = EdgeTurn(p00, false, -radians); n = Turn(false, -radians); break;
        default: m = EdgeTurn(p01, false, radians); n = Turn(false, radians); break;
      }
      float o = unfolding ? b : 1.0f - a;
      // o is how far the cell is from fully folded, reaching full opacity at fadeInFraction: 0.25
      // with a = 0.9 gives o = 0.1 / 0.25 = 0.4. Zero or less means always opaque.
      o = data.fadeInFraction > 0.0f ? std::min(std::max(o / data.fadeInFraction, 0.0f), 1.0f) : 1.0f;
      int made[4];
      // New vertices per turned cell leave the neighbours' shared grid vertices in place; the grid
      // uv goes along so the texture turns with the cell.
      for (int k = 0; k < 4; ++k) {
        const K3Vertex* grid = GetVertex(corner[k]);
        const KVector3 position = m.TransformPoint(grid->position);
        const KVector2 uv = grid->uv;
        made[k] = AddVertex(position, uv, KColor(o, o, o, o), 1.0f);
        AddNormal(TurnVector(n, GetNormalVector(corner[k])));
      }
      AddQuad(made[0], made[1], made[2], made[3], 0, false);
    }
  }
  status.clear();
  status.shrink_to_fit();
}

void K3ObjectFold::CreateMap(K3ObjectFoldData& data) {
  data.Init();
  // Every cell starts from defaults, indexed j * W + i; the steps after it fill, mirror and then
  // time the windows, in that order.
  status.assign(size_t(data.cellsAcross) * size_t(data.cellsUp), K3FoldStatus());
  if (data.type == 0 && !data.foldMap) data.type = 1;
  if (data.type == 0) {
    FillFromMap(data);
    ChooseNeighbours(data);
  } else if (data.type == 1) {
    // Parallel lines run on without hinges only at overlap exactly 1, zig zag lines whenever
    // overlap is above 0; any other type is parallel with hinges.
    FillLines(data, 1, data.overlap == 1.0f);
  } else if (data.type == 2) {
    FillLines(data, 2, data.overlap > 0.0f);
  } else {
    FillLines(data, 1, false);
  }
  Flip(data);
  SetProgress(data);
}

void K3ObjectFold::FillFromMap(K3ObjectFoldData& data) {
  const int W = data.cellsAcross, H = data.cellsUp;
  KImage* map = data.foldMap;
  map->Use();
  const float length = data.foldLength / (float(W) * float(H));
  for (int i = 0; i < W; ++i) {
    for (int j = 0; j < H; ++j) {
      Dovado::FltPixel p{};
      if (map->image) {
        // Samples each cell's centre across the image's width - 1 by height - 1 span; with no
        // image the pixel stays zero, so every start is the same.
        const float x = (float(i) + 0.5f) * float(map->width - 1) / float(W);
        const float y = (float(j) + 0.5f) * float(map->height - 1) / float(H);
        map->SamplePixelD(x, y, p);
      }
      K3FoldStatus& s = GetStatus(data, i, j);
      s.start = Channel(p, data.mapChannel);
      s.end = s.start + length;
      s.noTo = s.noFrom = false;
      s.toSide = data.direction == 0 ? 2 : 0;
      s.fromSide = data.direction == 0 ? 3 : 1;
    }
  }
  map->Recycle();
  data.foldMap = nullptr;
}

void K3ObjectFold::FillLines(const K3ObjectFoldData& data, int type, bool c) {
  const int W = data.cellsAcross, H = data.cellsUp;
  // Each line starts lag times a full line length after the one before: overlap 0.5, H = 10 and
  // cell i = 2, j = 3 on an upward line give start 3 + 0.5 * 2 * 10 = 13.
  const float lag = 1.0f - data.overlap;
  for (int i = 0; i < W; ++i) {
    for (int j = 0; j < H; ++j) {
      K3FoldStatus& s = GetStatus(data, i, j);
      const bool horizontal = data.direction == 0;
      s.toSide = horizontal ? 3 : 1;
      s.fromSide = horizontal ? 2 : 0;
      s.noTo = s.noFrom = false;
      const int line = horizontal ? i : j;
      // Zig zag reverses every odd line, so its cells count down from the other end.
      if (type == 2 && line % 2 == 1) std::swap(s.toSide, s.fromSide);
      switch (s.fromSide) {
        case 2:
          s.start = float(j) + lag * float(i) * float(H);
          // The first cell of a line hinges on the line before (side 0 or 2) and the last on the
          // line after (side 1 or 3), except on the grid's first and last lines or when the lines
          // run on.
          if (j == 0) Hinge(i == 0 || c, s.noFrom, s.fromSide, 0);
          if (j == H - 1) Hinge(i == W - 1 || c, s.noTo, s.toSide, 1);
          break;
        case 3:
          s.start = float(H - 1 - j) + lag * float(i) * float(H);
          if (j == H - 1) Hinge(i == 0 || c, s.noFrom, s.fromSide, 0);
          if (j == 0) Hinge(i == W - 1 || c, s.noTo, s.toSide, 1);
          break;
        case 0:
          s.start = float(i) + lag * float(j) * float(W);
          if (i == 0) Hinge(j == 0 || c, s.noFrom, s.fromSide, 2);
          if (i == W - 1) Hinge(j == H - 1 || c, s.noTo, s.toSide, 3);
          break;
        default:
          s.start = float(W - 1 - i) + lag * float(j) * float(W);
          if (i == W - 1) Hinge(j == 0 || c, s.noFrom, s.fromSide, 2);
          if (i == 0) Hinge(j == H - 1 || c, s.noTo, s.toSide, 3);
          break;
      }
      s.end = s.start + data.foldLength;
    }
  }
}

void K3ObjectFold::ChooseNeighbours(const K3ObjectFoldData& data) {
  const int W = data.cellsAcross, H = data.cellsUp;
  const bool mostRecent = data.foldFrom == 0;
  const int di[4] = {-1, 1, 0, 0}, dj[4] = {0, 0, -1, 1};
  for (int j = 0; j < H; ++j) {
    for (int i = 0; i < W; ++i) {
      K3FoldStatus& s = GetStatus(data, i, j);
      int to = -1, from = -1;
      float toStart = 0.0f, fromStart = 0.0f;
      for (int side = 0; side < 4; ++side) {
        const int ni = i + di[side], nj = j + dj[side];
        if (ni < 0 || ni >= W || nj < 0 || nj >= H) continue;
        const float start = GetStatus(data, ni, nj).start;
        // A neighbour starting no earlier can be the to side and one starting no later the from
        // side; most recent prefers the nearest start, least recent the farthest, and a tie keeps
        // the first side in order 0 to 3.
        if (start >= s.start && (to < 0 || (mostRecent ? start < toStart : start > toStart))) {
          to = side;
          toStart = start;
        }
        if (start <= s.start && (from < 0 || (mostRecent ? start > fromStart : start < fromStart))) {
          from = side;
          fromStart = start;
        }
      }
      s.noTo = to < 0;
      s.noFrom = from < 0;
      if (to >= 0) s.toSide = to;
      if (from >= 0) s.fromSide = from;
    }
  }
}

void K3ObjectFold::Flip(const K3ObjectFoldData& data) {
  const int W = data.cellsAcross, H = data.cellsUp;
  if (data.flipHorizontal && W > 1) {
    for (int i = 0; i < W / 2; ++i) {
      for (int j = 0; j < H; ++j) {
        // Swapping mirrors the cells, and each one's sides must be mirrored too; an odd middle
        // column only needs its sides mirrored.
        std::swap(GetStatus(data, i, j), GetStatus(data, W - 1 - i, j));
        GetStatus(data, i, j).FlipHorizontal();
        GetStatus(data, W - 1 - i, j).FlipHorizontal();
      }
    }
    if (W % 2 == 1)
      for (int j = 0; j < H; ++j) GetStatus(data, W / 2, j).FlipHorizontal();
  }
  if (data.flipVertical && H > 1) {
    for (int i = 0; i < W; ++i) {
      for (int j = 0; j < H / 2; ++j) {
        std::swap(GetStatus(data, i, j), GetStatus(data, i, H - 1 - j));
        GetStatus(data, i, j).FlipVertical();
        GetStatus(data, i, H - 1 - j).FlipVertical();
      }
    }
    if (H % 2 == 1)
      for (int i = 0; i < W; ++i) GetStatus(data, i, H / 2).FlipVertical();
  }
}

void K3ObjectFold::SetProgress(const K3ObjectFoldData& data) {
  // t0 and t1 span every window and the range fractions pick Grow In and Grow Out inside it:
  // starts 0 to 9 with foldLength 1 give 0 to 10, so range.low 0.5 gives in = 5.
  float t0 = FLT_MAX, t1 = FLT_MIN;
  for (const K3FoldStatus& s : status) {
    t0 = std::min(t0, s.start);
    t1 = std::max(t1, s.end);
  }
  const float in = t0 + data.range.low * (t1 - t0), out = t0 + data.range.high * (t1 - t0);
  for (K3FoldStatus& s : status) {
    s.inProgress = KTween(in, s.start, s.end, data.foldCurve);
    s.outProgress = KTween(out, s.start, s.end, data.foldCurve);
  }
}
