#pragma once
// The 65536 16-bit entries of a curve the user edits in a host curve input, for mapping channel
// values per pixel. Read-only once built, so any thread may read it. A table without entries
// maps every index to itself; building one throws std::bad_alloc when memory runs short.
#include <cstdint>

class KLookUpTable {
 public:
  int count = 0;
  float countF = 0.0f;
  unsigned short* table = nullptr;

  // The host curve parameter (a Dovado::LookUpTable) or null for a table without entries.
  explicit KLookUpTable(void* curve);
  KLookUpTable(const KLookUpTable&) = delete;
  KLookUpTable& operator=(const KLookUpTable&) = delete;
  ~KLookUpTable();

  // For new tables only: room for n entries, uninitialised.
  void SetCount(int n);
  KLookUpTable* CopyOf() const;
  int GetCount() const { return count; }
  // The entry at i (indices outside the table read its first or last entry), or i itself when
  // there are no entries.
  float GetValue(int i) const {
    if (!table) return float(i);
    return float(table[i < 0 ? 0 : (i >= count ? count - 1 : i)]);
  }
  float GetValueNormalised(int i) const { return GetValue(i) / countF; }
  // f from 0 to 1 reads the whole table.
  float GetValueFloat(float f) const;
};
