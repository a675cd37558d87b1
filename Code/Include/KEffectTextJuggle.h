#pragma once
// Juggle: swaps random pairs of characters (bytes), the pairs changing with the request time.
#include <Dovado/StringT.h>

#include <cstdint>
#include <string>

#include "KEffectText.h"
#include "KEffectTextFormula.h"
#include "KProcessNameType.h"

class KEffectTextJuggle : public KEffectText {
 public:
  Dovado::StringT<char> source;
  float characters = 0.0f;
  // Declared (hidden at first); the juggling reads none of them.
  float withinWord = 0.0f, withinLine = 0.0f, words = 0.0f, wordsWithinLine = 0.0f, lines = 0.0f;
  bool keepSpaces = false;

  KEffectTextJuggle();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;

  // The slider's top ("Juggle characters"); a connected or typed amount may go past it.
  static constexpr float kMostCharactersOnSlider = 1.0f;
  // A connected amount may ask for any number of swap attempts; past this many the step fails.
  // Swaps are cheap, so the bound lets the slider's whole range juggle the longest text the
  // other text tools make, and stops only amounts far past the slider.
  static constexpr int64_t kMostSwaps =
      int64_t(2.0 * double(KEffectTextFormula::kMaxLength) * double(kMostCharactersOnSlider));
  // The swap attempts a frame makes: trunc(length x 2 x "Juggle characters"), 0 when that is not above 0.
  int64_t SwapCount() const;
  // The text juggled at time t; unchanged when SwapCount() is past kMostSwaps (ProcessData fails then).
  std::string Juggled(float t) const;
};
