#pragma once
// The "Shuffle" tool: cuts the image into a grid of tiles and either swaps random pairs of them
// or slides them one at a time into an empty tile, like a sliding puzzle. The same seed gives
// the same arrangement on every frame.
#include <vector>

#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectShuffle : public KEffectWarp {
 public:
  enum Type { kSlide = 0, kSwap = 1 };
  // A grid of more tiles than this cannot be seen, and its table would take unbounded memory: the
  // step fails with a message.
  static constexpr int kMaxTiles = 1 << 22;
  // Moves past this many change nothing a viewer could follow; they are not made.
  static constexpr int kMaxMoves = 1 << 20;

  int seed = 0;
  int type = kSlide;
  int horizontal = 5;
  int vertical = 5;
  float amount = 5.0f;

  KEffectShuffle();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  void Done(KImage** destination) override;
  bool F(KVector2& source, const KVector2& destination) override;

  // The source tile shown in each destination tile, row by row; the empty tile, -1 for none.
  const std::vector<int>& Tiles() const { return tiles; }
  int EmptyTile() const { return empty; }

 private:
  void Swap(int moves);
  void Slide(int moves);

  std::vector<int> tiles;
  int nh = 1;
  int nv = 1;
  int empty = -1;
};
