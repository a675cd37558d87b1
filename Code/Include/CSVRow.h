#pragma once
// One row of a comma-separated file: the cells between commas, as bytes. No quoting, escaping or
// trimming; a line ending with a comma, and an empty line, end with one empty cell.
#include <istream>
#include <string>
#include <vector>

class CSVRow {
 public:
  std::vector<std::string> cells;

  // Reads one line (up to the newline) and splits it; the stream's state tells whether it worked.
  std::istream& readNextRow(std::istream& in);
  // Splits the bytes [begin, end) of one line (without its newline) into the cells.
  void Split(const char* begin, const char* end);

  // The number of cells a line has: its commas + 1.
  static size_t CellCount(const char* begin, const char* end);
  // A cell's number as atof reads it (blanks skipped, the longest numeric prefix, 0 without one),
  // as a 32-bit float.
  static float Number(const char* begin, const char* end);
};

std::istream& operator>>(std::istream& in, CSVRow& row);
