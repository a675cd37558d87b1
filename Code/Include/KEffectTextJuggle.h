#pragma once
// Juggle: swaps random pairs of characters (bytes), the pairs changing with the request time.
#include <Dovado/StringT.h>

#include <string>

#include "KEffectText.h"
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

  // The text juggled at time t.
  std::string Juggled(float t) const;
};
