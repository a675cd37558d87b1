#pragma once
// The fold generator: a flat rectangle of W x H cells that unfolds cell by cell like a folded
// map. Each cell has a time window; the progress at the "Grow In" and "Grow Out" times decides
// whether it is hidden, flat, or turning about the edge it shares with a neighbour. The cells'
// order comes from a pattern of lines (parallel or zig zag) or from a fold map image.
#include <vector>

#include "Effects3D/K3Object.h"
#include "KRange.h"

class KImage;

struct K3ObjectFoldData {
  int seed = 0;
  float width = 1.0f;
  float height = 1.0f;
  int cellsAcross = 10;
  int cellsUp = 10;
  // 0 mapped, 1 parallel, 2 zig zag.
  int type = 0;
  // 0 horizontal, 1 vertical.
  int direction = 1;
  // 0 front, 1 back, 2 alternate, 3 random.
  int foldDirection = 0;
  bool flipHorizontal = false;
  bool flipVertical = false;
  // When false, a cell without a neighbour on its turning side does not turn.
  bool turnUnhinged = false;
  // "Grow In" and "Grow Out", fractions of the whole animation.
  KRange range{0.0f, 1.0f};
  float foldLength = 1.0f;
  float overlap = 0.5f;
  float fadeInFraction = 0.25f;
  // 0 most recent, 1 least recent (mapped type).
  int foldFrom = 0;
  // Easing of a cell's turn: 0 linear, 1 ease in, 2 ease out, 3 ease in/out.
  int foldCurve = 0;
  // Borrowed: whoever fills the block keeps the image alive while the mesh is built.
  KImage* foldMap = nullptr;
  // 0 red, 1 green, 2 blue, 3 alpha, 4 luminance.
  int mapChannel = 0;

  // Raises the cell counts to at least 1.
  void Init();
  // Take and give back a use of the fold map's host image; Recycle also forgets the map.
  void Use();
  void Recycle();
};

// One cell's window and hinges. Sides: 0 left (column - 1), 1 right, 2 below (row - 1), 3 above.
struct K3FoldStatus {
  float start = 0.0f;
  float end = 0.0f;
  float inProgress = 0.0f;
  float outProgress = 0.0f;
  int toSide = 0;
  int fromSide = 0;
  bool noTo = false;
  bool noFrom = false;

  void FlipHorizontal();
  void FlipVertical();
};

// The largest cell count (W x H) a block may ask for.
constexpr double kMaxFoldCells = 4.0 * 1024.0 * 1024.0;

class K3ObjectFold : public K3Object {
 public:
  // Builds the mesh. Writes back into data: the cell counts raised to 1, the type changed from
  // mapped to parallel without a fold map, the fold map forgotten once read. Callers that keep
  // their block pass a copy. A block of more than kMaxFoldCells cells gives an empty mesh.
  explicit K3ObjectFold(K3ObjectFoldData& data);

  void CreateMap(K3ObjectFoldData& data);
  K3FoldStatus& GetStatus(const K3ObjectFoldData& data, int i, int j) {
    return status[size_t(j) * size_t(data.cellsAcross) + size_t(i)];
  }

 private:
  std::vector<K3FoldStatus> status;

  void FillFromMap(K3ObjectFoldData& data);
  void FillLines(const K3ObjectFoldData& data, int type, bool continuous);
  void ChooseNeighbours(const K3ObjectFoldData& data);
  void Flip(const K3ObjectFoldData& data);
  void SetProgress(const K3ObjectFoldData& data);
};
