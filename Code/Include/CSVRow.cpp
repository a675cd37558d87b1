#include "CSVRow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::istream& CSVRow::readNextRow(std::istream& in) {
  std::string line;
  std::getline(in, line);
  cells.clear();
  if (in) Split(line.data(), line.data() + line.size());
  return in;
}

void CSVRow::Split(const char* begin, const char* end) {
  cells.clear();
  const char* cell = begin;
  for (const char* p = begin; p != end; ++p) {
    if (*p != ',') continue;
    cells.emplace_back(cell, p);
    cell = p + 1;
  }
  cells.emplace_back(cell, end);
}

size_t CSVRow::CellCount(const char* begin, const char* end) { return size_t(std::count(begin, end, ',')) + 1; }

float CSVRow::Number(const char* begin, const char* end) {
  // atof reads up to a NUL byte; numbers are short, so a long cell is cut where no number can
  // still be going on (blanks first, then at most a few hundred number bytes).
  const char* p = begin;
  while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  char buffer[512];
  const size_t n = std::min(size_t(end - p), sizeof buffer - 1);
  std::memcpy(buffer, p, n);
  buffer[n] = '\0';
  return float(std::atof(buffer));
}

std::istream& operator>>(std::istream& in, CSVRow& row) { return row.readNextRow(in); }
