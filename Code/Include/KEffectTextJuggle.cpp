/*
 * Juggles the characters of a text, differently at each request time. ProcessData first checks the
 * swap count against kMostSwaps through KWorkBound::Check, so an oversized amount fails the step
 * instead of running. Juggled then makes that many swap attempts on the source bytes. The
 * positions come from KRandomTimeSeed with the time and per-attempt seeds, so the same time always
 * gives the same text. An attempt that touches a tab, line feed or carriage return, or a space
 * when keepSpaces is on, is skipped, not retried.
 */
#include "KEffectTextJuggle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KRandom.h"
#include "KWorkBound.h"

KEffectTextJuggle::KEffectTextJuggle() {
  parameters.AddChapter("Text Juggle");
  parameters.AddText(&source, "", "Text", KId("Text"), 0, 10);
  parameters.AddSlider(&characters, 0.0f, "Juggle characters", KId("JuCh"), 0, 0, kMostCharactersOnSlider);
  parameters.AddSlider(&withinWord, 0.0f, "Juggle characters within word", KId("JuCW"), 0x2, 0, 1);
  parameters.AddSlider(&withinLine, 0.0f, "Juggle characters within line", KId("JuCL"), 0x2, 0, 1);
  parameters.AddSlider(&words, 0.0f, "Juggle words", KId("JuWo"), 0x2, 0, 1);
  parameters.AddSlider(&wordsWithinLine, 0.0f, "Juggle words within line", KId("JuWL"), 0x2, 0, 1);
  parameters.AddSlider(&lines, 0.0f, "Juggle lines", KId("JuLi"), 0x2, 0, 1);
  parameters.AddCheckbox(&keepSpaces, false, "Keep spaces in place", KId("JuKS"), 0, 1);
}

const char* KEffectTextJuggle::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Jgl";
    case KPN_Help: return "Juggle text (characters, words, lines) around";
    default: return "Juggle";
  }
}

int64_t KEffectTextJuggle::SwapCount() const {
  // For example, a 10-byte text at "Juggle characters" 0.5 makes 10 attempts.
  return KWorkBound::Count(double(source.str().size()) * 2.0 * double(characters));
}

std::string KEffectTextJuggle::Juggled(float t) const {
  std::string s = source.str();
  const size_t length = s.size();
  const int64_t swaps = SwapCount();
  // A zero count also covers the empty text, where length - 1 below would wrap around.
  if (swaps == 0 || swaps > kMostSwaps) return s;
  const auto fixed = [](char c) { return c == 9 || c == 10 || c == 13; };
  unsigned q = 101;
  // Attempt m draws i with seed 7m and j with seed 101 + 7m.
  for (int64_t m = 0; m < swaps; ++m, q += 7) {
    // min keeps the index inside the text should the random value reach 1.
    const size_t i = std::min(length - 1, size_t(double(KRandomTimeSeed(t, q - 101)) * double(length)));
    const size_t j = std::min(length - 1, size_t(double(KRandomTimeSeed(t, q)) * double(length)));
    if (fixed(s[i]) || fixed(s[j])) continue;
    if (keepSpaces && (s[i] == ' ' || s[j] == ' ')) continue;
    std::swap(s[i], s[j]);
  }
  return s;
}

void KEffectTextJuggle::ProcessData() {
  if (!KWorkBound::Check(SwapCount(), kMostSwaps, Name(KPN_DisplayName), "Juggle characters", "swaps",
                         stepFailure))
    return;
  text = Dovado::StringT<char>(Juggled(settings.time));
}
