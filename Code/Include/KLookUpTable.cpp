#include "KLookUpTable.h"

#include <Dovado/Parameter.h>
#include <Dovado/TagList.h>
#include <Dovado/Tags.h>

#include <cstring>
#include <memory>

#include "KMemory.h"

namespace {

constexpr int kCurveEntries = 65536;

}  // namespace

KLookUpTable::KLookUpTable(void* curve) {
  if (!curve) return;
  auto* host = static_cast<Dovado::LookUpTable*>(curve);
  const Dovado::TagList tags{
      Dovado::TagItem(Dovado::LUT_Kind, 2),
      Dovado::TagItem(Dovado::LUT_Start, 0.0),
      Dovado::TagItem(Dovado::LUT_End, 1.0),
      Dovado::TagItem(Dovado::LUT_Count, kCurveEntries),
  };
  // The table asked for is one the host makes: null means memory ran short, which must not pass
  // for a curve without entries (every index to itself).
  Dovado::LookUpTable* entries = KNeedMemory(host->GetTableTagList(tags));
  try {
    // A table shorter than asked for would be read past its end.
    if (entries->Entries && entries->Count >= kCurveEntries) {
      SetCount(kCurveEntries);
      std::memcpy(table, entries->Entries, sizeof(unsigned short) * kCurveEntries);
    }
  } catch (...) {
    entries->Recycle();
    throw;
  }
  entries->Recycle();
}

KLookUpTable::~KLookUpTable() { delete[] table; }

void KLookUpTable::SetCount(int n) {
  delete[] table;
  table = nullptr;
  count = 0;
  countF = 0.0f;
  // Memory running short throws: a table without entries would map every index to itself.
  if (n >= 1) table = new unsigned short[size_t(n)];
  count = table ? n : 0;
  countF = float(count);
}

KLookUpTable* KLookUpTable::CopyOf() const {
  auto copy = std::make_unique<KLookUpTable>(nullptr);
  copy->SetCount(count);
  if (copy->table) std::memcpy(copy->table, table, sizeof(unsigned short) * size_t(count));
  return copy.release();
}

float KLookUpTable::GetValueFloat(float f) const {
  const double v = double(f) * (count - 0.5001);
  // Bounded before the conversion: NaN and values beyond the table read its ends.
  int i = 0;
  if (v >= double(count - 1)) i = count - 1;
  else if (v > 0.0) i = int(v);
  if (i < 0) i = 0;
  return GetValueNormalised(i);
}
