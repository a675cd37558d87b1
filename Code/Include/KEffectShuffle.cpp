/*
 * Reorders the tiles of a grid. Init builds a table saying which source tile each destination tile
 * shows: it starts from the identity and reshuffles it from the seed. F maps every point through
 * that table. Slide leaves one empty tile that shows nothing, while Swap leaves none; Done frees
 * the table, after which F reports no source.
 */
#include "KEffectShuffle.h"

#include <algorithm>
#include <cmath>

#include "KRandom.h"
#include "KWorkBound.h"

KEffectShuffle::KEffectShuffle() {
  parameters.AddChapter("Shuffle");
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  parameters.AddButtons(&type, kSlide, "Type", KId("Type"), 0, "Slide", "Swap", "[end]");
  parameters.AddSliderInt(&horizontal, 5, "Horizontal subdivisions", KId("SuHo"), KPFL_SoftMaximum, 1, 24);
  parameters.AddSliderInt(&vertical, 5, "Vertical subdivisions", KId("SuVe"), KPFL_SoftMaximum, 1, 24);
  parameters.AddScrew(&amount, 5.0f, "Amount", KId("Amnt"), KPFL_SoftMaximum, 0.0, 100.0);
}

const char* KEffectShuffle::Category() { return "Talvix\\Image Warp"; }

const char* KEffectShuffle::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Shf";
    default: return "Shuffle";
  }
}

bool KEffectShuffle::Init(KImage* source) {
  KEffectWarp::Init(source);
  tiles.clear();
  empty = -1;
  nh = std::max(horizontal, 1);
  nv = std::max(vertical, 1);
  // More tiles than this fail the step rather than pass the image through unshuffled.
  if (!KWorkBound::Check(KWorkBound::Product(nh, nv), kMaxTiles, "Shuffle",
                         nh >= nv ? "Horizontal subdivisions" : "Vertical subdivisions", "tiles", stepFailure))
    return false;
  const int n = nh * nv;
  tiles.resize(size_t(n));
  for (int i = 0; i < n; ++i) tiles[size_t(i)] = i;
  KRandomSeed(unsigned(seed + 1234));
  // Amount is rounded up to whole moves: 5.3 gives 6, and 0 or below gives none.
  const int moves = amount > 0.0f ? int(std::min(std::ceil(double(amount)), double(kMaxMoves))) : 0;
  if (type == kSwap) Swap(moves);
  else Slide(moves);
  return true;
}

void KEffectShuffle::Swap(int moves) {
  const int n = int(tiles.size());
  for (int m = 0; m < moves; ++m) {
    // j and k may be equal, which leaves the table unchanged.
    const int j = KRandomInt(n);
    const int k = KRandomInt(n);
    std::swap(tiles[size_t(j)], tiles[size_t(k)]);
  }
}

void KEffectShuffle::Slide(int moves) {
  const int n = int(tiles.size());
  empty = KRandomInt(n);
  // The direction that would undo the last move is not drawn; at first every one is allowed.
  int forbidden = -1;
  for (int m = 0; m < moves; ++m) {
    int c = empty % nh, r = empty / nh;
    int d = KRandomInt(4);
    while (d == forbidden) d = KRandomInt(4);
    // Directions 0 to 3 are right, left, down and up, wrapping at the edges; d ^ 1 pairs 0 with 1
    // and 2 with 3, so each direction is paired with its opposite.
    switch (d) {
      case 0: c = c + 1 > nh - 1 ? 0 : c + 1; break;
      case 1: c = c - 1 < 0 ? nh - 1 : c - 1; break;
      case 2: r = r + 1 > nv - 1 ? 0 : r + 1; break;
      default: r = r - 1 < 0 ? nv - 1 : r - 1; break;
    }
    forbidden = d ^ 1;
    const int t = r * nh + c;
    // With nh = 5, empty tile 4 (column 4, row 0) moving right wraps to column 0, so t = 0 and
    // tile 0 swaps into the empty place.
    std::swap(tiles[size_t(empty)], tiles[size_t(t)]);
    empty = t;
  }
}

void KEffectShuffle::Done(KImage** destination) {
  tiles.clear();
  tiles.shrink_to_fit();
  KEffectWarp::Done(destination);
}

bool KEffectShuffle::F(KVector2& s, const KVector2& x) {
  if (tiles.empty()) return false;
  const float y = x.y * frameAspect;
  // The last column and row (X = 1), corners and map nodes beyond the image belong to the tile
  // nearest them.
  const int c = std::min(std::max(int(float(nh) * x.x), 0), nh - 1);
  const int r = std::min(std::max(int(float(nv) * y), 0), nv - 1);
  const int i = tiles[size_t(r) * size_t(nh) + size_t(c)];
  if (i == empty) return false;
  // The point keeps its offset inside the tile and moves to the corner of source tile i. With nh =
  // 5, x.x = 0.45 is column 2 with offset 0.05; i = 8 is column 3, row 1, so s.x = 0.65.
  s.x = float(i % nh) / float(nh) + (x.x - float(c) / float(nh));
  s.y = (float(i / nh) / float(nv) + (y - float(r) / float(nv))) / frameAspect;
  return true;
}
