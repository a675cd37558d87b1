#pragma once
// The "Find" tool: looks for rectangles of a given size whose borders stand out from their inside
// and outside in a chosen channel. The output is a map: red marks the top and left borders of
// bands of the right height or width, green their bottom and right borders, blue the found
// rectangles (1.0 inside, at least 0.5 in a soft margin around them).
//
// Marks go into maps of their own, each mark written by exactly one task, and found rectangles
// are collected per row and painted afterwards, so that no task writes another task's pixels and
// the map is the same at any worker count.
#include <vector>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectFind : public KEffectThreads {
 public:
  int channel = 4;
  int sizeH = 6;
  int sizeV = 4;
  int softH = 0;
  int softV = 1;
  float thresholdBorder = 0.1f;
  // Declared only.
  float thresholdInternal = 0.1f;
  float precision = 0.9f;
  int result = 0;

  KEffectFind();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* image) override;
  // 0 row marks, 1 column marks, 2 rectangles found per row, 3 the map written row by row.
  int StepCount() override { return 4; }
  int ThreadCount(int step) override { return step == 1 ? width : height; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  int m_Sh = 6, m_Sv = 4, m_Fh = 0, m_Fv = 1;
  std::vector<unsigned char> m_Red;
  std::vector<unsigned char> m_Green;
  // By row y: the right columns x of the rectangles found with their top row at y.
  std::vector<std::vector<int>> m_Found;

  float Channel(const KImage* in, int x, int y) const;
  bool IsEdge(float p, float a, float b, float c) const;
  size_t At(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
  void MarkRows(int y, const KImage* in);
  void MarkColumns(int x, const KImage* in);
  void FindRow(int y);
  void WriteRow(int y, KImage* out) const;
};

// The "Extend" tool: walks every row (or column) from a start point outward both ways; pixels
// whose channel lies within a range pass, every other pixel repeats the last pixel that passed.
class KEffectExtend : public KEffectThreads {
 public:
  KVector2 start{0.5f, 0.5f};
  int direction = 0;
  int channel = 5;
  KRange range{0.0f, 1.0f};
  int hold = 2;

  KEffectExtend();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int ThreadCount(int) override { return direction == 1 ? width : height; }
  void F(int step, int thread, KImage* in, KImage* out) override;
};
