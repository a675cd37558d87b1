#pragma once
// Data Loader Create: a comma-separated file read into a data set, one channel per row or per
// column; the first row or column is a Text channel, the others Float. Read again every request.
#include <Dovado/StringT.h>

#include <string>

#include "KEffectDataCreate.h"
#include "KProcessNameType.h"

class KEffectDataLoaderCreate : public KEffectDataCreate {
 public:
  enum Direction { kByRow = 0, kByColumn = 1 };
  // Limits that keep a hostile file from asking for unbounded memory.
  static constexpr int kMaxChannels = 100000;
  static constexpr long long kMaxElements = 1LL << 26;

  Dovado::StringT<char> fileName;
  int direction = kByRow;
  // Declared; the reading treats the first row and column as it always does.
  int firstRow = 0, firstColumn = 0;
  Dovado::StringT<char> prefix;

  KEffectDataLoaderCreate();

  static const char* Category() { return "Talvix\\Data Create"; }
  static const char* Name(KProcessNameType which);
  KData* FData() override;

  // The data set the file's bytes give; null with a message in error when a limit is passed.
  KData* Parse(const std::string& bytes, std::string& error) const;
};
