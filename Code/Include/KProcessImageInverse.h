#pragma once
// The inverse-warp runner: for every destination pixel the warp effect's F names the source
// position whose colour it shows; the runner samples the source there with the chosen filtering
// ("None" truncates toward zero, "Pixel" is bilinear, "Area" averages the quadrilateral the
// pixel's four mapped corners span) and edge mode, and blends the warp by the optional warp mask.
//
// Warp coordinates: X = x / (w - 1) and Y = y / ((h - 1) * A), A the destination's frame aspect,
// so one unit is the image width both ways. An image one pixel wide or high divides by 1.
//
// With an under-sample step s of 2 or more, pass 0 asks F only at every s-th pixel each way and
// fills a map of source positions ((w div s) + 2 by (h div s) + 2 entries, so that it reaches past
// the last column and row); pass 1 interpolates that map bilinearly for every pixel. Rejected map
// entries hold (0, 0) and are interpolated like the others.
//
// F's answer counts as a rejection when it is not finite. Each chunk writes one destination row
// (or one map row in pass 0) and reads only what the constructor prepared, so any number of
// chunks may run at once and the result does not depend on the worker count.
#include <vector>

#include "KProcessImageWarp.h"
#include "KVector.h"

class KEffectWarp;

class KProcessImageInverse : public KProcessImageWarp {
 public:
  KProcessImageInverse(KImage* source, KImage** destination, KEffectWarp* effect, KProcessImageData& data);

  int GetStepCount() override;
  int GetThreadCount(int pass) override;
  void DoThread(int chunk, int pass) override;

  int UnderSample() const { return step; }
  int MapWidth() const { return mapWidth; }
  int MapHeight() const { return mapHeight; }
  // Entry (c, r) of the under-sample map, in source pixels; (0, 0) outside the map.
  KVector2 MapEntry(int c, int r) const;

  // A source position in pixels as the pixel "None" reads: truncated toward zero, except that a
  // position a hair's breadth from a whole pixel (the rounding of x / (w - 1) * (w - 1)) counts
  // as that pixel. Positions beyond what the samplers take are pulled in first.
  static int Truncate(float position);

 private:
  template <class P, bool Nearest>
  void PixelRow(int y) const;
  template <class P>
  void AreaRow(int y) const;
  void MapRow(int r);
  template <class P, bool Nearest>
  void PixelRowSub(int y) const;
  template <class P>
  void AreaRowSub(int y) const;

  // The warp at a destination in warp coordinates: false when F rejects it or answers a position
  // that is not finite; else the source position in pixels.
  bool Warp(const KVector2& destination, KVector2& out) const;
  // The warp mask's weight at a destination pixel: 0 keep the pixel, 1 warp fully; 1 without a
  // mask, 0 where the mask does not reach.
  float MaskWeight(int x, int y) const;
  // The map interpolated at a destination pixel.
  KVector2 MapAt(int x, int y) const;
  template <class P, bool Nearest>
  void Sample(const KVector2& at, P& p) const;
  template <class P>
  void SampleArea(const KVector2& a, const KVector2& b, const KVector2& c, const KVector2& d, P& p) const;

  KEffectWarp* warp;
  int step = 1;
  int mapWidth = 0;
  int mapHeight = 0;
  // Divisors from pixels to warp coordinates: max(w - 1, 1) and max(h - 1, 1) * A.
  float xUnit = 1.0f;
  float yUnit = 1.0f;
  std::vector<KVector2> map;
};
