#pragma once
// The "Color Map" tool: finds the regions of the image that have one of up to 63 colours (given,
// or found as the most frequent ones), measures each region's bounding rectangle and fills the
// region with a map laid over that rectangle: the "Map" image, or the map coordinates as red and
// green. An overlay shows the regions, their placements and swatches of their colours.
//
// Four steps: 0 the region colours, 1 the bounding rectangles (one chunk a row, each chunk
// keeping the spans of its own row), 2 the placements and transforms (after gathering the row
// spans), 3 the pixels (one chunk a row). Steps 0 and 2 run alone; the chunks of 1 and 3 read
// only what the steps before them prepared.
#include <Dovado/Image.h>

#include <vector>

#include "KColor.h"
#include "KColorMapRegion.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KString.h"
#include "KVector.h"

class KEffectColorMap : public KEffectThreads {
 public:
  static constexpr int kColorSlots = 64;
  static constexpr int kMaxColors = 63;
  static constexpr float kUVMapSize = 1000.0f;

  enum MapType { kUV = 0, kExternal = 1 };
  enum OutputType { kMappedColors = 0, kLRTB = 1 };
  enum Mode { kManual = 0, kAutomatic = 1 };
  enum OtherPixels { kKeep = 0, kGlobalMap = 1, kClear = 2 };

  // The id of the n-th colour (from 1); its red id, the other channels follow as for any colour.
  static constexpr uint32_t ColorId(int n) { return 0x436F6C52u + 256u * uint32_t(n - 1); }

  // ---- inputs
  bool preDivide = true;
  int mapType = kExternal;
  float mapAspectUV = 1.0f;
  int outputType = kMappedColors;
  int mode = kManual;
  float tolerance = 0.01f;
  int otherPixels = kKeep;
  int colorCount = 3;
  float pixelsMinimum = 0.01f;
  float opacityMinimum = 0.5f;
  KColor colors[kColorSlots];
  float sizeAbsolute = 1.0f;
  float sizeRelative = 1.0f;
  float sizeMultiplier = 1.0f;
  float sizeMinimum = 0.0f;
  float aspectMaintain = 1.0f;
  float angle = 0.0f;
  int seed = 0;
  bool randomizeOnColor = true;
  bool randomizeOnPosition = false;
  KVector2 randomOffset;
  float randomAngle = 0.0f;
  float randomScale = 0.0f;
  bool doOverlay = false;
  float overlay = 0.3f;
  int overlayEdge = 2;
  KImage* map = nullptr;

  // ---- measured in each render
  float mapWidth = kUVMapSize;
  float mapHeight = kUVMapSize;
  float mapAspect = 1.0f;
  bool useMap = false;
  int regionCount = 0;
  KColorMapRegion regions[kColorSlots];
  KColorMapRegion global;

  // ---- what AffectInputs last heard
  int shownCount = 3;
  int shownMode = kManual;

  KEffectColorMap();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  void Done(KImage** destination) override;

  int StepCount() override { return 4; }
  int ThreadCount(int step) override { return step == 1 || step == 3 ? height : 1; }
  void F(int step, int thread, KImage* in, KImage* out) override;

 private:
  // The labels "Color 1" to "Color 64".
  KString colorLabels[kColorSlots];
  // Step 1's findings: per row, for each region and then the global rectangle, the first and
  // last column it covers in that row (first > last when none).
  std::vector<int> rowSpans;
  int spanSlots = 0;

  void AddColorVisibility(KMessageList* messages) const;

  void FindColorsManual();
  void FindColorsAutomatic(const KImage* in);
  void MeasureRow(const KImage* in, int y);
  void GatherSpans();
  void PlaceAll();
  void Place(KColorMapRegion& region, float factor, float rotation) const;
  void RenderRow(const KImage* in, KImage* out, int y) const;

  // Per-pixel helpers, inline in the source so that the row loops lose no calls to them.
  // The pixel as the comparisons see it: un-premultiplied when asked; a is its alpha.
  void Compared(Dovado::FltPixel& p, float& a) const;
  int RegionAt(const Dovado::FltPixel& p, float a, int x, int y) const;
  void Mapped(const KMatrix3& transform, int x, int y, Dovado::FltPixel& p) const;
  void Overlay(Dovado::FltPixel& p, int x, int y) const;
};
