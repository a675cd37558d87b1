#pragma once
// The "Bounding Box" tool: finds the smallest box of pixels whose chosen channel reaches a
// threshold, moves its edges by fractions of the image width and fills it with a colour, the
// edge pixels weighted by their sub-pixel coverage; outside the box the image is transparent.
// Three passes: find the box (one chunk), move its edges (one chunk), fill (a row a chunk).
// Rows count upward from the image's bottom row 0, as in the host's images.
#include "KColor.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectBoundingBox : public KEffectThreads {
 public:
  // The items of "Lock".
  enum Lock { kAllSides = 0, kVerticalHorizontal = 1, kNone = 2 };

  // Edges of the box with the coverage of each edge pixel; empty while left > right or
  // bottom > top.
  struct Box {
    int left = 0, right = -1, bottom = 0, top = -1;
    float leftCoverage = 0.0f, rightCoverage = 0.0f, bottomCoverage = 0.0f, topCoverage = 0.0f;

    // The empty start: every edge beyond the far side of the image.
    static Box Empty(int width, int height) {
      Box b;
      b.left = width;
      b.bottom = height;
      return b;
    }
    // Widens the box by pixel (x, y) with coverage v; on an edge it already has, the larger
    // coverage stays.
    void Add(int x, int y, float v) {
      Widen(x, left, leftCoverage, v, x <= left);
      Widen(x, right, rightCoverage, v, x >= right);
      Widen(y, bottom, bottomCoverage, v, y <= bottom);
      Widen(y, top, topCoverage, v, y >= top);
    }
    // The box of both: every edge and its coverage as Add would have left them.
    void Merge(const Box& o) {
      Widen(o.left, left, leftCoverage, o.leftCoverage, o.left <= left);
      Widen(o.right, right, rightCoverage, o.rightCoverage, o.right >= right);
      Widen(o.bottom, bottom, bottomCoverage, o.bottomCoverage, o.bottom <= bottom);
      Widen(o.top, top, topCoverage, o.topCoverage, o.top >= top);
    }

   private:
    static void Widen(int at, int& edge, float& coverage, float v, bool reaches) {
      if (!reaches) return;
      coverage = at == edge && coverage > v ? coverage : v;
      edge = at;
    }
  };

  // ---- targets, in declaration order
  int channel = 4;
  float threshold = 0.01f;
  int lock = kAllSides;
  float extendLeft = 0.0f;
  float extendRight = 0.0f;
  float extendTop = 0.0f;
  float extendBottom = 0.0f;
  KColor color;

  // ---- set by Init and the passes
  Box box;
  KColor32 color32;
  KColor black;
  KColor32 black32;

  KEffectBoundingBox();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  int StepCount() override { return 3; }
  int ThreadCount(int step) override { return step == 2 ? height : 1; }
  void F(int step, int thread, KImage* in, KImage* out) override;

  // A value at or above the threshold widens the box.
  void AddValue(int x, int y, float v);
  // Moves an edge by amount pixels, its coverage being the fractional part of its position
  // measured from outside the box; flip for the right and top edges, which grow upward.
  static void Offset(int& edge, float& coverage, float amount, bool flip);

  // Widens into by every pixel of row y of in that reaches the threshold.
  void ScanRow(const KImage& in, int y, Box& into) const;

 private:
  struct Extends {
    float left, right, top, bottom;
  };
  Extends LockedExtends() const;
  void FindBox(const KImage& in);
  void MoveEdges();
  void FillRow(int y, KImage& out) const;
};
