#pragma once
// The "Replace Color" tool: selects the pixels whose colour lies in a range of a chosen colour
// space, with soft edges, shifts their colour by per-channel corrections and blends the result
// over the input by the selection. Four passes: into the working space (one chunk), select and
// correct (a row a chunk), back to RGB (one chunk), blend (a row a chunk). In RGB the second pass
// blends at once and the others have nothing to do.
//
// "Red", "Green" and "Blue" in the labels name the three channels of whatever space is chosen;
// the first channel of HLS and HSV is a hue and therefore circular.
#include <cstdint>

#include "KColor.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KRange.h"

class KEffectReplaceColor : public KEffectThreads {
 public:
  enum SelectionType { kAroundSource = 0, kFreeRange = 1 };
  enum AlphaOutput { kProcessedAlpha = 0, kSelection = 1 };

  // ---- targets, in declaration order
  // Red, green, blue and alpha corrections, fractions of full intensity.
  float correction[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  KColor sourceColor;
  KColor destinationColor;
  int selectionType = kAroundSource;
  bool lockRange = true;
  bool lockSoftness = true;
  // Per channel: the free range, the half width around the source colour and the softness.
  KRange freeRange[3];
  float range[3] = {0.1f, 0.1f, 0.1f};
  float channelSoftness[3] = {0.1f, 0.1f, 0.1f};
  float softness = 0.1f;
  bool invertSelection = false;
  int alphaOutput = kProcessedAlpha;
  float selectionWidth = 0.1f;
  int colorSpace = 0;
  // Channel switch bits: red 1, green 2, blue 4, alpha 8.
  int channels = 15;

  // ---- what the buttons work from between requests, kept up to date by AffectInputs
  KColor liveSource;
  KColor liveDestination;
  int liveSelectionType = kAroundSource;
  bool liveLockRange = true;
  float liveSelectionWidth = 0.1f;

  // ---- derived by SetSpace and SetColors
  float workSource[3] = {0.0f, 0.0f, 0.0f};
  float workDestination[3] = {0.0f, 0.0f, 0.0f};
  bool circular[3] = {false, false, false};

  // ---- prepared by Init on the 0..65535 scale
  int32_t correction32[4] = {0, 0, 0, 0};
  int32_t low[3] = {0, 0, 0};
  int32_t high[3] = {0, 0, 0};
  int32_t soft[3] = {0, 0, 0};
  int32_t wrapLow[3] = {0, 0, 0};
  int32_t wrapHigh[3] = {0, 0, 0};

  KEffectReplaceColor();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // False, so that the input is copied, when nothing would change or a setting is not a number.
  bool Init(KImage* source) override;
  int StepCount() override { return 4; }
  int ThreadCount(int step) override;
  void F(int step, int thread, KImage* in, KImage* out) override;

  // The colour space the passes work in: the chosen one, or RGB for a number outside 1..7.
  int WorkingSpace() const { return colorSpace >= 1 && colorSpace <= 7 ? colorSpace : 0; }
  void SetSpace(int space);
  // Both colours into the working space, as workSource and workDestination.
  void SetColors(const KColor& source, const KColor& destination);
  // The selection of one integer colour of the working space, before "Invert Selection".
  float Selection(int32_t c0, int32_t c1, int32_t c2) const;

 private:
  bool SettingsAreNumbers() const;
  void PrepareRanges();
  void PrepareSoftness();
  void SelectRow(int y, KImage* out) const;
  void BlendRow(int y, const KImage* in, KImage* out) const;
  void SelectAndBlendRow(int y, const KImage* in, KImage* out) const;
  void AddRangeVisibility(KMessageList* messages) const;
};
