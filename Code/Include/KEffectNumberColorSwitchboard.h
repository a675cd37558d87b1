#pragma once
// Color Switcher: the red, green and blue of eight colours picked from a table of 8 sets of 8
// colours, by set, remap entries and a cycling offset.
#include "KColor.h"
#include "KEffectNumber.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectNumberColorSwitchboard : public KEffectNumber {
 public:
  static constexpr int kSets = 8;
  static constexpr int kEntries = 8;

  int set = 1;
  int cycleRange = 8;
  int cycleOffset = 0;
  int remap[kEntries] = {1, 2, 3, 4, 5, 6, 7, 8};
  KColor table[kSets][kEntries];
  // Outputs R i, G i, B i for i = 1 to 8.
  float red[kEntries] = {}, green[kEntries] = {}, blue[kEntries] = {};

  KEffectNumberColorSwitchboard();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;

 private:
  KString m_RemapLabels[kEntries];
  KString m_SetLabels[kSets];
  KString m_ColorLabels[kSets][kEntries];
  KString m_OutputLabels[3][kEntries];
};
