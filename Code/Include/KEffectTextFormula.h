#pragma once
// Formula: a text template filled with up to nine numbers, nine points and nine texts.
#include <Dovado/StringT.h>

#include <cstdint>
#include <string>

#include "KEffectText.h"
#include "KProcessNameType.h"
#include "KString.h"
#include "KVector.h"

class KEffectTextFormula : public KEffectText {
 public:
  static constexpr int kSlots = 9;
  // The longest text the keys may expand to.
  static constexpr int64_t kMaxLength = int64_t(1) << 24;

  float numbers[kSlots] = {};
  KVector2 points[kSlots];
  Dovado::StringT<char> formula;
  Dovado::StringT<char> texts[kSlots];
  int numberPrecision = 2, numberDigits = 1, pointPrecision = 2, pointDigits = 1;
  bool numberZeros = true, pointZeros = true, numberSign = true, pointSign = true;

  KEffectTextFormula();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;

  // v with the given digits after the dot, filled in front to minDigits digits before it (zeros or
  // blanks), the sign and a blank for non-negative values by the flags. Precision is held to 0 to
  // 20 and minDigits to at most 40.
  static std::string FormatNumber(float v, int precision, int minDigits, bool leadingZeros, bool signBlank);

 private:
  KString m_Labels[3][kSlots];
};
