#pragma once
// Web: antialiased straight lines over a copy of the source. The first runs from "Start" to
// "End"; each further line is the previous one turned, scaled and shifted about its midpoint.
// Carried, not offered.
#include "KColor.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectWeb : public KEffectThreads {
 public:
  // Typed counts beyond this many lines are cut to it.
  static constexpr int kMaxLines = 10000;

  int lineCount = 0;
  KVector2 start;
  KVector2 end;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  KColor color;
  float angle = 0.0f;
  float scale = 0.0f;
  KColor32 color32;

  KEffectWeb();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  // One chunk: copies the source and draws every line.
  void F(int step, int thread, KImage* in, KImage* out) override;
  // From one end pixel towards the other, the last row (or column) of the walk excluded.
  void AntialiasedLine(KImage* image, KVector2& from, KVector2& to, KColor32* c);
  // Blends the colour into (x, y) with transparency t (0 full colour, 255 the old pixel).
  void SetPixelTransp(KImage* image, int x, int y, KColor32* c, unsigned char t);
};
