#include "KEffectNumberColorSwitchboard.h"

#include <algorithm>
#include <string>

KEffectNumberColorSwitchboard::KEffectNumberColorSwitchboard() {
  parameters.AddChapter("General");
  parameters.AddSliderInt(&set, 1, "Set", KId("SetC"), 0x0, 1, 8);
  // Shares its id with "Set", as the saved settings have it.
  parameters.AddSliderInt(&cycleRange, 8, "Cycle Range", KId("SetC"), 0x0, 2, 8);
  parameters.AddScrewInt(&cycleOffset, 0, "Cycle Offset", KId("Cycl"), 0x800, 0, 8);
  for (int r = 0; r < kEntries; ++r)
    parameters.AddSliderInt(&remap[r], r + 1, m_RemapLabels[r].Numbered("Remap", r + 1, true), 0x52656D30u + uint32_t(r),
                            0x0, 1, 8);
  for (int s = 0; s < kSets; ++s) {
    parameters.AddChapter(m_SetLabels[s].Numbered("Set", s + 1, true));
    for (int c = 0; c < kEntries; ++c) {
      // "Color " then a blank and s: two blanks between the word and the set.
      m_ColorLabels[s][c].Set(("Color  " + std::to_string(s + 1) + " " + std::to_string(c + 1)).c_str());
      const float grey = 0.1f * float(c);
      parameters.AddColor(&table[s][c], KColor(grey, grey, grey, 1.0f), m_ColorLabels[s][c].Get(),
                          0x43000000u + uint32_t(s) * 0x10000u + uint32_t(c) * 0x100u, 0x0);
    }
  }
  for (int i = 0; i < kEntries; ++i) {
    outputs.AddFloat(&red[i], m_OutputLabels[0][i].Numbered("R", i + 1, true), 0x436F5230u + uint32_t(i), 0);
    outputs.AddFloat(&green[i], m_OutputLabels[1][i].Numbered("G", i + 1, true), 0x436F4730u + uint32_t(i), 0);
    outputs.AddFloat(&blue[i], m_OutputLabels[2][i].Numbered("B", i + 1, true), 0x436F4230u + uint32_t(i), 0);
  }
}

const char* KEffectNumberColorSwitchboard::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "CSw";
    default: return "Color Switcher";
  }
}

void KEffectNumberColorSwitchboard::ProcessData() {
  // Connected numbers may leave the sliders' ranges: the set, the remap entries and the range are
  // held to 1 to 8 and the offset's remainder is taken in 0 to range - 1.
  const auto clamp8 = [](int v) { return std::max(1, std::min(v, 8)); };
  const int s = clamp8(set) - 1;
  const int range = clamp8(cycleRange);
  for (int i = 0; i < kEntries; ++i) {
    int j = i;
    if (i < range) j = int(((long long)cycleOffset + i) % range + range) % range;
    const KColor& c = table[s][clamp8(remap[j]) - 1];
    red[i] = c.r, green[i] = c.g, blue[i] = c.b;
  }
  number = red[0];
}
