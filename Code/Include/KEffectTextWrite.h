#pragma once
// Write: the first part of a text by a fraction, with an optional cursor after it and an optional
// prefix before it. Lengths count bytes.
#include <Dovado/StringT.h>

#include "KEffectText.h"
#include "KProcessNameType.h"

class KEffectTextWrite : public KEffectText {
 public:
  Dovado::StringT<char> source;
  float write = 1.0f;
  Dovado::StringT<char> cursor;
  bool cursorShow = true;
  Dovado::StringT<char> prefix;
  bool prefixShow = false;

  KEffectTextWrite();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;
};
